# The model viewer holding the exporter's character at whole timeline frames: every posed vertex
# the exporting program recorded (every 7th, Blender axes, so Y and Z swapped here) within 1e-4,
# arms and legs included, and every bone head, the weapon bones included; and the same pose twice gives the same picture, byte for byte.
source "$(dirname "$0")/lib.sh" "$@"

ROOT="$SOURCE_DIR/tests/fixtures/viewer_root"
EXPECTED="$SOURCE_DIR/tests/fixtures/collada/character.expected.txt"
export SDL_VIDEODRIVER=offscreen

frames=$(awk '$1 == "vert" && $2 == int($2) { print $2 }' "$EXPECTED" | sort -n -u)
[ -n "$frames" ] || fail "no whole frames in $EXPECTED"
for f in $frames; do
  game --no-dialogs --fast --frames 1 --view character --pose "$f" --state "exit:$WORK/pose_$f.json" "$ROOT" \
    > "$WORK/out_$f.txt" 2>&1 || fail "pose $f: exit code $?"
done

python3 - "$EXPECTED" "$WORK" $frames <<'PY' || fail "posed vertices differ from the exporter's"
import json, sys
expected, work, frames = sys.argv[1], sys.argv[2], sys.argv[3:]
want = {}
for line in open(expected):
    p = line.split()
    if len(p) == 6 and p[0] == "vert":
        want.setdefault(p[1], []).append((int(p[2]), float(p[3]), float(p[4]), float(p[5])))
bad = checked = 0
for f in frames:
    s = json.load(open(f"{work}/pose_{f}.json", encoding="utf-8"))
    assert s["model"]["id"] == "character" and s["model"]["frame"] == float(f), s["model"]
    skinned = s["skinned"]
    for index, x, y, z in want[f]:
        got = skinned[index]
        # Loader axes: x, z, y of the file.
        if max(abs(got[0] - x), abs(got[1] - z), abs(got[2] - y)) > 1e-4:
            bad += 1
            if bad <= 10:
                print(f"frame {f} vertex {index}: got {got}, want {[x, z, y]}")
        checked += 1
print(f"{checked} posed vertices checked, {bad} off")
# Bone heads, the weapon bones (which no vertex follows) included.
heads = {}
for line in open(expected):
    p = line.split()
    if len(p) == 9 and p[0] == "bone" and p[1] in frames:
        heads.setdefault(p[1], []).append((p[2], float(p[3]), float(p[4]), float(p[5])))
bad_heads = checked_heads = 0
for f in frames:
    bones = {b["name"]: b["head"] for b in json.load(open(f"{work}/pose_{f}.json", encoding="utf-8"))["model"]["bones"]}
    for name, x, y, z in heads.get(f, []):
        got = bones[name]
        if max(abs(got[0] - x), abs(got[1] - z), abs(got[2] - y)) > 1e-4:
            bad_heads += 1
            print(f"frame {f} bone {name}: got {got}, want {[x, z, y]}")
        checked_heads += 1
print(f"{checked_heads} bone heads checked, {bad_heads} off")
assert bad_heads == 0 and checked_heads >= 13 * 8
assert any(name == "Weapon_R" for f in heads for name, *_ in heads[f])
# Each frame poses limbs differently (a pose that ignored the keys would pass only frame 1).
assert checked >= 96 * 8 and bad == 0
PY

for run in 1 2; do
  game --no-dialogs --fast --frames 4 --view character --pose 68 --screenshot "3:$WORK/same_$run.png" "$ROOT" \
    > /dev/null 2>&1 || fail "screenshot run $run: exit code $?"
done
cmp -s "$WORK/same_1.png" "$WORK/same_2.png" || fail "the same pose and frame gave different pictures"
echo "ok"
