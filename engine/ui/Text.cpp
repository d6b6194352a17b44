/*
 * Binds the label's fields and two setters to the names that data uses; no drawing or measuring
 * happens here.
 */
#include "engine/ui/Text.h"

#include "engine/core/App.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"

namespace eng {

ENG_ENUM(TextAnchor)

void Text::Reflect(TypeBuilder<Text>& t) {
    // Renaming a string here breaks data that uses it, even if the member keeps its name. A UiCall
    // finds setText or setAlpha through this table and passes its single "arg".
    t.field("text", &Text::text)
        .field("fontSize", &Text::fontSize, Between(0, 1000))
        .field("color", &Text::color)
        .field("alignment", &Text::alignment)
        .field("bold", &Text::bold)
        .field("outlineWidth", &Text::outlineWidth)
        .field("outlineColor", &Text::outlineColor)
        .field("shadow", &Text::shadow)
        .field("bestFit", &Text::bestFit)
        .field("wrap", &Text::wrap)
        .field("raycastTarget", &Text::raycastTarget)
        .method("setText", &Text::setText)
        .method("setAlpha", &Text::setAlpha);
}
ENG_COMPONENT(Text)

}  // namespace eng
