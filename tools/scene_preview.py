#!/usr/bin/env python3
"""Shows what the start view of a scene should look like, without the game: a small ray tracer
over the scene file, the model table and the models, with the player camera placed as the game
places it at the start and the colours that the demo's Lambert.fx computes.

    python3 tools/scene_preview.py [--root DEMO_DIR] [--scene FILE] [--out PREVIEW.png]
                                   [--scale N] [--probe X,Y ...] [--eye X,Y,Z --look-at X,Y,Z]

The player stands at start_point.txt's position and angle (dropped onto whatever is below it) and
the camera is the third-person player camera at its start: look-at = the player's point plus
tps_camera_at_pos in the player's own frame, the eye tps_camera_radius behind it along the
player's front and 30 degrees up (--eye and --look-at place another camera); projection 45 degrees vertical, near 0.1, far 1000. Characters
are scaled to their model-table height and turned by default_angle_y. Each --probe prints which
object and material the pixel shows and the colour expected there (textures count with their
mean colour; round shadows, status gauges and the text overlays are not drawn). The preview is
written at a 1/N resolution (default 4). Pure Python; a preview takes some tens of seconds.

It serves layout work (is the house in view, is the sky there) and names probe points for the
screenshot tests of the engine; it does not replace them.
"""

import argparse
import math
import os
import re
import struct
import sys
import zlib

# ---------------------------------------------------------------- data files


def read_records(path):
    """begin/end records of a Shift-JIS table, key=value lines (first two '=' parts)."""
    records, current = [], None
    with open(path, "rb") as f:
        text = f.read().decode("cp932")
    for line in text.replace("\r\n", "\n").split("\n"):
        line = line.lstrip(" ")
        if line.startswith("eof"):
            break
        if line.startswith("begin"):
            current = {}
        elif line.startswith("end"):
            if current is not None:
                records.append(current)
            current = None
        elif current is not None and "=" in line:
            key, value = line.split("=")[:2]
            current[key] = value
    return records


def floats(text, n=None):
    values = [float(v) for v in text.split(",") if v.strip() != ""]
    return values if n is None else (values + [0.0] * n)[:n]


def read_start_point(path):
    data = open(path, "rb").read()
    (n,) = struct.unpack_from("<H", data, 0)
    name = data[2:2 + n].decode("cp932")
    x, y, z, angle = struct.unpack_from("<fffi", data, 2 + n)
    return name, (x, y, z), angle


def read_png(path):
    """8-bit RGB or RGBA, non-interlaced PNG (what the project's tools write)."""
    data = open(path, "rb").read()
    pos, idat, width, height, kind = 8, b"", 0, 0, 6
    while pos < len(data):
        (length,) = struct.unpack_from(">I", data, pos)
        tag, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            width, height, _, kind = struct.unpack_from(">IIBB", body)
        elif tag == b"IDAT":
            idat += body
        pos += 12 + length
    bpp = 4 if kind == 6 else 3
    raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            p = {0: 0, 1: a, 2: b, 3: (a + b) // 2}.get(f)
            if p is None:
                q = a + b - c
                pa, pb, pc = abs(q - a), abs(q - b), abs(q - c)
                p = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            line[i] = (line[i] + p) & 0xFF
        rows.append(line)
        prev = line
    return [[tuple(r[x * bpp:x * bpp + 3]) for x in range(width)] for r in rows]


# ---------------------------------------------------------------- models


class Model:
    """Positions in the game's axes (Y and Z of the file swapped), triangles as position index
    triples with a material index, and per material (diffuse rgb, emission rgb, name)."""

    def __init__(self, path):
        text = open(path, encoding="utf-8").read()
        images = dict(re.findall(r'<image id="([^"]+)"[^>]*>\s*<init_from>([^<]+)</init_from>', text))
        self.materials = []
        for body in re.findall(r"<effect id=\"[^\"]+\">(.*?)</effect>", text, re.S):
            emission = [float(v) for v in re.search(r"<emission>\s*<color[^>]*>([^<]+)</color>", body).group(1).split()][:3] \
                if re.search(r"<emission>\s*<color", body) else [0, 0, 0]
            tex = re.search(r'<texture texture="([^"]+)-sampler"', body)
            if tex:
                pixels = read_png(os.path.join(os.path.dirname(path), images.get(tex.group(1), tex.group(1))))
                count = sum(len(r) for r in pixels)
                diffuse = [sum(p[k] for r in pixels for p in r) / count / 255.0 for k in range(3)]
            else:
                diffuse = [float(v) for v in re.search(r"<diffuse>\s*<color[^>]*>([^<]+)</color>", body).group(1).split()][:3]
            self.materials.append((diffuse, emission))
        self.material_names = re.findall(r'<material id="[^"]+" name="([^"]+)"', text)
        values = [float(v) for v in re.search(r"<float_array[^>]*>([^<]*)</float_array>", text).group(1).split()]
        self.positions = [(values[i], values[i + 2], values[i + 1]) for i in range(0, len(values), 3)]
        self.triangles = []
        for k, block in enumerate(re.findall(r"<(?:triangles|polylist)[^>]*>(.*?)</(?:triangles|polylist)>", text, re.S)):
            stride = len(re.findall(r"<input ", block))
            p = [int(v) for v in re.search(r"<p>([^<]*)</p>", block).group(1).split()]
            corners = p[0::stride]
            for t in range(0, len(corners) - 2, 3):
                self.triangles.append((corners[t], corners[t + 1], corners[t + 2], k))
        ys = [p[1] for p in self.positions]
        self.height = (max(ys) - min(ys)) or 0.0001


# ---------------------------------------------------------------- geometry (row vectors, as the game)


def quat_matrix(x, y, z, w):
    return [[1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)],
            [2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)],
            [2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)]]


