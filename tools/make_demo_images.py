#!/usr/bin/env python3
"""Makes the demo game's 2-D images (demo/image/*.png) and their table (demo/basic_data/image_db.txt).

Pure Python (zlib and struct only), so the committed output can be rebuilt anywhere:

    python3 tools/make_demo_images.py [DEMO_DIR]

The demo's colour key is opaque black (color_key=255,0,0,0 in config_db.txt): every pixel that must
be transparent is written as opaque black (0, 0, 0), and nothing that must show is ever exactly
opaque black (the darkest visible colour used is (1, 1, 1)).
"""

import math
import os
import struct
import sys
import zlib

KEY = (0, 0, 0)        # becomes transparent through the colour key
NEAR_BLACK = (1, 1, 1)  # the darkest colour that still shows
W, H = 640, 480


# ---------------------------------------------------------------- PNG writing

def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_row(kind, row, prev, bpp):
    out = bytearray(len(row))
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if kind == 0:
            p = 0
        elif kind == 1:
            p = a
        elif kind == 2:
            p = b
        elif kind == 3:
            p = (a + b) >> 1
        else:
            p = _paeth(a, b, c)
        out[i] = (x - p) & 0xFF
    return out


def _chunk(tag, data):
    body = tag + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, width, height, pixels, alpha):
    """pixels: rows of (r, g, b) or (r, g, b, a) tuples. Each row takes the filter that leaves the
    smallest sum of residues (the usual heuristic), so the files stay small."""
    bpp = 4 if alpha else 3
    raw = bytearray()
    prev = bytes(width * bpp)
    for row in pixels:
        line = bytes(v for px in row for v in px[:bpp])
        best = None
        for kind in range(5):
            filtered = _filter_row(kind, line, prev, bpp)
            score = sum(v if v < 128 else 256 - v for v in filtered)
            if best is None or score < best[0]:
                best = (score, kind, filtered)
        raw.append(best[1])
        raw += best[2]
        prev = line
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + \
        _chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- drawing helpers

def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(c0, c1, t):
    return tuple(clamp(a + (b - a) * t) for a, b in zip(c0, c1))


def visible(c):
    """A colour that must show never equals the key."""
    return NEAR_BLACK if tuple(c[:3]) == KEY else c


class Canvas:
    def __init__(self, width, height, fill):
        self.w, self.h = width, height
        self.px = [[fill] * width for _ in range(height)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x1)):
                row[x] = c

    def triangle(self, p0, p1, p2, c):
        xs = [p[0] for p in (p0, p1, p2)]
        ys = [p[1] for p in (p0, p1, p2)]

        def edge(a, b, x, y):
            return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])

        area = edge(p0, p1, *p2)
        if area == 0:
            return
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            for x in range(max(0, int(min(xs))), min(self.w, int(max(xs)) + 1)):
                cx, cy = x + 0.5, y + 0.5
                w0, w1, w2 = edge(p1, p2, cx, cy), edge(p2, p0, cx, cy), edge(p0, p1, cx, cy)
                if (w0 >= 0 and w1 >= 0 and w2 >= 0) or (w0 <= 0 and w1 <= 0 and w2 <= 0):
                    self.px[y][x] = c

    def disc(self, cx, cy, r, c):
        for y in range(max(0, int(cy - r)), min(self.h, int(cy + r) + 2)):
            for x in range(max(0, int(cx - r)), min(self.w, int(cx + r) + 2)):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.px[y][x] = c

    def ring(self, cx, cy, r0, r1, c):
        for y in range(max(0, int(cy - r1)), min(self.h, int(cy + r1) + 2)):
            for x in range(max(0, int(cx - r1)), min(self.w, int(cx + r1) + 2)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if r0 <= d <= r1:
                    self.px[y][x] = c

    def line(self, x0, y0, x1, y1, thickness, c):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            t = i / steps
            self.disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, thickness / 2, c)


# ---------------------------------------------------------------- the pictures

