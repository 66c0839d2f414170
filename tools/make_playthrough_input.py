#!/usr/bin/env python3
"""Plays the demo's field from the village's south gate to the ending with the real program, and
writes what it did as the play-through test's input (tests/integration/demo_playthrough.txt).

    python3 tools/make_playthrough_input.py BUILD/mahoroba [SEED] [OUT]

The game is deterministic with --seed and --fast, so a fixed input script wins the same way every
time; this tool finds one. It plays the way a player would, a few frames at a time: it runs the
program up to the frame it is at, reads the state dump, and decides the next few frames' input
from it: face the nearest goblin of the pack (the pointer turns the hero by 0.3 degrees a pixel),
walk up to it with W, and attack it (Q once, then left clicks); click through the messages; use a
herb from the main menu when badly hurt; when the pack is cleared, heal and go north to the
goblins' king and fight it the same way. Each step reruns
the program from the start with the input so far, so the search takes a few minutes.

The village part (turn round at the start, walk south into the gate) is fixed; the field's events
are written with frames counted from the frame in which the field is loaded, so that the test
stays right when the walk through the village gets a frame longer or shorter. Rerun the tool when
the field, the goblins or their behaviours change.
"""

import json
import math
import os
import subprocess
import sys
import tempfile

DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo")
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "integration", "demo_playthrough.txt")

# The title's "始めから", then two pointer moves of 300 pixels that turn the hero round to face the
# gate behind the start, and W. The test releases W right after the gate's touch.
VILLAGE = ["1 move 320 310", "5 click left 320 310", "8 move 620 240", "9 move 620 240", "12 down W"]

PACK = ("goblin1", "goblin2", "goblin3", "goblin4")
BOSS = "goblin_king"
REACH = {"ゴブリン": 1.45, "ゴブリンの王": 1.95}  # where the hero's sword reaches the body
TURN_PER_PIXEL = 0.3  # camera_theta_rotation_speed_coefficient
WALK_STEP = 0.215  # the hero's steady walk a frame: walk_speed x 0.7 / 0.65
KING_WAIT = 2.6  # where the hero stands and lets the king come
KING_STRIKE = 2.3  # where the hero strikes at a king coming in


class Game:
    def __init__(self, program, seed, work):
        self.program, self.seed, self.work = program, seed, work

    def run(self, events, frames, state_frames=()):
        script = os.path.join(self.work, "input.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(events) + "\n")
        log = os.path.join(self.work, "run.log")
        args = [self.program, "--fast", "--seed", str(self.seed), "--no-dialogs", "--frame-clock", "--frames", str(frames),
                "--input", script, "--log", log]
        for n in state_frames:
            args += ["--state", "%d:%s" % (n, os.path.join(self.work, "s%d.json" % n))]
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE="/dev/null")
        subprocess.run(args + [DEMO], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=300)
        states = {n: json.load(open(os.path.join(self.work, "s%d.json" % n), encoding="utf-8")) for n in state_frames}
        return states, open(log, encoding="utf-8").read().splitlines()


def first_frame(log, words):
    for line in log:
        parts = line.split()
        if parts[1:1 + len(words)] == words:
            return int(parts[0])
    sys.exit("no log line %r" % " ".join(words))


def heading_to(player, target):
    dx = target["position"][0] - player["position"][0]
    dz = target["position"][2] - player["position"][2]
    want = math.degrees(math.atan2(dz, dx))
    turn = (want - player["angle"] + 180) % 360 - 180
    return turn, math.hypot(dx, dz)