def rot_y(radians):
    c, s = math.cos(radians), math.sin(radians)
    return [[c, 0, -s], [0, 1, 0], [s, 0, c]]


def mul3(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(3)) for c in range(3)] for r in range(3)]


def apply(p, m, t):
    return tuple(p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + t[c] for c in range(3))


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    n = math.sqrt(dot(a, a)) or 1.0
    return (a[0] / n, a[1] / n, a[2] / n)


def hit_triangle(o, d, a, e1, e2):
    """Moeller-Trumbore, both sides; distance or None."""
    p = cross(d, e2)
    det = dot(e1, p)
    if abs(det) < 1e-12:
        return None
    inv = 1.0 / det
    s = sub(o, a)
    u = dot(s, p) * inv
    if u < 0 or u > 1:
        return None
    q = cross(s, e1)
    v = dot(d, q) * inv
    if v < 0 or u + v > 1:
        return None
    t = dot(e2, q) * inv
    return t if t > 1e-4 else None


class Placed:
    """One object of the scene with its triangles in world space."""

    def __init__(self, label, kind, model, matrix, translation, emission_override=None, material_filter=None):
        self.label, self.kind, self.model = label, kind, model
        world = [apply(p, matrix, translation) for p in model.positions]
        self.tris = []
        for i, j, k, m in model.triangles:
            a, b, c = world[i], world[j], world[k]
            self.tris.append((a, sub(b, a), sub(c, a), m))
        self.lo = tuple(min(p[c] for p in world) for c in range(3))
        self.hi = tuple(max(p[c] for p in world) for c in range(3))
        self.emission_override = emission_override or {}
        self.background = max(self.hi[c] - self.lo[c] for c in range(3)) > 100
        self.buckets = None
        if len(self.tris) > 300:
            self.buckets = {}
            for n, (a, e1, e2, _) in enumerate(self.tris):
                xs, zs = (a[0], a[0] + e1[0], a[0] + e2[0]), (a[2], a[2] + e1[2], a[2] + e2[2])
                for bx in range(math.floor(min(xs)) - 1, math.floor(max(xs)) + 2):
                    for bz in range(math.floor(min(zs)) - 1, math.floor(max(zs)) + 2):
                        self.buckets.setdefault((bx, bz), []).append(n)

    def slab(self, o, d):
        t0, t1 = 0.0, 1e9
        for c in range(3):
            if abs(d[c]) < 1e-12:
                if o[c] < self.lo[c] or o[c] > self.hi[c]:
                    return None
                continue
            a, b = (self.lo[c] - o[c]) / d[c], (self.hi[c] - o[c]) / d[c]
            t0, t1 = max(t0, min(a, b)), min(t1, max(a, b))
        return (t0, t1) if t0 <= t1 else None

    def intersect(self, o, d):
        span = self.slab(o, d)
        if span is None:
            return None
        best = None
        if self.buckets is None:
            for n, (a, e1, e2, _) in enumerate(self.tris):
                t = hit_triangle(o, d, a, e1, e2)
                if t is not None and (best is None or t < best[0]):
                    best = (t, n)
            return best
        seen, t, step = set(), span[0], 0.25 / max(math.hypot(d[0], d[2]), 1e-6)
        step = min(step, 0.25)
        while t <= span[1] + step:
            key = (math.floor(o[0] + d[0] * t), math.floor(o[2] + d[2] * t))
            for n in self.buckets.get(key, ()):
                if n in seen:
                    continue
                seen.add(n)
                a, e1, e2, _ = self.tris[n]
                h = hit_triangle(o, d, a, e1, e2)
                if h is not None and (best is None or h < best[0]):
                    best = (h, n)
            if best is not None and best[0] <= t - step:
                break
            t += step
        return best


