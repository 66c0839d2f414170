# The whole demo through the real program, with a fixed seed: "始めから" on the title, the walk back
# through the village's south gate into the field, the pack of goblins fought down (money and
# level rise, the level-up sound), the goblins' king at the north end beaten, its message, and the
# ending screen with its music and picture, which a click leaves for the title. Then a game loaded
# from a save: "続きから", the walk into the field, and a hero who only stands there falls to the
# goblins: the game-over screen and its music.
#
# The field's input is tests/integration/demo_playthrough.txt, found by
# tools/make_playthrough_input.py; its frames count from the frame in which the field is loaded,
# which a first run here finds, so a village walk that gets a frame longer or shorter keeps it right.
source "$(dirname "$0")/lib.sh" "$@"

FIELD_INPUT="$SOURCE_DIR/tests/integration/demo_playthrough.txt"
SAVE_FILE="$SOURCE_DIR/tests/integration/save_file.py"

# play ROOT NAME FRAMES [OPTIONS...]: a run with the input $WORK/NAME.txt and the log $WORK/NAME.log.
play() {
  local root="$1" name="$2" frames="$3"
  shift 3
  SDL_VIDEODRIVER=offscreen game --fast --seed 1 --no-dialogs --frame-clock --frames "$frames" --input "$WORK/$name.txt" \
    --log "$WORK/$name.log" "$@" "$root" > /dev/null 2> "$WORK/$name.err" || fail "$name: exit code $? $(cat "$WORK/$name.err")"
}
logged() {  # logged NAME LINE: the exact line is in the run's log
  grep -qxF "$2" "$WORK/$1.log" || fail "$1: no log line '$2': $(grep -v -E ' (sound (footstep|swing|hit)|damage) ' "$WORK/$1.log" | tail -40)"
}
frame_of() {  # frame_of NAME PATTERN: the frame of the run's first log line matching the regular expression
  local line
  line="$(grep -m1 -E "$2" "$WORK/$1.log")" || fail "$1: no log line like '$2'"
  echo "${line%% *}"
}
# modes NAME: the run's mode changes, "OLD>NEW" in order, one line.
modes() {
  awk '$2 == "mode" { printf "%s>%s ", $3, $4 }' "$WORK/$1.log"
}

# ---------------------------------------------------------------- the village

# "始めから", two pointer moves of 300 pixels turn the hero round (0.3 degrees a pixel) to the gate
# behind the start, W walks him into it; W goes up right after the touch.
VILLAGE='1 move 320 310
5 click left 320 310
8 move 620 240
9 move 620 240
12 down W'
printf '%s\n' "$VILLAGE" > "$WORK/probe.txt"
play "$DEMO" probe 200
touch="$(frame_of probe '^[0-9]+ touch village_gate$')"
arrival="$(frame_of probe '^[0-9]+ scene field\.txt ')"
end="$(sed -n 's/.*ending at \([0-9]*\).*/\1/p' "$FIELD_INPUT")"
[ -n "$end" ] || fail "$FIELD_INPUT names no last frame"
ending=$((arrival + end))

{
  printf '%s\n%d up W\n' "$VILLAGE" $((touch + 1))
  awk -v base="$arrival" '!/^#/ && NF { $1 = $1 + base; print }' "$FIELD_INPUT"
  echo "$((ending + 20)) click left 320 240"  # the ending goes back to the title
} > "$WORK/whole.txt"
# A state every 25 frames of the field as well, to see the level in the state between the fights.
every=()
for ((f = arrival + 25; f < ending; f += 25)); do every+=(--state "$f:$WORK/at$f.json"); done
play "$DEMO" whole $((ending + 22)) --state "$((touch - 1)):$WORK/village.json" --state "$((arrival + 20)):$WORK/field.json" \
  "${every[@]}" --state "$((ending + 10)):$WORK/ending.json" --screenshot "$((ending + 10)):$WORK/ending.png" --state "exit:$WORK/title.json"

expect_eq "the village" "$(json_get "$WORK/village.json" '(s["mode"], s["scene"], s["money"]["amount"], s["player"]["level"])')" \
  "(5, 'village.txt', 100, 1)"
logged whole "5 scene village.txt $(grep -c '^begin' "$DEMO/scene/village.txt" | awk '{ print $1 - 1 }')"
logged whole "5 music village.mid"
logged whole "$arrival scene field.txt $(grep -c '^begin' "$DEMO/scene/field.txt" | awk '{ print $1 - 1 }')"
logged whole "$arrival music field.mid"
F="$WORK/field.json"
expect_eq "the field" "$(json_get "$F" '(s["mode"], s["scene"], s["controlEnabled"], s["player"]["hp"], s["player"]["level"])')" \
  "(5, 'field.txt', True, 30, 1)"

