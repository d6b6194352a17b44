#pragma once
// Entrance of an interface item each time it is activated: grows from nothing, slides in from
// off screen (world coordinate +-1500) or fades in from transparent black to opaque white.
#include "engine/core/App.h"
#include "engine/core/Enum.h"
#include "engine/core/Static.h"

class UIitemanimation : public eng::Component {
public:
    ENG_MEMBER_ENUM(Animationtype, scale, Move, Alpha)
    ENG_MEMBER_ENUM(Moveanimationdirection, Left, Right, Up, Down)

    float Delayvalue = 0.5f;  // seconds from the start call to the start of the motion
    Animationtype Currentanimationtype = Animationtype::scale;
    Moveanimationdirection Currentanimationmovedirection = Moveanimationdirection::Left;
    eng::Vec3 intitalpos;  // world resting place of a Move item, taken on creation

    void Setaway();
    void Animnow();
    void updateColor(float val);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(eng::TypeBuilder<UIitemanimation>& t);
};