# ---------------------------------------------------------------- the scene


class Preview:
    def __init__(self, root, scene_name=None):
        basic = os.path.join(root, "basic_data")
        self.models_db = {r.get("model_id", r.get("id", "")): r for r in read_records(os.path.join(basic, "model_db.txt"))}
        config = read_records(os.path.join(basic, "config_db.txt"))[0]
        self.width, self.height = (int(v) for v in floats(config.get("screen_size", "640,480"), 2))
        start_scene, start_pos, start_angle = read_start_point(os.path.join(basic, "start_point.txt"))
        player_model = read_records(os.path.join(basic, "player_init_info.txt"))[0]["model_id"]
        self.root, self.cache, self.objects, self.lights = root, {}, [], []
        scene = scene_name or start_scene
        for r in read_records(os.path.join(root, "scene", scene)):
            if r.get("entire_scene") == "true":
                continue
            self.add(r.get("unique_id", ""), r["model_id"], floats(r.get("pos", "0,0,0"), 3),
                     quat_matrix(*floats(r.get("angle", "0,0,0,1"), 4)), floats(r.get("scale", "1,1,1"), 3), r)
        # The player: SetAngleY turns about Y by minus the angle; then it falls onto the ground.
        turn = rot_y(-math.radians(start_angle))
        self.front = tuple(turn[2])
        x, y, z = start_pos
        below = self.trace((x, y + 0.5, z), (0, -1, 0), skip_characters=True)
        self.player_pos = (x, y if below is None else y + 0.5 - below[0], z)
        self.add("(player)", player_model, self.player_pos, turn, (1, 1, 1), {})
        # The camera at its start (phi 30).
        at = floats(config.get("tps_camera_at_pos", "0,1.8,0"), 3)
        radius = float(config.get("tps_camera_radius", "3"))
        self.look_at = apply(at, turn, self.player_pos)
        theta = math.atan2(-self.front[2], -self.front[0])
        phi = math.radians(30)
        self.eye = (self.look_at[0] + radius * math.cos(phi) * math.cos(theta), self.look_at[1] + radius * math.sin(phi),
                    self.look_at[2] + radius * math.cos(phi) * math.sin(theta))
        self.aim(self.eye, self.look_at)

    def aim(self, eye, look_at):
        """A left-handed look-at camera with up (0, 1, 0), as the game builds its view."""
        self.eye, self.look_at = tuple(eye), tuple(look_at)
        zaxis = norm(sub(self.look_at, self.eye))
        xaxis = norm(cross((0, 1, 0), zaxis))
        self.axes = (xaxis, cross(zaxis, xaxis), zaxis)

    def model(self, model_id):
        if model_id not in self.cache:
            path = self.models_db[model_id]["path"].replace("\\", "/")
            self.cache[model_id] = Model(os.path.join(self.root, "model", path))
        return self.cache[model_id]

    def add(self, label, model_id, pos, rotation, scale, record):
        entry = self.models_db.get(model_id)
        if entry is None:
            print("no model %s in the model table (%s)" % (model_id, label), file=sys.stderr)
            return
        kind = entry.get("regist_class_id", "static")
        model = self.model(model_id)
        m = [[rotation[r][c] * scale[r] for c in range(3)] for r in range(3)]
        if kind in ("npc", "player"):
            s = float(entry.get("height", "1.7")) / model.height
            m = [[rotation[r][c] * s for c in range(3)] for r in range(3)]
            m = mul3(rot_y(-math.radians(int(entry.get("default_angle_y", "0")))), m)
        override = {}
        if kind == "light":
            enabled = record.get("enable_light", "true") == "true"
            colour = floats(record.get("light_color", "1,1,1,1"), 4)
            power = float(record.get("light_power", "1"))
            name = entry.get("emission_material_name", "")
            if name in model.material_names:
                override[model.material_names.index(name)] = [c * power for c in colour[:3]] if enabled else [0, 0, 0]
            if enabled and len(self.lights) < 4:
                source = apply(floats(entry.get("light_source", "0,0,0"), 3), m, pos)
                self.lights.append((source, [c * power for c in colour[:3]], float(record.get("attn_dist", "10"))))
        self.objects.append(Placed(label or model_id, kind, model, m, tuple(pos), override))

    def trace(self, o, d, skip_characters=False):
        best = None
        for obj in self.objects:
            if obj.background or (skip_characters and obj.kind in ("npc", "player")):
                continue
            h = obj.intersect(o, d)
            if h is not None and (best is None or h[0] < best[0]):
                best = (h[0], obj, h[1])
        if best is None:
            for obj in self.objects:
                if obj.background:
                    h = obj.intersect(o, d)
                    if h is not None:
                        return (h[0], obj, h[1])
        return best

    def ray(self, px, py):
        tan = math.tan(math.radians(22.5))
        nx = (2 * (px + 0.5) / self.width - 1) * tan * self.width / self.height
        ny = (1 - 2 * (py + 0.5) / self.height) * tan
        x, y, z = self.axes
        return norm(tuple(nx * x[c] + ny * y[c] + z[c] for c in range(3)))

    def shade(self, px, py):
        d = self.ray(px, py)
        h = self.trace(self.eye, d)
        if h is None:
            return None, (0, 0, 0)
        t, obj, n = h
        a, e1, e2, m = obj.tris[n]
        normal = norm(cross(e1, e2))
        if dot(normal, d) > 0:
            normal = tuple(-c for c in normal)
        point = tuple(self.eye[c] + d[c] * t for c in range(3))
        diffuse, emission = obj.model.materials[m]
        emission = obj.emission_override.get(m, emission)
        light = 0.3 + 0.6 * max(dot(normal, norm((0.4, 1.0, -0.6))), 0.0)
        lights = [0.0, 0.0, 0.0]
        for source, colour, dist in self.lights:
            to = sub(source, point)
            atten = min(max(1 - dot(to, to) / (dist * dist), 0.0), 1.0)
            lam = max(dot(normal, norm(to)), 0.0)
            for c in range(3):
                lights[c] += colour[c] * atten * lam
        rgb = tuple(int(round(255 * min(max(diffuse[c] * (light + lights[c]) + emission[c], 0.0), 1.0))) for c in range(3))
        name = obj.model.material_names[m] if m < len(obj.model.material_names) else str(m)
        return (obj.label, name, point), rgb


