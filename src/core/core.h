#pragma once
// core: what every layer needs and that needs nothing.
//
// Owns: vectors, matrices and quaternions that compute exactly what the D3DX 9 helpers compute
// (core/math.h), geometry without a device (core/geometry.h), Windows virtual-key codes
// (core/keys.h), the JSON writer (core/json_writer.h), Shift-JIS byte scanning (core/sjis_scan.h)
// and path strings (core/path.h).
// May call: the C++ standard library only. No file, no platform, no global state.
// Called by: every other folder.
