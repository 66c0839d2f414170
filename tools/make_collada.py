#!/usr/bin/env python3
"""Writes COLLADA documents in the layout of Blender 3.4's exporter, as the model loader reads it.

  make_collada.py demo DATA_ROOT     the demo game's models, frame tables and texture
                                     (python3 tools/make_collada.py demo demo)
  make_collada.py bench OUT_DIR      the load benchmark's files (static and skinned, 1 to 50 MB)

Blender axes (Z up, the character facing -Y); the loader swaps Y and Z. Triangles are written
counter-clockwise seen from outside with outward normals, as Blender writes them. The image
library stands before the effect library (the order the loader needs). Matrices are written
row by row in the column-vector form (translation in the fourth column). Every animated bone
gets one key per timeline frame at frame / 24 seconds.
"""

import math
import os
import struct
import sys
import zlib

# ------------------------------------------------------------------------------------------
# Small matrix helpers (4x4, column-vector convention, row-major lists)


def mat_identity():
    return [[1.0 if r == c else 0.0 for c in range(4)] for r in range(4)]


def mat_mul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(4)) for c in range(4)] for r in range(4)]


def mat_translate(x, y, z):
    m = mat_identity()
    m[0][3], m[1][3], m[2][3] = x, y, z
    return m


def mat_rot(axis, degrees):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    m = mat_identity()
    i, j = {"x": (1, 2), "y": (2, 0), "z": (0, 1)}[axis]
    m[i][i], m[i][j], m[j][i], m[j][j] = c, -s, s, c
    return m


def fmt(v):
    s = "%.6g" % v
    return "0" if s in ("-0", "0") else s


def mat_text(m):
    return " ".join(fmt(m[r][c]) for r in range(4) for c in range(4))


# ------------------------------------------------------------------------------------------
# Meshes


