#!/usr/bin/env python3
"""Reads a save file of the game strictly: every field of the layout, nothing missing, nothing left
over. Prints the save as JSON (texts in UTF-8) and exits 0; exits 1 naming the fault when the file
is not a whole save. With --write, the other way round: writes the save given as that JSON on the
standard input into FILE, so a test can start from a game it describes.

usage: save_file.py FILE
       save_file.py --write FILE < SAVE.json
"""
import json
import struct
import sys


class Cut(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise Cut(f"cut at byte {len(self.data)} (field at {self.pos} needs {n} bytes)")
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def text(self):
        (n,) = struct.unpack("<H", self.take(2))
        return self.take(n).decode("cp932")

    def int(self):
        return struct.unpack("<i", self.take(4))[0]

    def count(self):
        return struct.unpack("<I", self.take(4))[0]

    def float(self):
        return struct.unpack("<f", self.take(4))[0]


def read(data):
    r = Reader(data)
    save = {"name": r.text()}
    for field in ("maxHp", "hp", "attack", "defence", "level", "expToNext", "money"):
        save[field] = r.int()
    save["position"] = [r.float(), r.float(), r.float()]
    save["angle"] = r.int()
    save["scene"] = r.text()
    save["playTime"] = r.int()
    save["items"] = [[r.text(), r.int()] for _ in range(r.count())]
    save["equipment"] = [r.text() for _ in range(6)]
    save["globals"] = [[r.text(), r.int()] for _ in range(r.count())]
    if r.pos != len(data):
        raise Cut(f"{len(data) - r.pos} bytes after the end of the save")
    return save


def write(save):
    """The bytes of a save in the layout read() reads."""
    text = lambda t: struct.pack("<H", len(t.encode("cp932"))) + t.encode("cp932")
    out = text(save["name"])
    for field in ("maxHp", "hp", "attack", "defence", "level", "expToNext", "money"):
        out += struct.pack("<i", save[field])
    out += struct.pack("<fff", *save["position"]) + struct.pack("<i", save["angle"])
    out += text(save["scene"]) + struct.pack("<i", save["playTime"])
    out += struct.pack("<I", len(save["items"])) + b"".join(text(n) + struct.pack("<i", c) for n, c in save["items"])
    out += b"".join(text(n) for n in save["equipment"])
    out += struct.pack("<I", len(save["globals"])) + b"".join(text(n) + struct.pack("<i", v) for n, v in save["globals"])
    return out


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--write":
        data = write(json.load(sys.stdin))
        assert read(data) is not None
        open(sys.argv[2], "wb").write(data)
        return 0
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        save = read(open(sys.argv[1], "rb").read())
    except (Cut, UnicodeDecodeError) as fault:
        print(f"{sys.argv[1]}: not a whole save: {fault}", file=sys.stderr)
        return 1
    print(json.dumps(save, ensure_ascii=False))
    return 0


if __name__ == "__main__":
    sys.exit(main())
