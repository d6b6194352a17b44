#pragma once
// A text label, drawn with DejaVu Sans (Bold for `bold`), found at run time; the environment
// variable LATCHWORKS_FONT may name another regular face. Rendered lines are cached by string
// and size, so a label that does not change costs one textured quad a frame.
#include <string>

#include "engine/core/Enum.h"
#include "engine/core/Object.h"

namespace eng {

ENG_ENUM_CLASS(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter,
               MiddleRight, LowerLeft, LowerCenter, LowerRight)

class Text : public Component {
public:
    // ---- data fields ----
    std::string text;                                 // "text"; "\n" starts a new line
    float fontSize = 48;                              // "fontSize", canvas units (line height)
    Color color = Color::White();                     // "color"
    TextAnchor alignment = TextAnchor::MiddleCenter;  // "alignment", e.g. "UpperLeft"
    bool bold = false;                                // "bold"
    float outlineWidth = 0;                           // "outlineWidth", canvas units; 0 for none
    Color outlineColor{0.1f, 0.08f, 0.2f, 1};         // "outlineColor"
    bool shadow = false;                              // "shadow": soft drop shadow
    bool bestFit =
        true;           // "bestFit": shrinks to fit the rectangle (its width; wrapped, its height)
    bool wrap = false;  // "wrap": breaks lines at the rectangle's width
    bool raycastTarget = false;  // "raycastTarget"

    static void Reflect(TypeBuilder<Text>& t);

    void setText(std::string s) { text = std::move(s); }
    float alpha() const { return color.a; }
    void setAlpha(float a) { color.a = a; }
    // Size of the text at `fontSize` in canvas units (0 when no font is found).
};

}  // namespace eng
