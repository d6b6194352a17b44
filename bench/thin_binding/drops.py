#!/usr/bin/env python3
"""The drop scene through a thin ctypes binding over Box2D.

usage: drops.py LIBRARY N

Builds the same bodies as RawBox2DDrops in bench_physics.cpp (numbers repeated from
drop_scene.h) and steps the world 600 times from Python, one call per step.
"""
import ctypes
import math
import sys

STEPS = 600
DT = 0.02
RADIUS = 0.12
SPACING = 0.26
COLUMNS = 25
WALL_X = 3.5
WALLS = [(0.0, -0.25, 2 * WALL_X + 1, 0.5),
         (-WALL_X - 0.25, 10.0, 0.5, 20.0),
         (WALL_X + 0.25, 10.0, 0.5, 20.0)]


def load(path):
    lib = ctypes.CDLL(path)
    f, i, p = ctypes.c_float, ctypes.c_int, ctypes.c_void_p
    lib.tb_world_create.argtypes, lib.tb_world_create.restype = [f, f], p
    lib.tb_world_destroy.argtypes, lib.tb_world_destroy.restype = [p], None
    lib.tb_add_static_box.argtypes, lib.tb_add_static_box.restype = [p, f, f, f, f, f], None
    lib.tb_add_dynamic_circle.argtypes = [p, f, f, f, f, f, f]
    lib.tb_add_dynamic_circle.restype = p
    lib.tb_world_step.argtypes, lib.tb_world_step.restype = [p, f, i, i], None
    lib.tb_body_position.argtypes = [p, ctypes.POINTER(f), ctypes.POINTER(f)]
    lib.tb_body_position.restype = None
    lib.tb_world_contact_count.argtypes, lib.tb_world_contact_count.restype = [p], i
    return lib


def drop_place(i):
    col, row = i % COLUMNS, i // COLUMNS
    x = -WALL_X + 0.4 + SPACING * col + (0.05 if row % 2 else 0.0)
    return x, 0.6 + SPACING * row


def main():
    if len(sys.argv) != 3 or int(sys.argv[2]) <= 0:
        sys.exit("usage: drops.py LIBRARY N (N > 0 drops)")
    lib, n = load(sys.argv[1]), int(sys.argv[2])
    world = lib.tb_world_create(0.0, -9.81)
    for x, y, w, h in WALLS:
        lib.tb_add_static_box(world, x, y, w, h, 0.4)
    density = 1.0 / (math.pi * RADIUS * RADIUS)  # mass 1, as the engine's
    bodies = [lib.tb_add_dynamic_circle(world, *drop_place(i), RADIUS, density, 0.4, 0.05)
              for i in range(n)]
    for _ in range(STEPS):
        lib.tb_world_step(world, DT, 8, 3)
    x, y = ctypes.c_float(), ctypes.c_float()
    lib.tb_body_position(bodies[-1], ctypes.byref(x), ctypes.byref(y))
    print(f"{n} drops, {STEPS} steps, {lib.tb_world_contact_count(world)} contacts, "
          f"last at ({x.value:.2f}, {y.value:.2f})")
    lib.tb_world_destroy(world)


if __name__ == "__main__":
    main()