# ---------------------------------------------------------------- the pack and the king

# Every goblin of the pack falls, and the king last; those the hero beat pay their reward (the
# table's experience and gold, the money rising by the gold in the same frame; a goblin that falls
# to another goblin's blow pays nothing), the first two fights reach level 2 with the level-up
# sound in the same frame, the king comes last and its fall reaches level 3.
python3 - "$WORK/whole.log" "$DEMO/basic_data/personal_db.txt" "$WORK" <<'PY' || fail "the fights"
import sys
log = [line.split() for line in open(sys.argv[1], encoding="utf-8")]
table, record = {}, None
for line in open(sys.argv[2], encoding="cp932").read().splitlines():
    if line == "begin":
        record = {}
    elif line == "end":
        table[record["name"]] = record
    elif record is not None and "=" in line:
        key, value = line.split("=")[:2]
        record[key] = value
problems = []
rewards = [(int(w[0]), w[2], int(w[3]), int(w[4])) for w in log if w[1] == "reward"]
kinds = [kind for _, kind, _, _ in rewards]
if kinds.count("ゴブリン") < 2 or kinds[:-1] != ["ゴブリン"] * (len(kinds) - 1) or kinds[-1] != "ゴブリンの王":
    problems.append(f"rewards {kinds}")
for _, kind, exp, gold in rewards:
    if (exp, gold) != (int(table[kind]["exp"]), int(table[kind]["gold"])):
        problems.append(f"{kind} pays {exp} {gold}")
kills = [w[2] for w in log if w[1] == "kill"]
for uid in ("goblin1", "goblin2", "goblin3", "goblin4", "goblin_king"):
    if uid not in kills:
        problems.append(f"{uid} is not beaten")
levels = [(int(w[0]), int(w[2]), int(w[3])) for w in log if w[1] == "level"]
sounds = [int(w[0]) for w in log if w[1:3] == ["sound", "level_up"]]
if not levels or levels[0][1:] != (1, 2) or levels[0][0] != rewards[1][0]:
    problems.append(f"levels {levels}, rewards at {[r[0] for r in rewards]}")
if levels[-1][0] != rewards[-1][0] or levels[-1][2] < 3:
    problems.append(f"the king's fall gives no level: levels {levels}")
if sounds != [frame for frame, _, _ in levels]:
    problems.append(f"level_up sounds at {sounds}, levels at {levels}")
money = [(int(w[0]), int(w[2]), int(w[3])) for w in log if w[1] == "money"][1:]  # after the new game's own
if [(f, new - old) for f, old, new in money] != [(f, gold) for f, _, _, gold in rewards]:
    problems.append(f"money {money}, rewards {rewards}")
# The state after the first level-up, before the next one, shows level 2 and the experience
# still needed: the carried-over rest plus level 1 x lv_coefficient.
import glob, json, os, re
dumps = sorted((int(re.search(r"at(\d+)\.json$", p).group(1)), p) for p in glob.glob(os.path.join(sys.argv[3], "at*.json")))
after = [(f, p) for f, p in dumps if levels[0][0] <= f < (levels[1][0] if len(levels) > 1 else 10 ** 9)]
if not after:
    problems.append("no state between the level-ups")
else:
    s = json.load(open(after[0][1], encoding="utf-8"))
    gained = sum(exp for frame, _, exp, _ in rewards if frame <= after[0][0])
    want = 10 - gained + s["config"]["lv_coefficient"]
    if (s["player"]["level"], s["player"]["expToNext"]) != (2, want):
        problems.append(f"state at {after[0][0]}: level {s['player']['level']}, {s['player']['expToNext']} to the next, want 2, {want}")
sys.exit("; ".join(problems) or None)
PY
gold="$(python3 - "$WORK/whole.log" <<'PY'
import sys
print(100 + sum(int(w[4]) for w in (l.split() for l in open(sys.argv[1], encoding="utf-8")) if w[1] == "reward"))
PY
)"

# The king's fall: its message waits for a click, then the ending. Before it, play went only to
# messages (the pack's, the herbs') and the main menu (for herbs), never to game over.
king="$(frame_of whole '^[0-9]+ event post if_dead_npc goblin_king$')"
logged whole "$((king + 1)) mode 5 8"
shown="$(frame_of whole '^[0-9]+ mode 5 1$')"
logged whole "$((shown - 1)) mode 8 5"
logged whole "$shown var g.boss_defeated 0 1"
logged whole "$shown music ending.mid"
sequence='^0>5 5>11 11>5 5>12 12>5 ((5>8 8>5|5>6 6>5) )*5>1 1>0 $'
[[ "$(modes whole)" =~ $sequence ]] || fail "the mode changes: $(modes whole)"

