#pragma once
// Bullet's headers for the 3D world's files. Deriving from Bullet's shapes emits their inline
// members in our files, where GCC 12 misreads one (btBoxShape::getPlane) as reading an
// uninitialised vector; the pragma is GCC's only (clang has no such warning and would reject
// its name).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <btBulletDynamicsCommon.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
