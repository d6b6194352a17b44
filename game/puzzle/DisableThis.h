#pragma once
// Washed away by water: the first water drop that touches the object deactivates it
// `Disabletime` seconds later.
#include "engine/core/App.h"

class DisableThis : public eng::Component {
public:
    float Disabletime = 0;  // seconds

    void OnCollisionEnter2D(const eng::Collision& c) override;
    void DiasableIt();
    static void Reflect(eng::TypeBuilder<DisableThis>& t);

private:
    bool scheduled_ = false;  // one switch-off however many drops touch it
};