def landscape(sky_top, sky_bottom, hill_far, hill_near, sun, sun_pos, village=True, glow=None):
    c = Canvas(W, H, sky_top)
    horizon = 300
    for y in range(H):
        row = c.px[y]
        col = mix(sky_top, sky_bottom, min(1.0, y / horizon))
        for x in range(W):
            row[x] = col
    sx, sy, sr = sun_pos
    if glow:
        for y in range(H):
            for x in range(W):
                d = math.hypot(x - sx, y - sy)
                if d < sr * 4:
                    c.px[y][x] = mix(c.px[y][x], glow, (1 - d / (sr * 4)) ** 2 * 0.6)
    c.disc(sx, sy, sr, sun)
    # clouds
    for (cx, cy, s) in ((120, 90, 1.0), (430, 60, 0.8), (560, 140, 0.6)):
        for dx, dy, r in ((0, 0, 22), (25, -8, 26), (52, 0, 20), (26, 8, 22)):
            c.disc(cx + dx * s, cy + dy * s, r * s, mix(sky_bottom, (255, 255, 255), 0.75))
    # far hills, then near hills: sums of sines
    for x in range(W):
        far = 250 + 28 * math.sin(x / 70.0) + 14 * math.sin(x / 23.0 + 1.3)
        near = 320 + 22 * math.sin(x / 95.0 + 2.0) + 9 * math.sin(x / 31.0)
        for y in range(int(far), H):
            c.px[y][x] = mix(hill_far, hill_near, 0.15 * (y - far) / 100.0)
        for y in range(int(near), H):
            c.px[y][x] = mix(hill_near, mix(hill_near, NEAR_BLACK, 0.45), (y - near) / (H - near))
    if village:
        draw_village(c)
    return c