class Mesh:
    """Positions, normals, texture coordinates and per-material triangles of (p, n, uv) corners."""

    def __init__(self):
        self.positions = []
        self.normals = []
        self.uvs = []
        self.triangles = {}  # material index -> list of corner triples
        self.weights = []  # per position: list of (joint index, weight)

    def pos(self, p, influences=()):
        self.positions.append(p)
        self.weights.append(list(influences))
        return len(self.positions) - 1

    def normal(self, n):
        self.normals.append(n)
        return len(self.normals) - 1

    def uv(self, t):
        self.uvs.append(t)
        return len(self.uvs) - 1

    def tri(self, material, corners, outward):
        """corners: three (position index, uv) pairs; flipped if needed to face outward."""
        a, b, c = (self.positions[i] for i, _ in corners)
        u = [b[k] - a[k] for k in range(3)]
        v = [c[k] - a[k] for k in range(3)]
        cross = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        if sum(cross[k] * outward[k] for k in range(3)) < 0:
            corners = [corners[0], corners[2], corners[1]]
        length = math.sqrt(sum(x * x for x in cross)) or 1.0
        n = self.normal(tuple((1 if sum(cross[k] * outward[k] for k in range(3)) >= 0 else -1) * x / length for x in cross))
        self.triangles.setdefault(material, []).append([(p, n, self.uv(t)) for p, t in corners])

    def box(self, material, lo, hi, influences=(), uv_scale=1.0):
        """An axis-aligned box in Blender axes; every face two triangles."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        idx = {}
        for i, x in enumerate((x0, x1)):
            for j, y in enumerate((y0, y1)):
                for k, z in enumerate((z0, z1)):
                    idx[(i, j, k)] = self.pos((x, y, z), influences)
        faces = [
            ((0, 0, 0), (0, 1, 0), (0, 1, 1), (0, 0, 1), (-1, 0, 0)),
            ((1, 0, 0), (1, 0, 1), (1, 1, 1), (1, 1, 0), (1, 0, 0)),
            ((0, 0, 0), (0, 0, 1), (1, 0, 1), (1, 0, 0), (0, -1, 0)),
            ((0, 1, 0), (1, 1, 0), (1, 1, 1), (0, 1, 1), (0, 1, 0)),
            ((0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, -1)),
            ((0, 0, 1), (0, 1, 1), (1, 1, 1), (1, 0, 1), (0, 0, 1)),
        ]
        s = uv_scale
        for a, b, c, d, n in faces:
            q = [(idx[a], (0, 0)), (idx[b], (s, 0)), (idx[c], (s, s)), (idx[d], (0, s))]
            self.tri(material, [q[0], q[1], q[2]], n)
            self.tri(material, [q[0], q[2], q[3]], n)

    def cylinder(self, material, centre, radius, z0, z1, sides=12, influences=()):
        cx, cy = centre
        ring0 = [self.pos((cx + radius * math.cos(2 * math.pi * i / sides), cy + radius * math.sin(2 * math.pi * i / sides), z0), influences) for i in range(sides)]
        ring1 = [self.pos((cx + radius * math.cos(2 * math.pi * i / sides), cy + radius * math.sin(2 * math.pi * i / sides), z1), influences) for i in range(sides)]
        bottom = self.pos((cx, cy, z0), influences)
        top = self.pos((cx, cy, z1), influences)
        for i in range(sides):
            j = (i + 1) % sides
            a = 2 * math.pi * (i + 0.5) / sides
            out = (math.cos(a), math.sin(a), 0)
            u0, u1 = i / sides, (i + 1) / sides
            self.tri(material, [(ring0[i], (u0, 0)), (ring0[j], (u1, 0)), (ring1[j], (u1, 1))], out)
            self.tri(material, [(ring0[i], (u0, 0)), (ring1[j], (u1, 1)), (ring1[i], (u0, 1))], out)
            self.tri(material, [(bottom, (0.5, 0.5)), (ring0[j], (u1, 0)), (ring0[i], (u0, 0))], (0, 0, -1))
            self.tri(material, [(top, (0.5, 0.5)), (ring1[i], (u0, 1)), (ring1[j], (u1, 1))], (0, 0, 1))

    def grid(self, material, size, cells, height, influence=None):
        """A square grid over [-size/2, size/2]^2 at z = height(x, y), facing up."""
        idx = {}
        for i in range(cells + 1):
            for j in range(cells + 1):
                x = -size / 2 + size * i / cells
                y = -size / 2 + size * j / cells
                idx[(i, j)] = self.pos((x, y, height(x, y)), influence(x, y) if influence else ())
        for i in range(cells):
            for j in range(cells):
                a, b, c, d = idx[(i, j)], idx[(i + 1, j)], idx[(i + 1, j + 1)], idx[(i, j + 1)]
                t = lambda p, q: (p / cells, q / cells)
                self.tri(material, [(a, t(i, j)), (b, t(i + 1, j)), (c, t(i + 1, j + 1))], (0, 0, 1))
                self.tri(material, [(a, t(i, j)), (c, t(i + 1, j + 1)), (d, t(i, j + 1))], (0, 0, 1))


# ------------------------------------------------------------------------------------------
# Documents


class Material:
    def __init__(self, name, diffuse=(0.8, 0.8, 0.8, 1.0), texture=None, emission=(0, 0, 0, 1)):
        self.name, self.diffuse, self.texture, self.emission = name, diffuse, texture, emission


class Bone:
    def __init__(self, name, parent, head):
        self.name, self.parent, self.head = name, parent, head


def floats(values):
    return " ".join(fmt(v) for v in values)


def write_document(path, name, mesh, materials, bones=None, joints=None, keys=None, frames=0):
    """bones: list of Bone (pre-order); joints: names of the skin's joints (indices of mesh
    weights); keys: function (bone, frame) -> local matrix (column-vector form)."""
    out = []
    w = out.append
    w('<?xml version="1.0" encoding="utf-8"?>\n')
    w('<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n')
    w("  <asset>\n    <contributor>\n      <author>Mahoroba tools</author>\n      <authoring_tool>make_collada.py</authoring_tool>\n")
    w("    </contributor>\n    <unit name=\"meter\" meter=\"1\"/>\n    <up_axis>Z_UP</up_axis>\n  </asset>\n")
    textured = [m for m in materials if m.texture]
    if textured:
        w("  <library_images>\n")
        for m in textured:
            image_id = m.texture.replace(".", "_")
            w('    <image id="%s" name="%s">\n      <init_from>%s</init_from>\n    </image>\n' % (image_id, image_id, m.texture))
        w("  </library_images>\n")
    w("  <library_effects>\n")
    for m in materials:
        w('    <effect id="%s-effect">\n      <profile_COMMON>\n' % m.name)
        if m.texture:
            image_id = m.texture.replace(".", "_")
            w('        <newparam sid="%s-surface">\n          <surface type="2D">\n            <init_from>%s</init_from>\n          </surface>\n        </newparam>\n' % (image_id, image_id))
            w('        <newparam sid="%s-sampler">\n          <sampler2D>\n            <source>%s-surface</source>\n          </sampler2D>\n        </newparam>\n' % (image_id, image_id))
        w('        <technique sid="common">\n          <lambert>\n')
        w('            <emission>\n              <color sid="emission">%s</color>\n            </emission>\n' % floats(m.emission))
        if m.texture:
            w('            <diffuse>\n              <texture texture="%s-sampler" texcoord="UVMap"/>\n            </diffuse>\n' % m.texture.replace(".", "_"))
        else:
            w('            <diffuse>\n              <color sid="diffuse">%s</color>\n            </diffuse>\n' % floats(m.diffuse))
        w('            <index_of_refraction>\n              <float sid="ior">1.45</float>\n            </index_of_refraction>\n')
        w("          </lambert>\n        </technique>\n      </profile_COMMON>\n    </effect>\n")
    w("  </library_effects>\n  <library_materials>\n")
    for m in materials:
        w('    <material id="%s-material" name="%s">\n      <instance_effect url="#%s-effect"/>\n    </material>\n' % (m.name, m.name, m.name))
    w("  </library_materials>\n  <library_geometries>\n")
    g = name + "-mesh"
    w('    <geometry id="%s" name="%s">\n      <mesh>\n' % (g, name))
    for kind, values, stride, params in (
        ("positions", [c for p in mesh.positions for c in p], 3, "XYZ"),
        ("normals", [c for n in mesh.normals for c in n], 3, "XYZ"),
        ("map", [c for t in mesh.uvs for c in t], 2, "ST"),
    ):
        w('        <source id="%s-%s">\n' % (g, kind))
        w('          <float_array id="%s-%s-array" count="%d">%s</float_array>\n' % (g, kind, len(values), floats(values)))
        w('          <technique_common>\n            <accessor source="#%s-%s-array" count="%d" stride="%d">\n' % (g, kind, len(values) // stride, stride))
        for p in params:
            w('              <param name="%s" type="float"/>\n' % p)
        w("            </accessor>\n          </technique_common>\n        </source>\n")
    w('        <vertices id="%s-vertices">\n          <input semantic="POSITION" source="#%s-positions"/>\n        </vertices>\n' % (g, g))
    for k, m in enumerate(materials):
        tris = mesh.triangles.get(k, [])
        w('        <triangles material="%s-material" count="%d">\n' % (m.name, len(tris)))
        w('          <input semantic="VERTEX" source="#%s-vertices" offset="0"/>\n' % g)
        w('          <input semantic="NORMAL" source="#%s-normals" offset="1"/>\n' % g)
        w('          <input semantic="TEXCOORD" source="#%s-map" offset="2" set="0"/>\n' % g)
        w("          <p>%s</p>\n        </triangles>\n" % " ".join("%d %d %d" % c for t in tris for c in t))
    w("      </mesh>\n    </geometry>\n  </library_geometries>\n")

    if bones:
        rest = {}
        for b in bones:
            rest[b.name] = mat_translate(*b.head)
        w('  <library_controllers>\n    <controller id="Armature_%s-skin" name="Armature">\n      <skin source="#%s">\n' % (name, g))
        w("        <bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>\n")
        w('        <source id="Armature_%s-skin-joints">\n          <Name_array id="Armature_%s-skin-joints-array" count="%d">%s</Name_array>\n        </source>\n' % (name, name, len(joints), " ".join(joints)))
        inverse = []
        head = {b.name: b.head for b in bones}
        for j in joints:
            inverse.append(mat_text(mat_translate(-head[j][0], -head[j][1], -head[j][2])))
        w('        <source id="Armature_%s-skin-bind_poses">\n          <float_array id="Armature_%s-skin-bind_poses-array" count="%d">%s</float_array>\n        </source>\n' % (name, name, 16 * len(joints), " ".join(inverse)))
        weights, vcount, pairs = [], [], []
        for influences in mesh.weights:
            vcount.append(len(influences))
            for joint, weight in influences:
                pairs += [joint, len(weights)]
                weights.append(weight)
        w('        <source id="Armature_%s-skin-weights">\n          <float_array id="Armature_%s-skin-weights-array" count="%d">%s</float_array>\n        </source>\n' % (name, name, len(weights), floats(weights)))
        w('        <joints>\n          <input semantic="JOINT" source="#Armature_%s-skin-joints"/>\n        </joints>\n' % name)
        w('        <vertex_weights count="%d">\n' % len(mesh.weights))
        w('          <input semantic="JOINT" source="#Armature_%s-skin-joints" offset="0"/>\n' % name)
        w('          <input semantic="WEIGHT" source="#Armature_%s-skin-weights" offset="1"/>\n' % name)
        w("          <vcount>%s</vcount>\n          <v>%s</v>\n" % (" ".join(map(str, vcount)), " ".join(map(str, pairs))))
        w("        </vertex_weights>\n      </skin>\n    </controller>\n  </library_controllers>\n")

        w('  <library_animations>\n    <animation id="action_container-Armature" name="Armature">\n')
        times = floats([f / 24.0 for f in range(1, frames + 1)])
        for b in bones:
            a = "Armature_Motions_%s_pose_matrix" % b.name
            w('      <animation id="%s" name="Armature">\n' % a)
            w('        <source id="%s-input">\n          <float_array id="%s-input-array" count="%d">%s</float_array>\n        </source>\n' % (a, a, frames, times))
            mats = " ".join(mat_text(keys(b, f)) for f in range(1, frames + 1))
            w('        <source id="%s-output">\n          <float_array id="%s-output-array" count="%d">%s</float_array>\n        </source>\n' % (a, a, 16 * frames, mats))
            w('        <source id="%s-interpolation">\n          <Name_array id="%s-interpolation-array" count="%d">%s</Name_array>\n        </source>\n' % (a, a, frames, " ".join(["LINEAR"] * frames)))
            w('        <channel source="#%s-sampler" target="Armature_%s/transform"/>\n      </animation>\n' % (a, b.name))
        w("    </animation>\n  </library_animations>\n")

    w('  <library_visual_scenes>\n    <visual_scene id="Scene" name="Scene">\n')
    if bones:
        w('      <node id="Armature" name="Armature" type="NODE">\n        <matrix sid="transform">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>\n')
        children = {}
        for b in bones:
            children.setdefault(b.parent, []).append(b)
        head = {b.name: b.head for b in bones}

        def node(b, depth):
            pad = "  " * depth
            parent = head[b.parent] if b.parent else (0, 0, 0)
            local = mat_translate(*(b.head[k] - parent[k] for k in range(3)))
            w('%s<node id="Armature_%s" name="%s" sid="%s" type="JOINT">\n' % (pad, b.name, b.name, b.name))
            w('%s  <matrix sid="transform">%s</matrix>\n' % (pad, mat_text(local)))
            for c in children.get(b.name, []):
                node(c, depth + 1)
            w("%s</node>\n" % pad)

        for b in children.get(None, []):
            node(b, 4)
        w("      </node>\n")
    w('      <node id="%s" name="%s" type="NODE">\n        <matrix sid="transform">1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>\n' % (name, name))
    w('        <instance_geometry url="#%s" name="%s"/>\n      </node>\n' % (g, name))
    w('    </visual_scene>\n  </library_visual_scenes>\n  <scene>\n    <instance_visual_scene url="#Scene"/>\n  </scene>\n</COLLADA>\n')
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n") as f:
        f.write("".join(out))


# ------------------------------------------------------------------------------------------
# The demo game's characters

MOTIONS = [  # name, first frame, last frame, speed, loop
    ("idle", 1, 20, 0.3, True),
    ("walk", 21, 40, 0.5, True),
    ("walk_sideways", 41, 60, 0.5, True),
    ("run", 61, 80, 0.7, True),
    ("jump", 81, 100, 0.5, False),
    ("freefall", 101, 120, 0.5, True),
    ("attack", 121, 140, 0.6, False),
    ("damage", 141, 160, 0.6, False),
    ("dead", 161, 180, 0.5, False),
]
FRAMES = 180


def skeleton(scale):
    s = scale
    return [
        Bone("Hips", None, (0, 0, 0.95 * s)),
        Bone("Spine", "Hips", (0, 0, 1.1 * s)),
        Bone("Head", "Spine", (0, 0, 1.5 * s)),
        Bone("UpperArm_L", "Spine", (0.22 * s, 0, 1.42 * s)),
        Bone("LowerArm_L", "UpperArm_L", (0.26 * s, 0, 1.14 * s)),
        Bone("Weapon_L", "LowerArm_L", (0.29 * s, 0, 0.84 * s)),
        Bone("UpperArm_R", "Spine", (-0.22 * s, 0, 1.42 * s)),
        Bone("LowerArm_R", "UpperArm_R", (-0.26 * s, 0, 1.14 * s)),
        Bone("Weapon_R", "LowerArm_R", (-0.29 * s, 0, 0.84 * s)),
        Bone("UpperLeg_L", "Hips", (0.1 * s, 0, 0.92 * s)),
        Bone("LowerLeg_L", "UpperLeg_L", (0.1 * s, 0, 0.5 * s)),
        Bone("UpperLeg_R", "Hips", (-0.1 * s, 0, 0.92 * s)),
        Bone("LowerLeg_R", "UpperLeg_R", (-0.1 * s, 0, 0.5 * s)),
    ]


def motion_at(frame):
    for name, first, last, _, _ in MOTIONS:
        if first <= frame <= last:
            return name, (frame - first) / float(last - first)
    return "idle", 0.0


def pose(bone, frame):
    """Rotation of a bone (axis, degrees) and a hip offset at a timeline frame."""
    name, t = motion_at(frame)
    wave = math.sin(2 * math.pi * t)
    n = bone.name
    rot = []
    lift = (0.0, 0.0, 0.0)
    side = 1 if n.endswith("_L") else -1
    if name == "idle":
        if n == "Spine":
            rot = [("x", 2 * wave)]
        if n.startswith("UpperArm"):
            rot = [("y", side * (4 + 2 * wave))]
    elif name in ("walk", "run"):
        amp = 25 if name == "walk" else 45
        if n.startswith("UpperLeg"):
            rot = [("x", side * amp * wave)]
        if n.startswith("LowerLeg"):
            rot = [("x", -abs(amp * 0.6 * wave))]
        if n.startswith("UpperArm"):
            rot = [("x", -side * amp * 0.8 * wave)]
        if n == "Hips":
            lift = (0, 0, 0.03 * abs(wave))
    elif name == "walk_sideways":
        if n.startswith("UpperLeg"):
            rot = [("y", 15 * wave)]
        if n.startswith("UpperArm"):
            rot = [("y", side * 10)]
    elif name == "jump":
        crouch = math.sin(math.pi * t)
        if n.startswith("UpperLeg"):
            rot = [("x", -30 * crouch)]
        if n.startswith("LowerLeg"):
            rot = [("x", 45 * crouch)]
        if n.startswith("UpperArm"):
            rot = [("y", side * 120 * t)]
    elif name == "freefall":
        if n.startswith("UpperArm"):
            rot = [("y", side * (110 + 8 * wave))]
        if n.startswith("UpperLeg"):
            rot = [("y", side * 10)]
    elif name == "attack":
        if n == "UpperArm_R":
            rot = [("x", -150 + 180 * t)]
        if n == "Spine":
            rot = [("z", -20 + 40 * t)]
    elif name == "damage":
        if n == "Spine":
            rot = [("x", -25 * math.sin(math.pi * t))]
        if n == "Head":
            rot = [("x", -15 * math.sin(math.pi * t))]
    elif name == "dead":
        if n == "Hips":
            rot = [("x", -85 * t)]
            lift = (0, 0, -0.75 * t)
        if n.startswith("UpperArm"):
            rot = [("y", side * 60 * t)]
    # Every bone moves a little somewhere, so none of its curves is flat.
    if not rot:
        rot = [("z", 0.5 * math.sin(2 * math.pi * frame / FRAMES))]
    return rot, lift


def character_keys(bones):
    head = {b.name: b.head for b in bones}

    def keys(bone, frame):
        parent = head[bone.parent] if bone.parent else (0, 0, 0)
        rot, lift = pose(bone, frame)
        m = mat_translate(*(bone.head[k] - parent[k] + lift[k] for k in range(3)))
        for axis, degrees in rot:
            m = mat_mul(m, mat_rot(axis, degrees))
        return m

    return keys


def character(path, name, scale, skin, cloth, extras=(), extra_materials=()):
    """extras: more (material index, bone, low corner, high corner) boxes at scale 1, after the
    body's, for the materials after Skin and Cloth (extra_materials)."""
    bones = skeleton(scale)
    joints = ["Hips", "Spine", "Head", "UpperArm_L", "LowerArm_L", "UpperArm_R", "LowerArm_R", "UpperLeg_L", "LowerLeg_L", "UpperLeg_R", "LowerLeg_R"]
    j = {n: i for i, n in enumerate(joints)}
    s = scale
    mesh = Mesh()
    parts = [
        (1, "Hips", (-0.16, -0.1, 0.86), (0.16, 0.1, 1.08)),
        (1, "Spine", (-0.19, -0.11, 1.08), (0.19, 0.11, 1.46)),
        (0, "Head", (-0.11, -0.12, 1.49), (0.11, 0.12, 1.77)),
        (0, "UpperArm_L", (0.2, -0.05, 1.14), (0.3, 0.05, 1.43)),
        (0, "LowerArm_L", (0.23, -0.045, 0.82), (0.32, 0.045, 1.14)),
        (0, "UpperArm_R", (-0.3, -0.05, 1.14), (-0.2, 0.05, 1.43)),
        (0, "LowerArm_R", (-0.32, -0.045, 0.82), (-0.23, 0.045, 1.14)),
        (1, "UpperLeg_L", (0.03, -0.07, 0.5), (0.17, 0.07, 0.92)),
        (1, "LowerLeg_L", (0.04, -0.06, 0.0), (0.16, 0.08, 0.5)),
        (1, "UpperLeg_R", (-0.17, -0.07, 0.5), (-0.03, 0.07, 0.92)),
        (1, "LowerLeg_R", (-0.16, -0.06, 0.0), (-0.04, 0.08, 0.5)),
    ]
    for material, bone, lo, hi in parts:
        mesh.box(material, tuple(v * s for v in lo), tuple(v * s for v in hi), [(j[bone], 1.0)])
    # A nose on the front (-Y) so the facing shows.
    mesh.box(0, (-0.02 * s, -0.16 * s, 1.6 * s), (0.02 * s, -0.12 * s, 1.64 * s), [(j["Head"], 1.0)])
    for material, bone, lo, hi in extras:
        mesh.box(material, tuple(v * s for v in lo), tuple(v * s for v in hi), [(j[bone], 1.0)])
    write_document(path, name, mesh, [Material("Skin", skin), Material("Cloth", cloth)] + list(extra_materials), bones, joints,
                   character_keys(bones), FRAMES)


