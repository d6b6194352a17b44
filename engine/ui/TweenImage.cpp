/*
 * Builds tweens from a getter and a setter for one property of an image or label, tied to the
 * element's object. The lambdas hold a Ref and test it on each use, so a step that comes after the
 * element is gone reads a fallback and writes nothing.
 */
#include "engine/ui/TweenImage.h"

namespace eng {

Tween TweenImage::Fade(Image& image, float alpha, float duration) {
    Ref<Image> ref(&image);
    return Tween::To(
        image.object(), [ref] { return ref ? ref->color.a : 0.0f; },
        [ref](float a) {
            if (ref) ref->color.a = a;
        },
        alpha, duration);
}

Tween TweenImage::ColorTo(Image& image, Color color, float duration) {
    Ref<Image> ref(&image);
    // Covers all four channels, alpha included, so a Fade on the same image at the same time
    // writes the same alpha.
    return Tween::To(
        image.object(), [ref] { return ref ? ref->color : Color::Clear(); },
        [ref](Color c) {
            if (ref) ref->color = c;
        },
        color, duration);
}

Tween TweenImage::FillTo(Image& image, float amount, float duration) {
    Ref<Image> ref(&image);
    return Tween::To(
        image.object(), [ref] { return ref ? ref->fillAmount() : 0.0f; },
        [ref](float f) {
            // Goes through the setter, where the colour tweens write the field directly.
            if (ref) ref->setFillAmount(f);
        },
        amount, duration);
}

Tween TweenImage::Fade(Text& text, float alpha, float duration) {
    Ref<Text> ref(&text);
    return Tween::To(
        text.object(), [ref] { return ref ? ref->color.a : 0.0f; },
        [ref](float a) {
            if (ref) ref->color.a = a;
        },
        alpha, duration);
}

Tween TweenImage::ColorTo(Text& text, Color color, float duration) {
    Ref<Text> ref(&text);
    return Tween::To(
        text.object(), [ref] { return ref ? ref->color : Color::Clear(); },
        [ref](Color c) {
            if (ref) ref->color = c;
        },
        color, duration);
}

}  // namespace eng
