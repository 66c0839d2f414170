#!/usr/bin/env python3
"""Writes the demo game's scene files (demo/scene/*.txt) and the scripts of the gates between
them (demo/script/village_gate.txt, field_gate.txt), Shift-JIS with CR LF line ends.

    python3 tools/make_demo_scenes.py [DEMO_DIR]

A scene is laid out here in the game's axes (Y up; the player of start_point.txt stands at the
origin facing -Z, so the screen's right is -X) and every object is stood on the ground: its height
is read from the same ground function that make_collada.py builds the ground model from, so moving
a house or changing the hills keeps everything on the grass. Houses sink to the lowest corner of
their footprint; characters start a little above the ground and settle onto it.

Turns are about Y, in degrees, and written as the rotation quaternion (0, sin(a/2), 0, cos(a/2)):
an object turned by a has its front axis along (sin a, 0, cos a). The house's door is on its -Z
side (so it faces (-sin a, 0, -cos a)); a character model with default_angle_y=180 faces its front.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_collada import GROUND_CELLS, GROUND_SIZE, ground_height  # noqa: E402

GROUND_Y = -0.2  # the ground model is lowered so that the start point (the origin) lies just above it
HOUSE_HALF = (2.0, 1.5)  # half the house's width (x) and depth (z) before turning
SINK = 0.05


def ground_at(x, z):
    """The height of the ground model's surface at (x, z): the grid's two triangles per cell
    (corners (i, j), (i+1, j), (i+1, j+1) and (i, j), (i+1, j+1), (i, j+1)), as the mesh has them."""
    step = GROUND_SIZE / GROUND_CELLS
    gx, gz = (x + GROUND_SIZE / 2) / step, (z + GROUND_SIZE / 2) / step
    i, j = min(max(int(math.floor(gx)), 0), GROUND_CELLS - 1), min(max(int(math.floor(gz)), 0), GROUND_CELLS - 1)
    fx, fz = gx - i, gz - j
    h = lambda a, b: ground_height(-GROUND_SIZE / 2 + a * step, -GROUND_SIZE / 2 + b * step)
    ha, hb, hc, hd = h(i, j), h(i + 1, j), h(i + 1, j + 1), h(i, j + 1)
    if fx >= fz:
        base = ha + fx * (hb - ha) + fz * (hc - hb)
    else:
        base = ha + fz * (hd - ha) + fx * (hc - hd)
    return base + GROUND_Y


def quaternion_y(degrees):
    a = math.radians(degrees) / 2
    return (0.0, math.sin(a), 0.0, math.cos(a))


def facing(x, z, tx, tz):
    """The turn that points an object's front from (x, z) at (tx, tz)."""
    return math.degrees(math.atan2(tx - x, tz - z))


def num(v):
    s = "%.6f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def vec(values):
    return ",".join(num(v) for v in values)


