#pragma once
// Drops LiquidCount copies of a sample at one point, 10 ms apart.
#include "engine/core/App.h"

class Createwater : public eng::Component {
public:
    eng::Ref<eng::Object> Watersample;
    int LiquidCount = 25;

    void Start() override;
    void createnow();

    static void Reflect(eng::TypeBuilder<Createwater>& t);
};
