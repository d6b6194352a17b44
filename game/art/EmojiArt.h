#pragma once
// The reaction faces, drawn the same over a level and on the interface.
#include "engine/render/LookDraw.h"

struct TintedPen;

class EmojiArt {
public:
    static void DrawEmoji(const TintedPen& pen, const eng::LookInstance& l);
};