def decide(s, held):
    """The input of the next frames from the state: a list of (offset, event) and whether W is
    held afterwards."""
    out = []
    if s["mode"] == 8:  # a message waits for a click
        return [(1, "click left 320 240")], held, 4
    if s["mode"] != 5 or not s["controlEnabled"]:
        return [], held, 4
    player = s["player"]
    if not player["attackMode"]:
        out.append((1, "tap Q"))
    foes = [o for o in s["objects"] if o["class"] == "NPC" and o["alive"] and o["hp"] > 0 and o["uniqueId"] in PACK]
    if not foes:
        foes = [o for o in s["objects"] if o["uniqueId"] == BOSS and o["alive"] and o["hp"] > 0]
    if not foes:
        if held:
            out.append((1, "up W"))
        return out, False, 8
    target = min(foes, key=lambda o: heading_to(player, o)[1])
    turn, distance = heading_to(player, target)
    herbs = sum(i["count"] for i in s["items"] if i["name"] == "やくそう")
    wounded = player["hp"] <= 8 or (target["uniqueId"] == BOSS and player["hp"] <= player["maxHp"] - 10)
    if herbs and wounded and distance > 4 and player["motion"] not in ("attack", "damage"):
        # A herb from the main menu: the menu, its first line (items), the herb (the first
        # item), "use"; the common script then heals and says so (a message to click away).
        if held:
            out.append((1, "up W"))
        out += [(2, "click right 320 240"), (6, "click left 320 192"), (10, "click left 195 156"), (14, "click left 320 228")]
        return out, False, 16
    if abs(turn) > 2:
        step = max(-90.0, min(90.0, turn))
        out.append((1, "move %d 240" % round(320 - step / TURN_PER_PIXEL)))
    reach = REACH[target["personalId"]]
    if target["uniqueId"] == BOSS:
        return fight_king(player, target, turn, distance, held, out)
    if distance > reach:
        if not held:
            out.append((1, "down W"))
        return out, True, (16 if distance > reach + 4 else 4)
    if held:
        out.append((1, "up W"))
    if player["motion"] not in ("attack", "damage") and abs(turn) < 25:
        out.append((2, "click left 320 240"))
    return out, False, 4


def fight_king(player, king, turn, distance, held, out):
    """The king strikes from within 1.6 units and its blow lands 15 frames after it starts, the
    hero's sword reaches 2 units and lands after 18: walk up to 2.6 units without overshooting,
    stand and let the king step in, and strike as it comes within reach."""
    if distance > KING_WAIT:
        if not held:
            out.append((1, "down W"))
        return out, True, max(2, min(16, int((distance - KING_WAIT) / WALK_STEP)))
    if held:
        out.append((1, "up W"))
    # A king that walks or runs in reaches 1.6 units and starts its blow about 9 frames after it
    # was 2.3 units away: a blow started then lands first.
    coming = king["motion"] in ("walk", "run")
    if (distance <= REACH["ゴブリンの王"] or (coming and distance <= KING_STRIKE)) \
            and player["motion"] not in ("attack", "damage") and abs(turn) < 20:
        out.append((1, "click left 320 240"))
    return out, False, 3


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    out_path = sys.argv[3] if len(sys.argv) > 3 else OUT
    with tempfile.TemporaryDirectory() as work:
        game = Game(program, seed, work)
        _, log = game.run(VILLAGE, 200)
        touch = first_frame(log, ["touch", "village_gate"])
        events = VILLAGE + ["%d up W" % (touch + 1)]
        _, log = game.run(events, touch + 40)
        arrival = first_frame(log, ["scene", "field.txt"])
        frame, held, field = arrival + 15, False, []
        while True:
            states, log = game.run(events, frame, [frame])
            s = states[frame]
            if s["mode"] == 1:
                break
            if s["mode"] == 2 or frame > arrival + 5000:
                sys.exit("lost at frame %d (mode %d, hp %d)" % (frame, s["mode"], s["player"]["hp"]))
            step_events, held, step = decide(s, held)
            for offset, event in step_events:
                events.append("%d %s" % (frame + offset, event))
                field.append("%d %s" % (frame + offset - arrival, event))
            print("frame %d hp %d level %d foes %s" % (frame, s["player"]["hp"], s["player"]["level"],
                  [(o["uniqueId"], o["hp"]) for o in s["objects"] if o["class"] == "NPC" and o["alive"]]), file=sys.stderr)
            frame += step
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("# The play-through's field: frames count from the frame in which the field is loaded.\n")
        f.write("# Written by tools/make_playthrough_input.py (seed %d), ending at %d.\n" % (seed, frame - arrival))
        f.write("\n".join(field) + "\n")


if __name__ == "__main__":
    main()
