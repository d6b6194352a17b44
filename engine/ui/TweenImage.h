#pragma once
// Tweens of interface pictures and labels; each belongs to the element's object.
#include "engine/anim/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace eng {

class TweenImage {
public:
    // From the current alpha to `alpha`.
    static Tween Fade(Image& image, float alpha, float duration);
    static Tween ColorTo(Image& image, Color color, float duration);
    static Tween FillTo(Image& image, float amount, float duration);
    static Tween Fade(Text& text, float alpha, float duration);
    static Tween ColorTo(Text& text, Color color, float duration);
};

}  // namespace eng
