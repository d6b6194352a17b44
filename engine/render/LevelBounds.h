#pragma once
// The world rectangle a level shows. When its object becomes active the app's camera is fitted to
// it (centre relative to the object's position). Default: 9 x 16 around the object.
#include "engine/core/Object.h"

namespace eng {

class LevelBounds : public Component {
public:
    Vec2 center{0, 0};
    Vec2 size{9, 16};

    // Fits the camera now.
    void Fit();
    // The level `obj` belongs to: the nearest object at or above it with level bounds, or null.
    // Copies made at run time go under it, so that they go when the level goes.
    static Transform* LevelOf(Object& obj);
    // Takes `obj` off its parent (a lift carrying a character) and puts it directly under its
    // level, keeping its world pose: it stays part of the level, hidden and drawn with it.
    static void DetachToLevel(Object& obj);
    void OnEnable() override;

    static void Reflect(TypeBuilder<LevelBounds>& t);
};

// Scene-wide drawing switches: a gallery shows the helpers that are invisible in play.
class ViewSettings : public Component {
public:
    bool showHelpers = false;

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<ViewSettings>& t);
};

}  // namespace eng
