#pragma once
// The ground of a level: brick bases, walls, rock and loose stones.
#include "engine/render/LookDraw.h"

struct TintedPen;

class TerrainArt {
public:
    static void DrawBase(const TintedPen& pen, const eng::LookInstance& l);
    static void DrawWall(const TintedPen& pen, const eng::LookInstance& l);
    static void DrawRock(const TintedPen& pen, const eng::LookInstance& l);
    static void DrawStone(const TintedPen& pen, const eng::LookInstance& l);
};
