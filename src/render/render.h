#pragma once
// render: drawing on the graphics device.
//
// Owns: the effect file and its passes (render/effect.h, render/effect_file.h), the shader state
// and lights (render/shader.h), textures and the image table (render/texture.h,
// render/image_table.h), the sprite (render/sprite.h), the polygon fonts and the text-drawing
// state (render/font.h), and screen <-> world conversion (render/device_geometry.h).
// May call: core, platform (the graphics device and glyph source interfaces, image decoding),
// data. Never sound, never SDL or OpenGL.
// Called by: model, collision, world, game, app.
// Every loader takes the device it loads onto; CPU data and GPU upload are separate steps.
