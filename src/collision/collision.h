#pragma once
// collision: colliders, collision meshes, falling and round shadows.
//
// Every collision question is a probe (CShapeInfo, collision/probe.h) offered to the colliders of
// the world's objects in turn: a sphere to push out of obstacles, a segment to cut at the nearest
// obstacle, or a capsule given by two points. A collider answers for its own owner only: it
// reports a hit and corrects the probe in place (moves the sphere, shortens the segment, records
// contact normals). Colliders never move their owner; whoever asked applies the correction.
//
// Owns: colliders and their debug outlines (collision/collider.h, collision/outline_shape.h),
// collision meshes (built once per model and read-only afterwards: collision/collision_mesh.h,
// with its spatial index), probes, the falling dynamics (collision/dynamics.h), the round shadow
// (collision/round_shadow.h) and the collision shape table (collision/collision_shape_table.h).
// May call: core, platform (the graphics device), data, render (effect, image table, device
// geometry), model. It knows a collider's owner only through IColliderOwner, which the world
// objects implement.
// Called by: script (through the world), world, game, app.