def draw_village(c):
    wall = (228, 208, 170)
    roofs = [(178, 60, 44), (70, 90, 150), (150, 96, 50), (178, 60, 44), (90, 120, 70)]
    houses = [(250, 352, 52, 36), (318, 344, 60, 42), (392, 356, 46, 32), (450, 348, 56, 40), (520, 360, 44, 30)]
    for (x, y, w, h), roof in zip(houses, roofs):
        c.rect(x, y, x + w, y + h, wall)
        c.triangle((x - 6, y), (x + w + 6, y), (x + w / 2, y - h * 0.7), roof)
        c.rect(x + w // 2 - 5, y + h - 16, x + w // 2 + 5, y + h, (110, 70, 40))      # door
        c.rect(x + 6, y + 8, x + 14, y + 16, (250, 220, 120))                          # window
        c.rect(x + w - 14, y + 8, x + w - 6, y + 16, (250, 220, 120))
    # a path from the village down to the bottom edge
    for y in range(392, H):
        t = (y - 392) / (H - 392)
        half = 6 + 40 * t
        mid = 380 - 60 * t
        for x in range(int(mid - half), int(mid + half)):
            if 0 <= x < W:
                c.px[y][x] = mix((200, 180, 130), (170, 150, 105), t)
    # trees
    for tx, ty in ((200, 372), (222, 380), (585, 376), (610, 368), (150, 392)):
        c.rect(tx - 3, ty, tx + 3, ty + 14, (100, 70, 40))
        c.disc(tx, ty - 6, 12, (40, 110, 50))


def title():
    return landscape((70, 130, 220), (190, 220, 250), (110, 160, 120), (70, 150, 60), (255, 240, 170),
                     (520, 110, 34), village=True)


def ending():
    return landscape((60, 40, 110), (250, 150, 90), (120, 80, 110), (60, 70, 60), (255, 200, 120),
                     (320, 290, 46), village=True, glow=(255, 180, 100))


def load():
    # A parchment on a wooden desk.
    c = Canvas(W, H, (120, 80, 50))
    for y in range(H):
        for x in range(W):
            grain = 10 * math.sin(y / 3.0 + 6 * math.sin(x / 90.0))
            c.px[y][x] = (clamp(120 + grain), clamp(80 + grain * 0.7), clamp(50 + grain * 0.4))
    for y in range(40, 440):
        for x in range(80, 560):
            edge = min(x - 80, 560 - x, y - 40, 440 - y)
            shade = 1.0 if edge > 20 else 0.85 + 0.15 * edge / 20
            c.px[y][x] = (clamp(240 * shade), clamp(225 * shade), clamp(185 * shade))
    for y in range(90, 400, 34):
        c.rect(120, y, 520, y + 2, (200, 180, 140))
    return c


def solid(colour):
    return Canvas(W, H, colour)


def cursor_canvas(size=32):
    return Canvas(size, size, KEY)


def search_cursor(found):
    # A magnifying glass whose lens centre (11, 11) lies near the pointer (pixel (8, 8)).
    c = cursor_canvas()
    rim = (250, 210, 60) if found else (230, 230, 235)
    outline = (40, 40, 48)
    c.line(18, 18, 29, 29, 7, outline)
    c.line(18, 18, 29, 29, 4, (150, 100, 50))
    c.ring(11, 11, 6, 10.5, outline)
    c.ring(11, 11, 7, 9.5, rim)
    lens = (255, 240, 160) if found else (170, 210, 250)
    c.disc(11, 11, 6, lens)
    c.disc(9, 9, 2, (255, 255, 255))
    if found:
        c.rect(10, 6, 13, 13, (200, 40, 30))   # an exclamation mark in the lens
        c.rect(10, 14, 13, 16, (200, 40, 30))
    return c


def select_cursor():
    # An arrow whose tip is pixel (0, 0), the pointer itself.
    c = cursor_canvas()
    outline = (40, 40, 48)
    c.triangle((0, 0), (0, 26), (18, 18), outline)
    c.line(8, 16, 14, 28, 6, outline)
    c.triangle((1.5, 3), (1.5, 22), (14.5, 16.5), (255, 255, 255))
    c.line(8, 17, 13, 27, 3, (255, 255, 255))
    c.set(0, 0, (255, 255, 255))
    return c


def message_wait_cursor():
    c = Canvas(16, 16, KEY)
    c.triangle((1, 3), (15, 3), (8, 14), (40, 40, 48))
    c.triangle((3, 4.5), (13, 4.5), (8, 12), (255, 230, 120))
    return c


def round_shadow():
    size = 64
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            d = math.hypot(x + 0.5 - size / 2, y + 0.5 - size / 2) / (size / 2)
            a = 0 if d >= 1 else clamp(160 * (1 - d * d))
            row.append((0, 0, 0, a))  # black with its own alpha: never the opaque key
        rows.append(row)
    return rows


IMAGES = [
    # id, file, maker, alpha channel
    ("title", "title.png", title, False),
    ("load", "load.png", load, False),
    ("ending", "ending.png", ending, False),
    ("transition", "transition.png", lambda: solid(NEAR_BLACK), False),
    ("search_cursor", "search_cursor.png", lambda: search_cursor(False), False),
    ("found_cursor", "found_cursor.png", lambda: search_cursor(True), False),
    ("select_cursor", "select_cursor.png", select_cursor, False),
    ("back", "back.png", lambda: solid((255, 255, 255)), False),
    ("message_wait_cursor", "message_wait_cursor.png", message_wait_cursor, False),
    ("round_shadow", "round_shadow.png", round_shadow, True),
]


def main():
    demo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo")
    image_dir = os.path.join(demo, "image")
    os.makedirs(image_dir, exist_ok=True)
    table = []
    for image_id, file_name, make, alpha in IMAGES:
        picture = make()
        if isinstance(picture, Canvas):
            rows = picture.px
            width, height = picture.w, picture.h
        else:
            rows = picture
            width, height = len(rows[0]), len(rows)
        write_png(os.path.join(image_dir, file_name), width, height, rows, alpha)
        table += ["begin", "id=" + image_id, "path=image\\" + file_name, "end"]
    table.append("eof")
    text = "".join(line + "\r\n" for line in table)
    with open(os.path.join(demo, "basic_data", "image_db.txt"), "wb") as f:
        f.write(text.encode("cp932"))


if __name__ == "__main__":
    main()