def write_png(path, width, height, pixels):
    rows = b"".join(b"\0" + bytes(c for p in pixels[y] for c in p) for y in range(height))
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(here, "..", "demo"))
    parser.add_argument("--scene")
    parser.add_argument("--out")
    parser.add_argument("--scale", type=int, default=4)
    parser.add_argument("--probe", action="append", default=[])
    parser.add_argument("--eye")
    parser.add_argument("--look-at")
    args = parser.parse_args()
    view = Preview(args.root, args.scene)
    if args.eye or args.look_at:
        view.aim(floats(args.eye, 3) if args.eye else view.eye, floats(args.look_at, 3) if args.look_at else view.look_at)
    print("player %s front %s" % (tuple(round(v, 3) for v in view.player_pos), tuple(round(v, 3) for v in view.front)))
    print("eye %s look-at %s" % (tuple(round(v, 3) for v in view.eye), tuple(round(v, 3) for v in view.look_at)))
    for probe in args.probe:
        x, y = (int(v) for v in probe.split(","))
        what, rgb = view.shade(x, y)
        if what is None:
            print("%d,%d: nothing (black)" % (x, y))
        else:
            print("%d,%d: %s / %s at %s -> rgb %s" % (x, y, what[0], what[1], tuple(round(v, 2) for v in what[2]), rgb))
    if args.out:
        s = args.scale
        w, h = view.width // s, view.height // s
        pixels = [[view.shade(x * s + s // 2, y * s + s // 2)[1] for x in range(w)] for y in range(h)]
        write_png(args.out, w, h, pixels)
        print("wrote", args.out)


if __name__ == "__main__":
    main()