# ---------------------------------------------------------------- the ending

E="$WORK/ending.json"
expect_eq "the ending" "$(json_get "$E" '(s["mode"], s["controlEnabled"], s["cursorKind"], s["message"], s["music"]["track"])')" \
  "(1, False, 2, '', 'ending.mid')"
expect_eq "the money" "$(json_get "$E" '(s["money"]["amount"], s["player"]["level"] >= 3)')" "($gold, True)"
expect_eq "the king is beaten" "$(json_get "$E" '(dict(s["globals"]).get("g.boss_defeated"), [o["uniqueId"] for o in s["objects"] if o["uniqueId"].startswith("goblin")])')" \
  "(1, [])"
# The ending picture fills the screen: probes away from the frame rate's line (top left) and the
# cursor (at the pointer, the centre).
expect_eq "the ending picture" "$(python3 - "$(dirname "$0")/png.py" "$WORK/ending.png" "$DEMO/image/ending.png" <<'PY'
import importlib.util, sys
spec = importlib.util.spec_from_file_location("png", sys.argv[1])
png = importlib.util.module_from_spec(spec); spec.loader.exec_module(png)
_, _, shot = png.read(sys.argv[2])
_, _, image = png.read(sys.argv[3])
print(all(shot[y][x][:3] == image[y][x][:3] for x, y in ((600, 40), (100, 300), (320, 400), (500, 200), (30, 460))))
PY
)" "True"
expect_eq "back on the title" "$(json_get "$WORK/title.json" '(s["mode"], s["music"]["track"])')" "(0, 'title.mid')"

# ---------------------------------------------------------------- a loaded game to game over

# A save of its own in slot 1: the hero in the village just inside its south gate, facing it
# (a save's angle is the heading less 90 degrees: 0 faces south).
ROOT="$WORK/game"
cp -r "$DEMO" "$ROOT"
rm -rf "$ROOT/save"
mkdir "$ROOT/save"
python3 "$SAVE_FILE" --write "$ROOT/save/save1.txt" <<'JSON' || fail "the save"
{"name": "ユウ", "maxHp": 30, "hp": 30, "attack": 5, "defence": 3, "level": 1, "expToNext": 10, "money": 90,
 "position": [0.0, 0.23, 8.0], "angle": 0, "scene": "village.txt", "playTime": 42,
 "items": [["やくそう", 3], ["どくけし", 1]], "equipment": ["木の剣", "----", "旅人の服", "----", "----", "----"],
 "globals": [["g.destination", 2]]}
JSON
# "続きから" at 5, slot 1 at 10, W from 14 into the gate; in the field the hero stands still.
printf '1 move 320 336\n5 click left 320 336\n10 click left 320 128\n14 down W\n' > "$WORK/fall.txt"
play "$ROOT" fall 200
gate="$(frame_of fall '^[0-9]+ touch village_gate$')"
printf '%d up W\n' $((gate + 1)) >> "$WORK/fall.txt"
play "$ROOT" fall 1800 --state "$((gate + 40)):$WORK/fall_field.json" --state "exit:$WORK/over.json"
logged fall "10 load save1.txt ok"
logged fall "10 mode 3 5"
grep -qE "^[0-9]+ scene field\.txt " "$WORK/fall.log" || fail "the loaded game does not reach the field"
expect_eq "in the field" "$(json_get "$WORK/fall_field.json" '(s["mode"], s["scene"], s["player"]["hp"], s["money"]["amount"])')" \
  "(5, 'field.txt', 30, 90)"
over="$(frame_of fall '^[0-9]+ mode 5 2$')"
logged fall "$over music game_over.mid"
grep -qE "^[0-9]+ damage goblin[0-9] hero " "$WORK/fall.log" || fail "no goblin hits the hero"
expect_eq "game over" "$(modes fall)" "0>3 3>5 5>11 11>5 5>12 12>5 5>2 "
expect_eq "the beaten hero" "$(json_get "$WORK/over.json" '(s["mode"], s["player"]["hp"], s["player"]["motion"], s["music"]["track"], s["cameraMode"])')" \
  "(2, 0, 'dead', 'game_over.mid', 1)"
echo "ok"
