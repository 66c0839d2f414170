#!/usr/bin/env python3
"""Makes the program's icon: desktop/mahoroba.svg and the PNGs desktop/mahoroba-256.png and
desktop/mahoroba-48.png that the desktop entry names (installed as the "mahoroba" icon).

Pure Python (zlib and struct only), so the committed output can be rebuilt anywhere:

    python3 tools/make_icon.py [OUT_DIR]

The picture is a sword held up before an evening sun over green hills, on a rounded square. It is
described once, in a 256 x 256 space, as a list of shapes painted in order; the SVG writes those
shapes and the PNGs paint them with 4 x 4 samples a pixel, so the sizes agree with each other.
"""

import os
import struct
import sys
import zlib

SIZE = 256.0
SAMPLES = 4

# The rounded square everything is clipped to: its corner, radius and the sky's gradient.
FRAME = (8.0, 8.0, 240.0, 240.0, 44.0)
SKY_TOP = (29, 36, 92)
SKY_BOTTOM = (242, 160, 88)
SKY_FROM, SKY_TO = 8.0, 176.0

# (kind, colour, geometry), painted in this order over the sky.
SHAPES = [
    ("circle", (232, 70, 58), (128.0, 124.0, 52.0)),
    ("ellipse", (58, 110, 84), (52.0, 214.0, 132.0, 58.0)),
    ("ellipse", (82, 160, 74), (196.0, 236.0, 150.0, 70.0)),
    # The sword: blade, crossguard, grip, pommel.
    ("polygon", (236, 240, 246), [(128.0, 30.0), (140.0, 48.0), (140.0, 170.0), (116.0, 170.0), (116.0, 48.0)]),
    ("polygon", (182, 192, 206), [(128.0, 30.0), (140.0, 48.0), (140.0, 170.0), (128.0, 170.0)]),
    ("polygon", (214, 170, 64), [(92.0, 170.0), (164.0, 170.0), (164.0, 182.0), (92.0, 182.0)]),
    ("polygon", (104, 62, 40), [(121.0, 182.0), (135.0, 182.0), (135.0, 214.0), (121.0, 214.0)]),
    ("circle", (214, 170, 64), (128.0, 220.0, 10.0)),
]


def inside_frame(x, y):
    x0, y0, x1, y1, r = FRAME
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside(kind, geometry, x, y):
    if kind == "circle":
        cx, cy, r = geometry
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    if kind == "ellipse":
        cx, cy, rx, ry = geometry
        return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0
    # A convex polygon, its corners in either turning order.
    sign = 0
    n = len(geometry)
    for i in range(n):
        ax, ay = geometry[i]
        bx, by = geometry[(i + 1) % n]
        cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax)
        if cross != 0:
            s = 1 if cross > 0 else -1
            if sign and s != sign:
                return False
            sign = s
    return True


def sky(y):
    t = min(max((y - SKY_FROM) / (SKY_TO - SKY_FROM), 0.0), 1.0)
    return tuple(a + (b - a) * t for a, b in zip(SKY_TOP, SKY_BOTTOM))


def colour_at(x, y):
    """The colour of one sample, or None outside the rounded square."""
    if not inside_frame(x, y):
        return None
    colour = sky(y)
    for kind, fill, geometry in SHAPES:
        if inside(kind, geometry, x, y):
            colour = fill
    return colour


def render(pixels):
    scale = SIZE / pixels
    rows = []
    for py in range(pixels):
        row = []
        for px in range(pixels):
            r = g = b = 0.0
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at((px + (sx + 0.5) / SAMPLES) * scale, (py + (sy + 0.5) / SAMPLES) * scale)
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        covered += 1
            if covered:
                row.append((round(r / covered), round(g / covered), round(b / covered),
                            round(255 * covered / SAMPLES ** 2)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def _chunk(tag, data):
    body = tag + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for pixel in row:
            raw.extend(pixel)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            _chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(data)


def hex_colour(c):
    return "#%02x%02x%02x" % tuple(round(v) for v in c)


def svg():
    x0, y0, x1, y1, r = FRAME
    lines = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
        "  <defs>",
        '    <linearGradient id="sky" gradientUnits="userSpaceOnUse" x1="0" y1="%g" x2="0" y2="%g">' % (SKY_FROM, SKY_TO),
        '      <stop offset="0" stop-color="%s"/>' % hex_colour(SKY_TOP),
        '      <stop offset="1" stop-color="%s"/>' % hex_colour(SKY_BOTTOM),
        "    </linearGradient>",
        '    <clipPath id="frame"><rect x="%g" y="%g" width="%g" height="%g" rx="%g"/></clipPath>' % (
            x0, y0, x1 - x0, y1 - y0, r),
        "  </defs>",
        '  <g clip-path="url(#frame)">',
        '    <rect x="%g" y="%g" width="%g" height="%g" fill="url(#sky)"/>' % (x0, y0, x1 - x0, y1 - y0),
    ]
    for kind, fill, geometry in SHAPES:
        if kind == "circle":
            lines.append('    <circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (*geometry, hex_colour(fill)))
        elif kind == "ellipse":
            lines.append('    <ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s"/>' % (*geometry, hex_colour(fill)))
        else:
            points = " ".join("%g,%g" % p for p in geometry)
            lines.append('    <polygon points="%s" fill="%s"/>' % (points, hex_colour(fill)))
    lines += ["  </g>", "</svg>", ""]
    return "\n".join(lines)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "mahoroba.svg"), "w", encoding="utf-8", newline="\n") as f:
        f.write(svg())
    for pixels in (256, 48):
        write_png(os.path.join(out, "mahoroba-%d.png" % pixels), render(pixels))


if __name__ == "__main__":
    main()