def goblin_king(path):
    """The field's boss: the goblin's body half as big again, darker, with a gold crown of four
    points on its head and a pair of horns."""
    crown = [(2, "Head", (-0.13, -0.14, 1.74), (0.13, 0.14, 1.8))]
    for x, y in ((-0.11, -0.12), (0.11, -0.12), (-0.11, 0.12), (0.11, 0.12)):
        crown.append((2, "Head", (x - 0.025, y - 0.025, 1.8), (x + 0.025, y + 0.025, 1.87)))
    horns = [(0, "Head", (sx * 0.17 - 0.03, -0.03, 1.62), (sx * 0.17 + 0.03, 0.03, 1.72)) for sx in (-1, 1)]
    character(path, "GoblinKing", 1.25, (0.28, 0.4, 0.2, 1), (0.25, 0.12, 0.1, 1), crown + horns,
              [Material("Crown", (0.9, 0.72, 0.2, 1))])


def frame_info(path, attack_shape, speeds=None):
    """speeds: motion name to speed, for a character whose motions run faster or slower."""
    lines = []
    for name, first, last, speed, loop in MOTIONS:
        speed = (speeds or {}).get(name, speed)
        lines += ["begin", "motion_id=" + name, "range=%d,%d" % (first, last), "speed=%g" % speed, "loop=" + ("true" if loop else "false")]
        if name == "attack":
            lines += ["attack=132,%s" % attack_shape, "sound=126,swing"]
        if name in ("walk", "run"):
            lines += ["sound=%d,footstep" % (first + 5), "sound=%d,footstep" % (first + 15)]
        lines.append("end")
        if name == "attack":  # the same swing with a sword in the right hand
            lines += ["begin", "motion_id=attack", "right_hand=sword", "range=%d,%d" % (first, last), "speed=%g" % speed, "loop=false",
                      "attack=132,%s_sword" % attack_shape, "sound=126,swing", "end"]
    lines.append("eof")
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


