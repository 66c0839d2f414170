#!/usr/bin/env python3
"""A small pure-Python PNG reader for the integration tests: 8-bit RGB and RGBA, not interlaced,
all five row filters (None, Sub, Up, Average, Paeth). Enough for the program's screenshots and
the demo's images.

    import png; width, height, pixels = png.read("x.png")   # pixels[y][x] = (r, g, b, a)

Run as a script it compares two pictures:

    png.py compare A.png B.png [--exclude X Y W H]...   # exit 0 when every pixel outside the
                                                        # excluded boxes has the same RGB
"""

import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


class PngError(Exception):
    pass


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(kind, line, prev, bpp):
    out = bytearray(line)
    n = len(out)
    if kind == 0:
        pass
    elif kind == 1:
        for i in range(bpp, n):
            out[i] = (out[i] + out[i - bpp]) & 0xFF
    elif kind == 2:
        for i in range(n):
            out[i] = (out[i] + prev[i]) & 0xFF
    elif kind == 3:
        for i in range(n):
            left = out[i - bpp] if i >= bpp else 0
            out[i] = (out[i] + ((left + prev[i]) >> 1)) & 0xFF
    elif kind == 4:
        for i in range(n):
            left = out[i - bpp] if i >= bpp else 0
            up_left = prev[i - bpp] if i >= bpp else 0
            out[i] = (out[i] + _paeth(left, prev[i], up_left)) & 0xFF
    else:
        raise PngError("unknown filter type %d" % kind)
    return out


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != SIGNATURE:
        raise PngError("not a PNG: " + path)
    pos = 8
    header = None
    idat = bytearray()
    while pos + 8 <= len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            raise PngError("truncated chunk")
        pos += 12 + length
        if tag == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif tag == b"IDAT":
            idat += body
        elif tag == b"IEND":
            break
    if header is None:
        raise PngError("no IHDR")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise PngError("unsupported PNG (depth %d, colour type %d, interlace %d)" % (depth, colour, interlace))
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(bytes(idat))
    stride = width * bpp
    if len(raw) < height * (stride + 1):
        raise PngError("short image data")
    pixels = []
    prev = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        line = _unfilter(raw[start], raw[start + 1:start + 1 + stride], prev, bpp)
        if bpp == 3:
            row = [(line[i], line[i + 1], line[i + 2], 255) for i in range(0, stride, 3)]
        else:
            row = [tuple(line[i:i + 4]) for i in range(0, stride, 4)]
        pixels.append(row)
        prev = line
    return width, height, pixels


def compare(a_path, b_path, excluded):
    aw, ah, a = read(a_path)
    bw, bh, b = read(b_path)
    if (aw, ah) != (bw, bh):
        print("sizes differ: %dx%d and %dx%d" % (aw, ah, bw, bh))
        return 1
    differing = []
    for y in range(ah):
        for x in range(aw):
            if any(ex <= x < ex + ew and ey <= y < ey + eh for ex, ey, ew, eh in excluded):
                continue
            if a[y][x][:3] != b[y][x][:3]:
                differing.append((x, y))
    if differing:
        x, y = differing[0]
        print("%d pixels differ; first at (%d, %d): %s and %s" % (len(differing), x, y, a[y][x], b[y][x]))
        return 1
    return 0


def main(argv):
    if len(argv) >= 3 and argv[0] == "compare":
        excluded = []
        rest = argv[3:]
        while rest:
            if rest[0] != "--exclude" or len(rest) < 5:
                raise SystemExit("usage: png.py compare A B [--exclude X Y W H]...")
            excluded.append(tuple(int(v) for v in rest[1:5]))
            rest = rest[5:]
        return compare(argv[1], argv[2], excluded)
    raise SystemExit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