class Scene:
    def __init__(self):
        self.lines = []

    def record(self, **keys):
        self.lines.append("begin")
        for key, value in keys.items():
            self.lines.append("%s=%s" % (key, value))
        self.lines.append("end")

    def comment(self, text):
        # Lines that are no key (no '=') are ignored by the scene loader.
        self.lines.append("// " + text)

    def house(self, uid, x, z, door):
        """door: the world direction the door faces, "+x", "-x", "+z" or "-z"."""
        turn = {"-z": 0, "+x": -90, "+z": 180, "-x": 90}[door]
        hx, hz = HOUSE_HALF if door in ("+z", "-z") else HOUSE_HALF[::-1]
        corners = [(x + sx * hx, z + sz * hz) for sx in (-1, 0, 1) for sz in (-1, 0, 1)]
        y = min(ground_at(cx, cz) for cx, cz in corners) - SINK
        self.record(model_id="house", unique_id=uid, pos=vec((x, y, z)), angle=vec(quaternion_y(turn)))
        return y

    def lamp(self, uid, x, z):
        self.record(model_id="lamp", unique_id=uid, pos=vec((x, ground_at(x, z) - SINK, z)),
                    light_color="1,0.85,0.6,1", attn_dist="7", light_power="0.8", enable_light="true")

    def person(self, uid, model, personal, script, x, z, turn):
        self.record(model_id=model, unique_id=uid, personal_id=personal, script_file_name=script,
                    pos=vec((x, ground_at(x, z) + SINK, z)), angle=vec(quaternion_y(turn)))

    def tree(self, uid, x, z, turn=0):
        # The trunk (radius 0.16) stands on the lowest ground under it.
        y = min(ground_at(x + dx, z + dz) for dx in (-0.16, 0, 0.16) for dz in (-0.16, 0, 0.16)) - SINK
        self.record(model_id="tree", unique_id=uid, pos=vec((x, y, z)), angle=vec(quaternion_y(turn)))

    def rock(self, uid, x, z, size, turn):
        reach = 0.7 * size  # the rock's widest corner
        y = min(ground_at(x + dx, z + dz) for dx in (-reach, 0, reach) for dz in (-reach, 0, reach))
        self.record(model_id="rock", unique_id=uid, pos=vec((x, y, z)), scale=vec((size, size, size)),
                    angle=vec(quaternion_y(turn)))

    def gate(self, uid, x, z, script):
        """A door to another scene across a path's end: two firs as its posts and, between them, a
        hidden rock (display=false: not drawn, but the player still runs into it) whose script
        waits for that touch."""
        self.tree(uid + "_post1", x + GATE_HALF_WIDTH, z)
        self.tree(uid + "_post2", x - GATE_HALF_WIDTH, z)
        self.record(model_id="rock", unique_id=uid, script_file_name=script, display="false",
                    pos=vec((x, ground_at(x, z) - SINK, z)), scale=vec(GATE_SCALE))

    def edge_walls(self, uid):
        """Four hidden rocks (display=false), stretched along the ground's four edges just inside
        them and higher than a jump: the edge stops the player as a wall would."""
        inner = GROUND_SIZE / 2 - EDGE_WALL_INSET
        stretch = (2 * inner + 2) / ROCK_WIDTH
        for name, x, z, turn in (("north", 0, -inner, 0), ("south", 0, inner, 0), ("west", -inner, 0, 90), ("east", inner, 0, 90)):
            along = [(x + t, z) if turn == 0 else (x, z + t) for t in range(-int(inner), int(inner) + 1)]
            low = min(ground_at(px, pz) for px, pz in along) - SINK
            self.record(model_id="rock", unique_id="%s_%s" % (uid, name), display="false",
                        pos=vec((x, low, z)), scale=vec((stretch, EDGE_WALL_SCALE_Y, 1.0)), angle=vec(quaternion_y(turn)))

    def goblin(self, uid, personal, x, z, turn, model="goblin"):
        """A goblin of the field: no script, its AI comes from its personal entry."""
        self.record(model_id=model, unique_id=uid, personal_id=personal,
                    pos=vec((x, ground_at(x, z) + SINK, z)), angle=vec(quaternion_y(turn)))

    def write(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(("\r\n".join(self.lines + ["eof"]) + "\r\n").encode("cp932"))


# The doors between the village and the field. Each gate stands across the south end of its
# scene's path, behind where the player arrives, and sends the player to the other scene's
# arrival point, facing north (-Z, heading 180) into it: the village's arrival is a few steps
# inside its gate (the camera, 3 units behind the player, stays clear of the gate), the field's
# is the origin, facing the goblins.
ROCK_WIDTH = 1.25  # the rock model along its x axis (its collision box), at scale 1
EDGE_WALL_INSET = 0.5  # the hidden edge walls stand this far inside the ground's edges
EDGE_WALL_SCALE_Y = 6.0  # 3.7 units high: above the highest jump (jumping_power^2 / 2 gravity = 2.25)
GATE_HALF_WIDTH = 2.4      # from the gate's centre to each fir
GATE_SCALE = (3.0, 2.5, 1.0)  # the hidden rock: 4.2 units across the path (the rock is 1.4 wide)
VILLAGE_GATE = (0.0, 12.5)
FIELD_GATE = (0.0, 12.0)
VILLAGE_ARRIVAL = (0.0, 8.0)
FIELD_ARRIVAL = (0.0, 0.0)
ARRIVAL_HEADING = 180


def gate_script(comment, scene, arrival):
    """The script of a gate: it waits for the player's touch, takes control away (a held key must
    not walk the player on), plays the door sound, covers the screen, leaves tmp.door for the
    common script (which survives the scene change and uncovers the new scene in the next frame)
    and asks for the other scene. load_scene sends the script back to its first line, and the gate
    leaves the world with the old scene."""
    x, z = arrival
    return [
        "// " + comment,
        "// tools/make_demo_scenes.py writes this file with the scenes (the arrival point follows the",
        "// layout): change the tool, not this file.",
        "contact_wait",
        "off",
        "play_sound door",
        "transition_in",
        "set_var tmp.door 1",
        "load_scene file_name=%s pos=%s angle_y=%d" % (scene, vec((x, ground_at(x, z) + SINK, z)), ARRIVAL_HEADING),
    ]


def write_lines(path, lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp932"))


def open_air(name, bgm):
    """A scene under the sky on the demo's ground, lit by the ambient and the directional light."""
    s = Scene()
    s.record(entire_scene="true", scene_name=name, bgm_id=bgm,
             enable_ambient_light="true", enable_diffused_light="true", ambient_light_power="0.3")
    s.comment("the sky and the ground")
    s.record(model_id="sky", unique_id="sky", pos="0,0,0")
    s.record(model_id="ground", unique_id="ground", pos=vec((0, GROUND_Y, 0)))
    return s


def village():
    """The first scene. The player starts at the origin facing -Z, on the path that runs north
    (-Z) into the square (centre (2, -11)); the inn closes the square's far side, the shop and the
    chief's house stand on its right and left, two more houses line the path. The start view
    (camera 3 units behind and above the player's head, pitched down 30 degrees) shows the grass,
    the houses and, in its top rows, the sky past the ground's far edge; the start area and the
    camera's line of sight are kept clear."""
    s = open_air("まほろばの村", "village")
    s.comment("houses around the square and along the path")
    s.house("inn", 2.0, -17.5, "+z")
    s.house("shop", -5.0, -12.5, "+x")
    s.house("chief_house", 8.5, -8.5, "-x")
    s.house("house_path_east", 5.0, -2.5, "-x")
    s.house("house_path_west", -4.5, 4.0, "+x")
    s.comment("lamps: three at the square, one on the path behind the start")
    s.lamp("lamp_square_west", -3.0, -9.5)
    s.lamp("lamp_square_east", 5.5, -13.5)
    s.lamp("lamp_inn", 4.8, -15.5)
    s.lamp("lamp_path", 1.6, 2.5)
    s.comment("the villagers")
    s.person("villager1", "villager", "村人", "villager1.txt", -1.2, -5.0, facing(-1.2, -5.0, 0, 0))
    s.person("villager2", "villager", "村人", "villager2.txt", 4.0, -11.0, -90)
    s.person("chief", "villager", "村長", "chief.txt", 6.0, -8.5, -90)
    s.person("merchant", "merchant", "商人", "merchant.txt", -2.6, -12.5, 90)
    s.person("innkeeper", "merchant", "宿屋の主人", "innkeeper.txt", 2.0, -15.2, 0)
    s.comment("the gate to the field at the south end of the path, behind the start")
    s.gate("village_gate", VILLAGE_GATE[0], VILLAGE_GATE[1], "village_gate.txt")
    s.comment("the priest, who names the hero, where the path meets the square")
    s.person("priest", "priest", "神官", "priest.txt", PRIEST[0], PRIEST[1], facing(PRIEST[0], PRIEST[1], 0, 0))
    s.comment("the signpost by the path: its upper board points north to the square, the lower south")
    s.record(model_id="signpost", unique_id="signpost", script_file_name="signpost.txt",
             pos=vec((SIGNPOST[0], ground_at(*SIGNPOST) - SINK, SIGNPOST[1])))
    s.comment("the switch of the square's lamps, its lever towards the path")
    # The lever is on the model's -Z side, as the house's door: turned by a, it points along
    # (-sin a, 0, -cos a), here at the start point.
    s.record(model_id="lamp_switch_on", unique_id="lamp_switch", script_file_name="lamp_switch.txt",
             pos=vec((LAMP_SWITCH[0], ground_at(*LAMP_SWITCH) - SINK, LAMP_SWITCH[1])),
             angle=vec(quaternion_y(facing(LAMP_SWITCH[0], LAMP_SWITCH[1], 0, 0) + 180)))
    s.comment("hidden walls along the ground's edges, so that nobody walks off the village into the void")
    s.edge_walls("village_edge")
    return s


# Where the village's later additions stand: off the path from the start to the square and to the
# gate (the player walks both), and off the ways to the first villager, the chief, the merchant
# and the innkeeper.
PRIEST = (2.6, -6.5)
SIGNPOST = (-1.6, -1.6)
LAMP_SWITCH = (-2.1, -8.4)


# The field's pack of goblins: each starts 7 to 10 units in front of the start point (the origin,
# facing -Z) and faces it, so the pack sees the player at once and its chase (which applies
# between 2 and 12 units) brings the nearest to the player within a few seconds.
FIELD_PACK = [("goblin1", 0.5, -7.0), ("goblin2", -3.0, -8.0), ("goblin3", 3.5, -8.5), ("goblin4", -1.0, -9.5)]

# The goblins' king (ゴブリンの王) waits at the north end of the field, facing the start: farther
# from the start than its behaviours reach (9 units at most), so it stands still while the pack
# is fought near the start and takes up the fight only when the hero comes north to it.
FIELD_BOSS = (1.5, -16.0)


def field():
    """The field outside the village: the same grass and hills, firs along the edges, rocks, a
    pack of four goblins that chase and attack (personal entry ゴブリン, which lists the goblin
    behaviours of ai_db.txt) and one stray goblin far off that only wanders (はぐれゴブリン: no
    behaviours, random wandering), and beyond the pack, at the north end, the goblins' king
    (ゴブリンの王), whose defeat ends the game. The player starts at the origin facing -Z, towards the pack;
    the ground between them is kept clear of trees and rocks."""
    s = open_air("村はずれの野原", "field")
    s.comment("firs along the field's edges and behind the start")
    for i, (x, z) in enumerate([(-8.0, -2.5), (-10.5, -11.0), (-6.5, -16.5), (7.5, -3.0), (10.0, -9.5),
                                (6.0, -17.0), (-13.0, 3.0), (12.0, 4.5), (-2.5, -19.0), (14.5, -15.0),
                                (-15.5, -7.5), (3.0, 7.0), (-4.5, 8.5), (16.0, -2.0)], start=1):
        s.tree("tree%d" % i, x, z, turn=37 * i)
    s.comment("rocks")
    for i, (x, z, size, turn) in enumerate([(5.5, -5.0, 1.0, 20), (-5.5, -5.5, 1.4, 75), (-2.0, -14.0, 0.8, 140),
                                            (8.5, -12.0, 1.2, 200), (-11.0, 0.0, 1.6, 310)], start=1):
        s.rock("rock%d" % i, x, z, size, turn)
    s.comment("the goblins: the pack facing the start point, the stray one far off")
    for uid, x, z in FIELD_PACK:
        s.goblin(uid, "ゴブリン", x, z, facing(x, z, 0, 0))
    s.goblin("stray_goblin", "はぐれゴブリン", -9.0, -15.0, 30)
    s.comment("the goblins' king at the north end, beyond the pack")
    s.goblin("goblin_king", "ゴブリンの王", FIELD_BOSS[0], FIELD_BOSS[1], facing(FIELD_BOSS[0], FIELD_BOSS[1], 0, 0),
             model="goblin_king")
    s.comment("the gate back to the village, behind the start")
    s.gate("field_gate", FIELD_GATE[0], FIELD_GATE[1], "field_gate.txt")
    s.comment("hidden walls along the ground's edges, so that nobody walks off the field into the void")
    s.edge_walls("field_edge")
    return s


def main():
    demo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo")
    village().write(os.path.join(demo, "scene", "village.txt"))
    field().write(os.path.join(demo, "scene", "field.txt"))
    write_lines(os.path.join(demo, "script", "village_gate.txt"),
                gate_script("村の南の出口: 二本のもみの木の間の見えない門。さわると野原へ出る。", "field.txt", FIELD_ARRIVAL))
    write_lines(os.path.join(demo, "script", "field_gate.txt"),
                gate_script("野原の南の出口: 二本のもみの木の間の見えない門。さわると村へ帰る。", "village.txt", VILLAGE_ARRIVAL))


if __name__ == "__main__":
    main()
