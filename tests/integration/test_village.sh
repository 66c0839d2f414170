# "始めから" builds the demo's first scene: the village's objects in file order, the player at the
# start point, the scene's music, the camera behind the player; the picture shows the lit village
# (ground, a house, the sky); Shift+C adds the collider outlines; the pointer right of the centre
# turns the player and goes back to the centre; a missing scene file or common script ends the
# game with its box and exit code 1.
source "$(dirname "$0")/lib.sh" "$@"

# probe FILE X Y...: the colour (r,g,b) of each pixel, one per line.
probe() {
  python3 - "$(dirname "${BASH_SOURCE[0]}")/png.py" "$@" <<'PY'
import importlib.util, sys
spec = importlib.util.spec_from_file_location("png", sys.argv[1])
png = importlib.util.module_from_spec(spec); spec.loader.exec_module(png)
w, h, p = png.read(sys.argv[2])
args = list(map(int, sys.argv[3:]))
for x, y in zip(args[::2], args[1::2]):
    print("%d,%d,%d" % p[y][x][:3])
PY
}

# The scene file's object records in order: model id and ground position x, z (the records all
# open with "begin", as the demo writes them). Heights are compared apart, since characters have
# begun to fall onto the ground by the time the state is written.
scene_records() {
  python3 - "$1" <<'PY'
import sys
records, record = [], None
for raw in open(sys.argv[1], encoding="cp932").read().splitlines():
    line = raw.lstrip(" ")
    if line.startswith("eof"):
        break
    if line.startswith("begin"):
        record = {"model": "", "pos": [0.0, 0.0, 0.0], "entire": False}
    elif line.startswith("end"):
        if record and not record["entire"]:
            records.append((record["model"], [round(v, 3) for v in record["pos"][::2]]))
    elif record is not None and "=" in line:
        key, value = line.split("=")[:2]
        if key == "model_id":
            record["model"] = value
        elif key == "pos":
            record["pos"] = [float(v) for v in value.split(",")]
        elif key == "entire_scene":
            record["entire"] = value == "true"
print(records)
PY
}

# The heights of the same records, in the same order.
scene_heights() {
  python3 - "$1" <<'PY'
import sys
heights, record = [], None
for raw in open(sys.argv[1], encoding="cp932").read().splitlines():
    line = raw.lstrip(" ")
    if line.startswith("eof"):
        break
    if line.startswith("begin"):
        record = {"y": 0.0, "entire": False}
    elif line.startswith("end"):
        if record and not record["entire"]:
            heights.append(record["y"])
    elif record is not None and "=" in line:
        key, value = line.split("=")[:2]
        if key == "pos":
            record["y"] = float(value.split(",")[1])
        elif key == "entire_scene":
            record["entire"] = value == "true"
print(heights)
PY
}

# Start, then the pointer 40 pixels above the centre (the eye comes down and the sky shows).
cat > "$WORK/look.txt" <<'SCRIPT'
1 move 20 440
5 click left 320 310
8 move 320 200
SCRIPT
SDL_VIDEODRIVER=offscreen game --fast --frames 14 --input "$WORK/look.txt" --log "$WORK/look.log" \
  --state "6:$WORK/start.json" --state "12:$WORK/look.json" --screenshot "12:$WORK/look.png" "$DEMO" > /dev/null \
  || fail "look run: exit code $?"

S="$WORK/start.json"
expect_eq "mode" "$(json_get "$S" 's["mode"]')" "5"
expect_eq "scene" "$(json_get "$S" 's["scene"]')" "village.txt"
expect_eq "objects in file order" \
  "$(json_get "$S" '[(o["modelId"], [round(float(v), 3) for v in o["position"][::2]]) for o in s["objects"][:-1]]')" \
  "$(scene_records "$DEMO/scene/village.txt")"
expect_eq "scenery where the file puts it, characters at most a few frames' fall below" \
  "$(json_get "$S" 'all(abs(float(o["position"][1]) - h) < (0.15 if o["class"] == "NPC" else 1e-4) for o, h in zip(s["objects"][:-1], '"$(scene_heights "$DEMO/scene/village.txt")"'))')" \
  "True"
expect_eq "the player last" "$(json_get "$S" '(s["objects"][-1]["class"], s["objects"][-1]["modelId"])')" "('Player', 'hero')"
expect_eq "player at the start point" "$(json_get "$S" '[round(float(v), 3) for v in s["player"]["position"][::2]] + [abs(float(s["player"]["position"][1])) < 0.2]')" "[0.0, 0.0, True]"
expect_eq "classes" "$(json_get "$S" 'sorted(set(o["class"] for o in s["objects"]))')" \
  "['LightObject', 'NPC', 'Player', 'StaticObject']"
