#pragma once
// model: models and animation.
//
// Owns: the COLLADA subset reader (model/collada.h, model/model_scanner.h) and the arrays kept
// between loads (model/model_memory.h), skeletons, poses and skinning (model/skeleton.h), motion
// frame tables (model/frame.h), the motion controller (model/motion_controller.h), the model
// table (model/model_db.h) and the model viewer (model/model_viewer.h).
// May call: core, platform (the graphics device), data (files, reports, tables), render (effect,
// textures), sound. Never collision: a model's collision mesh is built through the builder
// interface of model/collision_mesh_builder.h that collision implements, and attack frames go
// to the motion's owner (model/motion_controller.h), which the world objects implement.
// Called by: collision, world, game, app.
// Faults of a model file fail its load with one line naming the file and the reason; nothing
// reads past an array.
