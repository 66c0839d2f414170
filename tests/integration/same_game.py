#!/usr/bin/env python3
"""Compares what a save keeps of the game between state dumps: the scene, the player (where it
stands and faces, its status and equipment, an empty slot counting as "----"), the items, the
money, the globals and the play time. Exits 0 when every later dump equals the first; otherwise
names each differing part on standard error and exits 1.

usage: same_game.py SAVED.json LOADED.json [LOADED.json ...]
"""
import json
import sys


def kept(path):
    s = json.load(open(path, encoding="utf-8"))
    p = dict(s["player"])
    p["angle"] = round(p["angle"], 3)
    p["equipment"] = [e["item"] or "----" for e in p["equipment"]]
    for moving in ("motion", "attackMode", "runMode"):
        p.pop(moving)
    return {"scene": s["scene"], "player": p, "items": s["items"], "globals": s["globals"],
            "money": s["money"], "playSeconds": s["playSeconds"]}


def main(paths):
    saved = kept(paths[0])
    same = True
    for path in paths[1:]:
        loaded = kept(path)
        for key in saved:
            if saved[key] != loaded[key]:
                print(path, key, saved[key], "!=", loaded[key], file=sys.stderr)
                same = False
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