# ------------------------------------------------------------------------------------------
# Scenery


def png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def sword(path):
    mesh = Mesh()
    mesh.box(0, (-0.02, -0.02, -0.13), (0.02, 0.02, 0.0))        # grip
    mesh.box(1, (-0.11, -0.03, 0.0), (0.11, 0.03, 0.04))          # guard
    mesh.box(0, (-0.035, -0.008, 0.04), (0.035, 0.008, 0.85))     # blade
    mesh.box(0, (-0.015, -0.006, 0.85), (0.015, 0.006, 0.895))    # tip
    write_document(path, "Sword", mesh, [Material("Steel", (0.75, 0.78, 0.82, 1)), Material("Guard", (0.55, 0.4, 0.1, 1))])


GROUND_SIZE, GROUND_CELLS = 40.0, 40
GROUND_HILLS = [(-5, -4, 1.5, 2.5), (4, 3, 2.5, 3), (6, -6, 0.8, 1.5), (-6, 6, 1, 2)]  # x, y, height, radius at half scale


def ground_height(x, y):
    """The ground's height at Blender (x, y), which the game sees as (x, z); the scene tools use
    it to stand things on the ground."""
    return sum(h * math.exp(-((x / 2 - cx) ** 2 + (y / 2 - cy) ** 2) / r ** 2) for cx, cy, h, r in GROUND_HILLS)


