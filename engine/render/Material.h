#pragma once
// Colours and visibility switches that game code sets on drawn objects.
//
//   a burnt face:  hero.CharFace->color = {0.2f, 0.2f, 0.2f, 1};
//   a burnt gem:   gem.GetComponent<eng::MeshRenderer>()->setColor(GemColor);
//   a hidden bomb: bomb.BombSprite->setEnabled(false);
#include <string>

#include "engine/core/Object.h"

namespace eng {

// A shared surface: its colour tints every look that uses it (several objects may share one).
class Material : public Component {
public:
    Color color = Color::White();
    // Optional texture by name (see Renderer::NamedTexture), tiled and scrolled.
    std::string texture;
    Vec2 textureScale{1, 1};
    Vec2 textureOffset{0, 0};

    static void Reflect(TypeBuilder<Material>& t);
};

// Gives the look on its object a colour: the material's when one is set, else its own. Disabling
// it hides the look.
class MeshRenderer : public Component {
public:
    Ref<Material> material;
    Color color = Color::White();

    // The colour the look uses.
    Color currentColor() const { return material ? material->color : color; }
    // Sets the material's colour when there is one (as a shared material does), else its own.
    void setColor(Color c) {
        if (material)
            material->color = c;
        else
            color = c;
    }

    static void Reflect(TypeBuilder<MeshRenderer>& t);
};

// A flat picture's switch and tint. Disabling it hides the look on its object; `color` tints it.
class SpriteRenderer : public Component {
public:
    Color color = Color::White();
    bool flipX = false;
    // Drawn in front of other objects at the same depth when higher.
    int sortingOrder = 0;

    static void Reflect(TypeBuilder<SpriteRenderer>& t);
};

}  // namespace eng
