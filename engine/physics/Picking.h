#pragma once
// Internal to the physics area: the world picker and the queries particles use.
#include "engine/core/App.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"

namespace eng::phys {

// Registers the picker of both worlds with the app once.
void EnsurePicker(App& app);

// The 2D collider under a world point (topmost z, reported in `z`), or null.
Object* PickWorld2D(App& app, Vec2 worldPoint, float& z);
// The nearest 3D collider along a ray from the viewer (hit point z reported), or null.
Object* PickWorld3D(App& app, Vec2 worldPoint, float& z);

bool Raycast2DForParticles(PhysicsWorld2D* world, Vec2 from, Vec2 to, int mask, RaycastHit2D& out);
bool Linecast3DForParticles(PhysicsWorld3D* world, Vec3 from, Vec3 to, int mask, RaycastHit& out);

}  // namespace eng::phys
