#!/usr/bin/env python3
"""Writes a start_point.txt: the first scene and the player's place in it (binary, little-endian).

usage: make_start_point.py OUT SCENE_NAME X Y Z ANGLE
The scene name is given in UTF-8 and stored as Shift-JIS (code page 932).
"""
import struct
import sys


def main() -> int:
    if len(sys.argv) != 7:
        print(__doc__, file=sys.stderr)
        return 2
    out, scene, x, y, z, angle = sys.argv[1:]
    name = scene.encode("cp932")
    if len(name) > 0xFFFF:
        print("scene name too long", file=sys.stderr)
        return 2
    data = struct.pack("<H", len(name)) + name + struct.pack("<fffi", float(x), float(y), float(z), int(angle))
    with open(out, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
