#pragma once
// What the player collects: gems, coins, keys and chests, drawn the same in the level and on the
// interface.
#include "engine/render/LookDraw.h"

struct TintedPen;

class TreasureArt {
public:
    static void DrawGem(const TintedPen& pen, const eng::LookInstance& l);
    static void DrawCoin(const TintedPen& pen, const eng::LookInstance& l);
    static void DrawKey(const TintedPen& pen, const eng::LookInstance& l);
    static void DrawChest(const TintedPen& pen, const eng::LookInstance& l);
};
