#pragma once
// The moving parts of a level: pins, lifts and their arrows, ropes, weights, magic holes and path
// switches.
#include "engine/render/LookDraw.h"

struct TintedPen;

class MechanismArt {
public:
    static void DrawPin(const TintedPen& pen, const eng::LookInstance& l);
    static void DrawLift(const TintedPen& pen, const eng::LookInstance& l);
    static void DrawLiftArrow(const TintedPen& pen, const eng::LookInstance& l);
    static void DrawRope(const TintedPen& pen, const eng::LookInstance& l);
    static void DrawWeight(const TintedPen& pen, const eng::LookInstance& l);
    static void DrawMagicHoleEntry(const TintedPen& pen, const eng::LookInstance& l);
    static void DrawMagicHoleExit(const TintedPen& pen, const eng::LookInstance& l);
    static void DrawPathSwitch(const TintedPen& pen, const eng::LookInstance& l);
};
