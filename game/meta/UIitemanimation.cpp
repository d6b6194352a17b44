/*
 * Replays an item's entrance whenever it is enabled. OnEnable puts the item in its hidden state
 * through Setaway and schedules Animnow, which tweens it to its resting state; OnDisable cancels
 * both the schedule and the tween. Setaway and Animnow branch on the same animation type, so a new
 * type needs a case in each.
 */
#include "game/meta/UIitemanimation.h"

#include "engine/anim/Tween.h"
#include "engine/ui/Image.h"

ENG_ENUM(UIitemanimation::Animationtype)
ENG_ENUM(UIitemanimation::Moveanimationdirection)
ENG_COMPONENT(UIitemanimation)

void UIitemanimation::Reflect(eng::TypeBuilder<UIitemanimation>& t) {
    t.field("Delayvalue", &UIitemanimation::Delayvalue)
        .field("Currentanimationtype", &UIitemanimation::Currentanimationtype)
        .field("Currentanimationmovedirection", &UIitemanimation::Currentanimationmovedirection)
        .method("Setaway", &UIitemanimation::Setaway)
        .method("Animnow", &UIitemanimation::Animnow)
        .method("updateColor", &UIitemanimation::updateColor);
}

void UIitemanimation::Awake() {
    // Has to be read before Setaway overwrites the position, since Animnow slides the item back to
    // exactly this point.
    if (Currentanimationtype == Animationtype::Move) intitalpos = transform().position();
}

void UIitemanimation::OnEnable() {
    Setaway();
    // Reflect registers Animnow under this same string, so a rename has to change both. With the
    // default delay of 0.5 s the motion begins about 0.6 s after enabling and ends at about 1.1 s.
    Invoke("Animnow", 0.1f);
}

void UIitemanimation::OnDisable() {
    // An item disabled halfway through its growth would otherwise keep a partial scale. Position
    // and colour are not restored here; Setaway sets them again on the next enabling.
    transform().setLocalScale({1, 1, 1});
    CancelInvoke("Animnow");
    eng::Tween::Kill(object());
}

void UIitemanimation::Setaway() {
    switch (Currentanimationtype) {
        case Animationtype::scale:
            transform().setLocalScale({0, 0, 0});
            break;
        case Animationtype::Move: {
            // Only the axis of travel is replaced, which keeps the slide straight: an item resting
            // at x 200, y 300 with direction Left starts at x -1500, y 300.
            eng::Vec3 p = transform().position();
            switch (Currentanimationmovedirection) {
                case Moveanimationdirection::Left:
                    p.x = -1500;
                    break;
                case Moveanimationdirection::Right:
                    p.x = 1500;
                    break;
                case Moveanimationdirection::Up:
                    p.y = 1500;
                    break;
                case Moveanimationdirection::Down:
                    p.y = -1500;
                    break;
            }
            transform().setPosition(p);
            break;
        }
        case Animationtype::Alpha:
            if (auto* image = GetComponent<eng::Image>()) image->setColor({0, 0, 0, 0});
            break;
    }
}

void UIitemanimation::Animnow() {
    switch (Currentanimationtype) {
        case Animationtype::scale:
            eng::Tween::ScaleTo(transform(), {1, 1, 1}, 0.5f)
                .SetDelay(Delayvalue)
                .SetEase(eng::Ease::OutBack);
            break;
        case Animationtype::Move:
            eng::Tween::MoveTo(transform(), intitalpos, 0.5f)
                .SetDelay(Delayvalue)
                .SetEase(eng::Ease::OutExpo);
            break;
        case Animationtype::Alpha:
            // The tween is tied to object(), the target that OnDisable passes to Kill. The
            // callback holds the lifetime token and tests it first, because `this` may be gone
            // when a step arrives.
            eng::Tween::Value(object(), 0.0f, 1.0f, 0.5f,
                              [life = lifetime(), this](float v) {
                                  if (life->alive) updateColor(v);
                              })
                .SetDelay(Delayvalue)
                .SetEase(eng::Ease::OutExpo);
            break;
    }
}

void UIitemanimation::updateColor(float val) {
    // Colour and opacity rise together: at 0.5 the image is a half-transparent grey tint.
    if (auto* image = GetComponent<eng::Image>()) image->setColor({val, val, val, val});
}
