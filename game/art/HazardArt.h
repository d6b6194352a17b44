/*
 * Static drawing functions with one shared signature, each painting a hazard from nothing but the
 * pen and the look it is given.
 */
#pragma once
// What hurts: bombs, their explosions, and laser emitters.
#include "engine/render/LookDraw.h"

struct TintedPen;

class HazardArt {
public:
    static void DrawBomb(const TintedPen& pen, const eng::LookInstance& l);
    static void DrawExplosion(const TintedPen& pen, const eng::LookInstance& l);
    static void DrawLaser(const TintedPen& pen, const eng::LookInstance& l);
    static void DrawBeamHead(const TintedPen& pen, const eng::LookInstance& l);
};