def ground(path):
    mesh = Mesh()
    mesh.grid(0, GROUND_SIZE, GROUND_CELLS, ground_height)
    write_document(path, "Ground", mesh, [Material("Grass", (0.3, 0.55, 0.2, 1))])


def house(path):
    mesh = Mesh()
    mesh.box(0, (-2, -1.5, 0), (2, 1.5, 2.5), uv_scale=2.0)
    mesh.box(0, (-0.4, -1.55, 0), (0.4, -1.5, 1.6))  # the door
    # The roof: two slopes and two gables.
    a, b, c, d = (mesh.pos(p) for p in ((-2.2, -1.7, 2.5), (2.2, -1.7, 2.5), (2.2, 0, 4), (-2.2, 0, 4)))
    e, f = (mesh.pos(p) for p in ((-2.2, 1.7, 2.5), (2.2, 1.7, 2.5)))
    mesh.tri(1, [(a, (0, 0)), (b, (1, 0)), (c, (1, 1))], (0, -1, 1))
    mesh.tri(1, [(a, (0, 0)), (c, (1, 1)), (d, (0, 1))], (0, -1, 1))
    mesh.tri(1, [(e, (0, 0)), (d, (0, 1)), (c, (1, 1))], (0, 1, 1))
    mesh.tri(1, [(e, (0, 0)), (c, (1, 1)), (f, (1, 0))], (0, 1, 1))
    mesh.tri(1, [(a, (0, 0)), (d, (0.5, 1)), (e, (1, 0))], (-1, 0, 0))
    mesh.tri(1, [(b, (0, 0)), (f, (1, 0)), (c, (0.5, 1))], (1, 0, 0))
    write_document(path, "House", mesh, [Material("Walls", texture="wall.png"), Material("Roof", (0.6, 0.1, 0.05, 1))])
    png(os.path.join(os.path.dirname(path), "wall.png"), 32, 32,
        lambda x, y: (200, 180, 140, 255) if (y % 8 != 0 and (x + (y // 8) * 4) % 16 != 0) else (120, 100, 80, 255))


def lamp(path):
    mesh = Mesh()
    mesh.cylinder(0, (0, 0), 0.06, 0.0, 2.2)
    mesh.box(0, (-0.2, -0.2, 2.2), (0.2, 0.2, 2.25))
    mesh.box(1, (-0.15, -0.15, 2.25), (0.15, 0.15, 2.55))
    mesh.box(0, (-0.2, -0.2, 2.55), (0.2, 0.2, 2.6))
    write_document(path, "Lamp", mesh, [Material("Iron", (0.2, 0.2, 0.22, 1)), Material("Light", (1.0, 0.9, 0.6, 1), emission=LAMP_GLASS_OFF)])


# The glass's own glow. A lit lamp draws it with its light's colour and power instead (the model
# table's emission material), so this is what a lamp that a script switched off shows.
LAMP_GLASS_OFF = (0.1, 0.08, 0.05, 1)


def cone(mesh, material, radius, z0, z1, sides=8):
    """A closed cone around the Z axis from a ring at z0 to a tip at z1."""
    ring = [mesh.pos((radius * math.cos(2 * math.pi * i / sides), radius * math.sin(2 * math.pi * i / sides), z0)) for i in range(sides)]
    tip, bottom = mesh.pos((0, 0, z1)), mesh.pos((0, 0, z0))
    slope = radius / (z1 - z0)
    for i in range(sides):
        j = (i + 1) % sides
        a = 2 * math.pi * (i + 0.5) / sides
        mesh.tri(material, [(ring[i], (i / sides, 0)), (ring[j], ((i + 1) / sides, 0)), (tip, ((i + 0.5) / sides, 1))],
                 (math.cos(a), math.sin(a), slope))
        mesh.tri(material, [(bottom, (0.5, 0.5)), (ring[j], (0, 0)), (ring[i], (1, 0))], (0, 0, -1))


def tree(path):
    """A fir of the field: a trunk under three stacked cones, about 3.4 units tall."""
    mesh = Mesh()
    mesh.cylinder(0, (0, 0), 0.16, 0.0, 1.0, sides=8)
    cone(mesh, 1, 1.1, 0.8, 2.0)
    cone(mesh, 1, 0.85, 1.5, 2.7)
    cone(mesh, 1, 0.55, 2.2, 3.4)
    write_document(path, "Tree", mesh, [Material("Bark", (0.4, 0.26, 0.12, 1)), Material("Needles", (0.12, 0.38, 0.16, 1))])


def rock(path):
    """A grey boulder: an uneven ring of seven corners, a narrower ring above it and a flat top."""
    mesh = Mesh()
    radii = (0.62, 0.5, 0.58, 0.7, 0.48, 0.55, 0.66)
    n = len(radii)
    at = lambda i, scale, z: (scale * radii[i] * math.cos(2 * math.pi * i / n), scale * radii[i] * math.sin(2 * math.pi * i / n), z)
    rings = [[mesh.pos(at(i, scale, z)) for i in range(n)] for scale, z in ((1.0, -0.05), (0.85, 0.35), (0.45, 0.6))]
    bottom, top = mesh.pos((0, 0, -0.05)), mesh.pos((0, 0, 0.62))
    for r in range(2):
        lo, hi = rings[r], rings[r + 1]
        for i in range(n):
            j = (i + 1) % n
            a = 2 * math.pi * (i + 0.5) / n
            out = (math.cos(a), math.sin(a), 0.3 + 0.7 * r)
            mesh.tri(0, [(lo[i], (0, 0)), (lo[j], (1, 0)), (hi[j], (1, 1))], out)
            mesh.tri(0, [(lo[i], (0, 0)), (hi[j], (1, 1)), (hi[i], (0, 1))], out)
    for i in range(n):
        j = (i + 1) % n
        mesh.tri(0, [(top, (0.5, 0.5)), (rings[2][i], (0, 0)), (rings[2][j], (1, 0))], (0, 0, 1))
        mesh.tri(0, [(bottom, (0.5, 0.5)), (rings[0][j], (0, 0)), (rings[0][i], (1, 0))], (0, 0, -1))
    write_document(path, "Rock", mesh, [Material("Stone", (0.52, 0.5, 0.47, 1))])


def sky(path, radius=150.0, bands=12, slices=24):
    """A whole sphere seen from inside, so the sky shows above the horizon and past the ground's edge.

    The frame is cleared black; this backdrop gives a scene its sky colour. The diffuse colour is
    black, so no light changes it: every pixel shows exactly the emission colour."""
    mesh = Mesh()
    ring = lambda b, s: (radius * math.cos(math.pi * (b / bands - 0.5)) * math.cos(2 * math.pi * s / slices),
                         radius * math.cos(math.pi * (b / bands - 0.5)) * math.sin(2 * math.pi * s / slices),
                         radius * math.sin(math.pi * (b / bands - 0.5)))
    idx = {(b, s): mesh.pos(ring(b, s)) for b in range(bands + 1) for s in range(slices)}
    for b in range(bands):
        for s in range(slices):
            t = (s + 1) % slices
            corners = [idx[(b, s)], idx[(b, t)], idx[(b + 1, t)], idx[(b + 1, s)]]
            centre = [sum(mesh.positions[i][k] for i in corners) / 4 for k in range(3)]
            inward = tuple(-c for c in centre)
            a, b1, c, d = ((i, (0.0, 0.0)) for i in corners)
            if b > 0:  # the pole rings collapse to a point: one triangle per cell there
                mesh.tri(0, [a, b1, c], inward)
            if b < bands - 1:
                mesh.tri(0, [a, c, d], inward)
    write_document(path, "Sky", mesh, [Material("Sky", (0, 0, 0, 1), emission=SKY_COLOUR)])


# The sky's colour (red, green, blue, alpha), the colour of every sky pixel on the screen.
SKY_COLOUR = (0.55, 0.78, 0.96, 1)


def demo(root):
    model = os.path.join(root, "model")
    character(os.path.join(model, "hero", "hero.dae"), "Hero", 1.0, (0.9, 0.72, 0.58, 1), (0.2, 0.35, 0.75, 1))
    frame_info(os.path.join(model, "hero", "frame_info.txt"), "hero_attack")
    character(os.path.join(model, "goblin", "goblin.dae"), "Goblin", 0.8, (0.45, 0.65, 0.3, 1), (0.45, 0.3, 0.15, 1))
    frame_info(os.path.join(model, "goblin", "frame_info.txt"), "goblin_attack")
    goblin_king(os.path.join(model, "goblin_king", "goblin_king.dae"))
    # The king's blow lands sooner than the others' and it shakes a blow off sooner: a hero who
    # walks right up to it is hit before his own blow lands.
    frame_info(os.path.join(model, "goblin_king", "frame_info.txt"), "goblin_king_attack", {"attack": 0.75, "damage": 0.9})
    # The village's people: the hero's body in other clothes (green for villagers, purple for traders).
    character(os.path.join(model, "villager", "villager.dae"), "Villager", 1.0, (0.9, 0.72, 0.58, 1), (0.35, 0.5, 0.25, 1))
    frame_info(os.path.join(model, "villager", "frame_info.txt"), "hero_attack")
    character(os.path.join(model, "merchant", "merchant.dae"), "Merchant", 1.0, (0.85, 0.68, 0.55, 1), (0.5, 0.25, 0.55, 1))
    frame_info(os.path.join(model, "merchant", "frame_info.txt"), "hero_attack")
    sword(os.path.join(model, "sword", "sword.dae"))
    ground(os.path.join(model, "ground", "ground.dae"))
    house(os.path.join(model, "house", "house.dae"))
    lamp(os.path.join(model, "lamp", "lamp.dae"))
    # The field's scenery.
    tree(os.path.join(model, "tree", "tree.dae"))
    rock(os.path.join(model, "rock", "rock.dae"))
    sky(os.path.join(model, "sky", "sky.dae"))
    # The village's priest, its signpost, the switch of the square's lamps, the hero's first sword.
    priest(os.path.join(model, "priest", "priest.dae"))
    frame_info(os.path.join(model, "priest", "frame_info.txt"), "hero_attack")
    signpost(os.path.join(model, "signpost", "signpost.dae"))
    lamp_switch(os.path.join(model, "lamp_switch", "lamp_switch_on.dae"), True)
    lamp_switch(os.path.join(model, "lamp_switch", "lamp_switch_off.dae"), False)
    wooden_sword(os.path.join(model, "wooden_sword", "wooden_sword.dae"))


def priest(path):
    """The village's priest: the villagers' body in a white robe that falls to the ankles, with a
    gold stole down the front (-Y) and a tall white mitre with a gold band."""
    extras = [
        (1, "Hips", (-0.21, -0.13, 0.12), (0.21, 0.13, 0.9)),       # the robe's skirt
        (2, "Spine", (-0.06, -0.125, 0.95), (0.06, -0.11, 1.45)),   # the stole
        (1, "Head", (-0.09, -0.1, 1.77), (0.09, 0.1, 2.0)),         # the mitre
        (2, "Head", (-0.115, -0.125, 1.74), (0.115, 0.125, 1.8)),   # its band
    ]
    character(path, "Priest", 1.0, (0.88, 0.72, 0.6, 1), (0.93, 0.93, 0.88, 1), extras,
              [Material("Trim", (0.85, 0.66, 0.18, 1))])


def arrow_board(mesh, material, z0, z1, direction, length, thickness=0.03):
    """A plank from the post along Blender +Y (direction 1) or -Y (-1), its far end pointed."""
    d = direction
    body = length - 0.12
    lo, hi = sorted((0.0, d * body))
    mesh.box(material, (-thickness, lo, z0), (thickness, hi, z1))
    # The point: a wedge from the plank's end to a tip halfway up.
    mid = (z0 + z1) / 2
    ends = {}
    for side, x in (("l", -thickness), ("r", thickness)):
        ends[side] = [mesh.pos((x, d * body, z0)), mesh.pos((x, d * body, z1)), mesh.pos((x, d * length, mid))]
    out_x = lambda x: (1 if x > 0 else -1, 0, 0)
    for side, x in (("l", -thickness), ("r", thickness)):
        a, b, c = ends[side]
        mesh.tri(material, [(a, (0, 0)), (b, (0, 1)), (c, (1, 0.5))], out_x(x))
    for k0, k1, n in ((0, 2, (0, d * (z1 - z0) / 2, -0.12)), (2, 1, (0, d * (z1 - z0) / 2, 0.12))):
        l0, l1, r0, r1 = ends["l"][k0], ends["l"][k1], ends["r"][k0], ends["r"][k1]
        mesh.tri(material, [(l0, (0, 0)), (r0, (1, 0)), (r1, (1, 1))], n)
        mesh.tri(material, [(l0, (0, 0)), (r1, (1, 1)), (l1, (0, 1))], n)


def signpost(path):
    """A wooden signpost by the path: a post with two pointed boards, the upper one along -Y (the
    scene turns it to point north, to the square), the lower one along +Y (south, to the field)."""
    mesh = Mesh()
    mesh.cylinder(0, (0, 0), 0.06, 0.0, 1.8, sides=8)
    mesh.box(0, (-0.07, -0.07, 1.8), (0.07, 0.07, 1.85))          # the post's cap
    arrow_board(mesh, 1, 1.42, 1.66, -1, 0.75)
    arrow_board(mesh, 2, 1.1, 1.34, 1, 0.75)
    write_document(path, "Signpost", mesh, [Material("Post", (0.4, 0.27, 0.14, 1)), Material("North", (0.86, 0.74, 0.52, 1)),
                                            Material("South", (0.72, 0.58, 0.38, 1))])


def lamp_switch(path, on):
    """The switch of the square's lamps: a wooden post with an iron box, its lever up and a glowing
    knob when the lamps are on, the lever out to the front (-Y) and the knob dark when they are off.
    The scripts swap the two models (change_model)."""
    mesh = Mesh()
    mesh.box(0, (-0.08, -0.08, 0.0), (0.08, 0.08, 1.0))            # the post
    mesh.box(1, (-0.16, -0.12, 1.0), (0.16, 0.12, 1.3))            # the switch box
    if on:
        mesh.box(1, (-0.025, -0.025, 1.3), (0.025, 0.025, 1.62))   # the lever up
    else:
        mesh.box(1, (-0.025, -0.45, 1.13), (0.025, -0.12, 1.18))   # the lever out
    mesh.box(2, (0.07, -0.05, 1.3), (0.13, 0.01, 1.36))            # the knob
    glow = (1.0, 0.8, 0.35, 1) if on else (0.05, 0.04, 0.03, 1)
    write_document(path, "LampSwitch", mesh, [Material("Wood", (0.42, 0.28, 0.15, 1)), Material("Iron", (0.22, 0.22, 0.25, 1)),
                                              Material("Knob", (0.9, 0.75, 0.4, 1), emission=glow)])


def wooden_sword(path):
    """The hero's first sword, a training sword of wood: as long as the iron one, brown and blunt."""
    mesh = Mesh()
    mesh.box(0, (-0.022, -0.022, -0.13), (0.022, 0.022, 0.0))     # grip
    mesh.box(0, (-0.08, -0.035, 0.0), (0.08, 0.035, 0.05))        # guard
    mesh.box(1, (-0.04, -0.015, 0.05), (0.04, 0.015, 0.86))       # blade
    write_document(path, "WoodenSword", mesh, [Material("Grip", (0.3, 0.18, 0.09, 1)), Material("Wood", (0.66, 0.46, 0.24, 1))])


# ------------------------------------------------------------------------------------------
# Benchmark files


def bench_static(path, megabytes):
    cells = int(math.sqrt(megabytes * 1e6 / 300))
    mesh = Mesh()
    mesh.grid(0, 100.0, cells, lambda x, y: 0.5 * math.sin(x * 0.37) * math.cos(y * 0.29))
    write_document(path, "Grid", mesh, [Material("Grid", (0.5, 0.5, 0.5, 1))])


def bench_skinned(path, megabytes, bone_count=30, frames=60):
    cells = int(math.sqrt(megabytes * 1e6 / 330))
    bones = [Bone("B%d" % i, None if i == 0 else "B%d" % (i - 1), (0, 0, i * 0.1)) for i in range(bone_count)]
    joints = [b.name for b in bones]

    def influence(x, y):
        k = int((x + 50) / 100 * (bone_count - 1) + 0.5) % (bone_count - 3)
        return [(k, 0.4), (k + 1, 0.3), (k + 2, 0.2), (k + 3, 0.1)]

    mesh = Mesh()
    mesh.grid(0, 100.0, cells, lambda x, y: 0.0, influence)

    def keys(bone, frame):
        i = int(bone.name[1:])
        return mat_mul(mat_translate(0, 0, 0 if i == 0 else 0.1), mat_rot("x", 3 * math.sin(frame * 0.1 + i)))

    write_document(path, "Skinned", mesh, [Material("Skin", (0.8, 0.6, 0.5, 1))], bones, joints, keys, frames)


def bench(out):
    for mb in (1, 10, 50):
        bench_static(os.path.join(out, "static_%dmb.dae" % mb), mb)
        bench_skinned(os.path.join(out, "skinned_%dmb.dae" % mb), mb)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("demo", "bench"):
        sys.exit(__doc__)
    (demo if sys.argv[1] == "demo" else bench)(sys.argv[2])
