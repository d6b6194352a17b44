#pragma once
// A picture on the interface: a named sprite (see Sprites.h) tinted by `color`, cut from the
// left by `fillAmount`.
#include <string>

#include "engine/core/Object.h"
#include "engine/render/Painter.h"

namespace eng {

class Image : public Component {
public:
    // ---- data fields ----
    std::string sprite = "rounded";  // "sprite"; empty draws nothing
    Color color = Color::White();    // "color", alpha included
    bool raycastTarget = false;      // "raycastTarget": takes pointer presses (and blocks them)
    bool shadow = true;              // "shadow": soft drop shadow where the sprite has one
    // "fillAmount": 0..1 of the width shown from the left; clamped whenever it is read.

    // A picture made in code (a downloaded icon: Renderer::CreateTexture or LoadTexture), drawn
    // in place of the sprite while set.
    TextureHandle texture;

    static void Reflect(TypeBuilder<Image>& t);

    float fillAmount() const;
    void setFillAmount(float amount);  // clamped to 0..1
    void setSprite(std::string name) { sprite = std::move(name); }
    void setColor(Color c) { color = c; }
    float alpha() const { return color.a; }
    void setAlpha(float a) { color.a = a; }

    // Sizes the element's rectangle to the sprite's (or texture's) own size, in canvas units of
    // one reference pixel per texture pixel (anchors left as they are).
    void SetNativeSize();
    Vec2 nativeSize() const;

private:
    float fillAmount_ = 1.0f;
};

}  // namespace eng
