#pragma once
// Everything the physics area offers: both worlds, their components, particles.
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"
