#pragma once
// "Show me" on the fail page: the level starts again and a pointing hand shows the first tap of
// the level's recorded winning play (content/solutions/NN.txt), until that thing is tapped or
// the level ends. Levels with a written hint keep theirs and offer no "Show me".
#include <string>

#include "engine/core/App.h"
#include "engine/core/Static.h"

class ShowMeHint : public eng::Component {
public:
    eng::Ref<eng::Object> Mark;       // ring and hand in the world canvas, hidden until shown
    eng::Ref<eng::Object> ShowMeBtn;  // the fail page's button
    static inline eng::StaticRef<ShowMeHint> instance;
    // The level whose first tap is shown when it starts next; 0 for none. Kept across the reload.
    static inline eng::Static<int> PendingLevel{0};

    void Awake() override;
    void Start() override;
    void Update() override;

    // The fail page opens: its button shows only where there is something to show.
    void OfferOnFailPage();
    // The button's click: remember the level and start it again.
    void ShowMe();

    // The object path of the first tap of the recorded winning play of `level`; empty when the
    // level has no recorded solution.
    static std::string FirstWinningTap(int level);

    static void Reflect(eng::TypeBuilder<ShowMeHint>& t);

private:
    void show(eng::Object& target);
    void hide();
    bool tapped() const;

    eng::Ref<eng::Object> target_;
    eng::Vec3 targetStart_;
};
