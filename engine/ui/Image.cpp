/*
 * Exposes an image's fields and setters to data and works out its native size, from the texture
 * made in code if one is set, otherwise from the named sprite.
 */
#include "engine/ui/Image.h"

#include "engine/core/App.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprites.h"

namespace eng {

void Image::Reflect(TypeBuilder<Image>& t) {
    t.field("sprite", &Image::sprite)
        .field("color", &Image::color)
        .field("fillAmount", &Image::fillAmount_)
        .field("raycastTarget", &Image::raycastTarget)
        .field("shadow", &Image::shadow)
        .method("SetNativeSize", &Image::SetNativeSize)
        .method("setFillAmount", &Image::setFillAmount)
        .method("setSprite", &Image::setSprite)
        .method("setAlpha", &Image::setAlpha);
}
ENG_COMPONENT(Image)

float Image::fillAmount() const {
    // Data fills the field without passing through setFillAmount, so a loaded 1.5 is still stored
    // as such and has to be clamped here.
    return Clamp01(fillAmount_);
}
void Image::setFillAmount(float amount) {
    fillAmount_ = Clamp01(amount);
}

Vec2 Image::nativeSize() const {
    if (texture) {
        // With no renderer to ask, the size falls through to that of the sprite.
        if (Renderer* r = App::current().Find<Renderer>()) return r->textureSize(texture);
    }
    return UiSprites::NativeSize(sprite);
}

void Image::SetNativeSize() {
    RectTransform* rt = GetComponent<RectTransform>();
    // An image without a rectangle gets one, so there is something to size.
    if (!rt) rt = object().AddComponent<RectTransform>();
    rt->setSize(nativeSize());
}

}  // namespace eng