expect_eq "music" "$(json_get "$S" '(s["music"]["track"], s["music"]["playing"])')" "('village.mid', True)"
expect_eq "camera behind the player" "$(json_get "$S" '(s["camera"]["firstPerson"], s["camera"]["phi"], s["camera"]["eye"][2] > 0)')" \
  "(False, 30, True)"
objects="$(json_get "$S" 'len(s["objects"]) - 1')"
grep -qx "5 scene village.txt $objects" "$WORK/look.log" || fail "no scene line: $(cat "$WORK/look.log")"
grep -qx "5 music village.mid" "$WORK/look.log" || fail "no village music: $(cat "$WORK/look.log")"

# The pointer above the centre lowered the eye (phi 30 - 0.3 x 40) and went back to the centre.
expect_eq "phi after the move" "$(json_get "$WORK/look.json" 'round(float(s["camera"]["phi"]), 3)')" "18.0"
expect_eq "pointer back at the centre" "$(json_get "$WORK/look.json" 's["pointer"]')" "[320, 240]"

# The lit village: the sky dome's own colour, green ground, a brick wall and a red roof.
read -r sky ground wall roof <<< "$(probe "$WORK/look.png" 380 8 520 420 230 120 250 35 | tr '\n' ' ')"
expect_eq "sky" "$sky" "140,199,245"
IFS=, read -r r g b <<< "$ground"
[ "$g" -gt "$r" ] && [ "$g" -gt "$b" ] && [ "$g" -gt 80 ] || fail "ground is not lit green: $ground"
IFS=, read -r r g b <<< "$wall"
[ "$r" -gt "$g" ] && [ "$g" -gt "$b" ] && [ "$r" -gt 100 ] || fail "no lit house wall: $wall"
IFS=, read -r r g b <<< "$roof"
[ "$r" -gt $((g * 3)) ] && [ "$r" -gt $((b * 3)) ] || fail "no red roof: $roof"

# Shift+C adds the collider outlines (the demo starts with them off); nothing else changes.
cat > "$WORK/outlines.txt" <<'SCRIPT'
1 move 20 440
5 click left 320 310
8 down SHIFT
8 tap C
9 up SHIFT
SCRIPT
printf '1 move 20 440\n5 click left 320 310\n' > "$WORK/plain.txt"
SDL_VIDEODRIVER=offscreen game --fast --frames 12 --input "$WORK/plain.txt" --screenshot "12:$WORK/plain.png" "$DEMO" \
  > /dev/null || fail "plain run: exit code $?"
SDL_VIDEODRIVER=offscreen game --fast --frames 12 --input "$WORK/outlines.txt" --screenshot "12:$WORK/outlines.png" \
  --state "12:$WORK/outlines.json" "$DEMO" > /dev/null || fail "outline run: exit code $?"
expect_eq "outlines on" "$(json_get "$WORK/outlines.json" 's["config"]["collision_shape"]')" "True"
[ "$(diff_box "$WORK/plain.png" "$WORK/outlines.png" 0 0 200 40)" != "none" ] || fail "Shift+C drew no outlines"

# The pointer right of the centre turns the player to its right (a smaller heading) and returns.
printf '1 move 20 440\n5 click left 320 310\n8 move 420 240\n' > "$WORK/turn.txt"
SDL_VIDEODRIVER=offscreen game --fast --frames 10 --input "$WORK/turn.txt" --state "7:$WORK/before.json" \
  --state "10:$WORK/turned.json" "$DEMO" > /dev/null || fail "turn run: exit code $?"
before="$(json_get "$WORK/before.json" 's["player"]["angle"]')"
after="$(json_get "$WORK/turned.json" 's["player"]["angle"]')"
expect_eq "turned by 0.3 x 100 degrees" "$(python3 -c "print(round(($before) - ($after), 2))")" "30.0"
expect_eq "pointer back after the turn" "$(json_get "$WORK/turned.json" 's["pointer"]')" "[320, 240]"

# A missing scene file or common script ends the game after its box, with exit code 1.
for missing in scene/village.txt:CSceneLoader::Load script/common_script.txt:ScriptMgr::Load; do
  file="${missing%%:*}"
  tag="${missing#*:}"
  rm -rf "$WORK/broken" && cp -r "$DEMO" "$WORK/broken" && rm "$WORK/broken/$file"
  set +e
  SDL_VIDEODRIVER=offscreen game --fast --frames 20 --input "$WORK/plain.txt" --log "$WORK/broken.log" \
    "$WORK/broken" > /dev/null 2> "$WORK/err.txt"
  code=$?
  set -e
  expect_eq "exit code without $file" "$code" "1"
  grep -q "$tag" "$WORK/err.txt" || fail "no $tag box: $(cat "$WORK/err.txt")"
  grep -q "$(basename "$file")" "$WORK/err.txt" || fail "the box does not name $file"
  grep -qx "5 exit 1" "$WORK/broken.log" || fail "no exit line: $(cat "$WORK/broken.log")"
done
echo "ok"
