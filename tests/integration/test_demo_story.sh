# The demo's event scripts through the real program, with a fixed seed: the villager by the path
# talks when clicked (the message window waits, mode 8), asks where the hero is going and keeps
# the answer in a global variable, and greets the hero by that answer the next time; the priest
# names the hero through the input box; the chief asks the hero to take on the field's goblins and,
# the errand taken, gives his letter and herbs; the gate at the south end of the
# village covers the screen, moves the player to the field's arrival point with the field's music
# and uncovers it again, and the field's gate leads back into the village.
source "$(dirname "$0")/lib.sh" "$@"

# play ROOT INPUT FRAMES [OPTIONS...]: one run of the program with the seed every run here uses.
play() {
  local root="$1" input="$2" frames="$3"
  shift 3
  SDL_VIDEODRIVER=offscreen game --fast --seed 1 --no-dialogs --frames "$frames" --input "$input" "$@" "$root" \
    > /dev/null 2> "$WORK/err.txt" || fail "run on $root with $input: exit code $? $(cat "$WORK/err.txt")"
}

# logged LOG LINE: the log has exactly this line.
logged() {
  grep -qxF "$2" "$1" || fail "no line '$2' in the log: $(grep -v -E ' (sound footstep|equip|item)( |$)' "$1")"
}

# frame_of LOG PATTERN: the frame of the first line matching the extended regular expression.
frame_of() {
  local line
  line="$(grep -m1 -E "$2" "$1")" || fail "no line like '$2' in the log: $(grep -v -E ' (sound footstep|equip|item)( |$)' "$1")"
  echo "${line%% *}"
}

START='1 move 320 310
5 click left 320 310'

# ---------------------------------------------------------------- the villager by the path

# The pointer turns the player towards him and W walks up to him (as in test_field); a click at
# 40 starts his script, which turns him to the player and shows his greeting. The click at 50
# ends the message wait and the choice opens (one column of two cells, centred: 216..240 and
# 240..264); the second cell, "村の外の野原へ", is clicked at 56. His answer waits for the click at
# 62; the click at 70 on him again starts his second greeting, which follows the answer.
cat > "$WORK/talk.txt" <<SCRIPT
$START
8 move 365 240
10 down W
21 up W
40 click left 320 240
50 click left 320 240
54 move 320 252
56 click left 320 252
62 click left 320 240
70 click left 320 240
SCRIPT
play "$DEMO" "$WORK/talk.txt" 80 --log "$WORK/talk.log" --state "39:$WORK/t39.json" --state "45:$WORK/t45.json" \
  --state "55:$WORK/t55.json" --state "60:$WORK/t60.json" --state "66:$WORK/t66.json" --state "80:$WORK/t80.json"
expect_eq "before the click" "$(json_get "$WORK/t39.json" '(s["mode"], s["message"], s["globals"])')" "(5, '', [])"
logged "$WORK/talk.log" "40 click villager1"
T45="$WORK/t45.json"
expect_eq "greeting" "$(json_get "$T45" '(s["mode"], s["message"])')" "(8, 'ようこそ、まほろばの村へ。\n旅の方ですね。\n')"
# Reading the variable that tells whether he talked before created it with 0.
expect_eq "globals while he greets" "$(json_get "$T45" 's["globals"]')" "[['g.villager1_talked', 0]]"
T55="$WORK/t55.json"
expect_eq "the choice" "$(json_get "$T55" '(s["mode"], s["cursorKind"], s["selectList"]["name"], s["selectList"]["cells"], s["message"])')" \
  "(7, 2, 'script_choice', 2, 'どちらへ行くのですか?\n')"
logged "$WORK/talk.log" "56 select script_choice decision 1 *to_field"
logged "$WORK/talk.log" "57 var g.destination 0 2"
T60="$WORK/t60.json"
expect_eq "the answer" "$(json_get "$T60" '(s["mode"], s["message"].splitlines()[0])')" "(8, '野原へは、うしろの道を南へ行けば出られます。')"
expect_eq "the choice in a global" "$(json_get "$T60" 's["globals"]')" "[['g.destination', 2], ['g.villager1_talked', 0]]"
T66="$WORK/t66.json"
expect_eq "after the talk" "$(json_get "$T66" '(s["mode"], s["message"], s["globals"])')" \
  "(5, '', [['g.destination', 2], ['g.villager1_talked', 1]])"
expect_eq "his script waits again" "$(json_get "$T66" 'next(o for o in s["objects"] if o["uniqueId"] == "villager1")["action"]["state"]')" "3"
expect_eq "the second greeting" "$(json_get "$WORK/t80.json" '(s["mode"], s["message"])')" "(8, '野原のゴブリンには気をつけてくださいね。\n')"

# ---------------------------------------------------------------- the priest names the hero

# A copy of the demo that starts the player two units in front of the priest, facing him. His
# greeting waits for the click at 30, the input box opens; the name is typed after the two
# letters of the name the box offers are deleted, and Enter confirms it at 40.
PRIEST="$WORK/priest"
cp -r "$DEMO" "$PRIEST"
python3 "$SOURCE_DIR/tools/make_start_point.py" "$PRIEST/basic_data/start_point.txt" village.txt 1.86 0.3 -4.64 202
cat > "$WORK/priest.txt" <<SCRIPT
$START
20 click left 320 240
30 click left 320 240
34 tap BACK
36 tap BACK
38 text "タケル"
40 tap RETURN
50 click left 320 240
SCRIPT
play "$PRIEST" "$WORK/priest.txt" 60 --log "$WORK/priest.log" --state "33:$WORK/p33.json" --state "45:$WORK/p45.json" \
  --state "60:$WORK/p60.json"
logged "$WORK/priest.log" "20 click priest"
expect_eq "the input box" "$(json_get "$WORK/p33.json" '(s["mode"], s["inputBox"]["shown"], s["inputBox"]["caption"], s["inputBox"]["value"])')" \
  "(10, True, '名前を入力してください', 'ユウ')"
expect_eq "the hero's new name" "$(json_get "$WORK/p45.json" '(s["mode"], s["player"]["name"], s["message"])')" \
  "(8, 'タケル', 'よいお名前です。神のご加護がありますように。\n')"
expect_eq "after the priest" "$(json_get "$WORK/p60.json" '(s["mode"], s["message"], s["player"]["name"], s["globals"])')" \
  "(5, '', 'タケル', [['g.priest_named', 1]])"

# ---------------------------------------------------------------- the chief's errand and gift

# A copy of the demo that starts the player two units in front of the chief, facing him. His
# greeting waits for the click at 30; his request offers two cells (216..240 and 240..264), and
# the first, "引き受ける", is clicked at 36; his thanks wait for the click at 46, the gift's
# message for the one at 56, his advice for the one at 66.
CHIEF="$WORK/chief"
cp -r "$DEMO" "$CHIEF"
python3 "$SOURCE_DIR/tools/make_start_point.py" "$CHIEF/basic_data/start_point.txt" village.txt 4 0.3 -8.5 270
cat > "$WORK/chief.txt" <<SCRIPT
$START
20 click left 320 240
30 click left 320 240
34 move 320 228
36 click left 320 228
46 click left 320 240
56 click left 320 240
66 click left 320 240
SCRIPT
play "$CHIEF" "$WORK/chief.txt" 76 --log "$WORK/chief.log" --state "25:$WORK/c25.json" --state "33:$WORK/c33.json" \
  --state "50:$WORK/c50.json" --state "60:$WORK/c60.json" --state "76:$WORK/c76.json"
logged "$WORK/chief.log" "20 click chief"
expect_eq "his greeting" "$(json_get "$WORK/c25.json" '(s["mode"], s["message"])')" "(8, 'わしがこの村の村長じゃ。よう来てくださった。\n')"
expect_eq "his request" "$(json_get "$WORK/c33.json" '(s["mode"], s["selectList"]["name"], s["selectList"]["captions"], s["message"].splitlines()[0])')" \
  "(7, 'script_choice', ['引き受ける', '今はやめておく'], 'じつは、南の野原にゴブリンが群れをなして出て、')"
logged "$WORK/chief.log" "36 select script_choice decision 0 *accept"
expect_eq "the gift" "$(json_get "$WORK/c50.json" '(s["mode"], s["message"], [(i["name"], i["count"]) for i in s["items"]])')" \
  "(8, '村長の手紙と やくそう 2 つを受け取った。\n', [('やくそう', 5), ('どくけし', 1), ('村長の手紙', 1)])"
expect_eq "his advice" "$(json_get "$WORK/c60.json" '(s["mode"], s["message"].splitlines()[0])')" "(8, '手紙を見せれば、宿屋はただで泊めてくれる。')"
expect_eq "after the chief" "$(json_get "$WORK/c76.json" '(s["mode"], s["message"], s["globals"])')" \
  "(5, '', [['g.boss_defeated', 0], ['g.chief_met', 1], ['g.chief_quest', 1], ['g.chief_thanked', 0], ['g.field_cleared', 0]])"

# ---------------------------------------------------------------- the gates

# Two moves of 300 pixels right of the centre turn the player by 180 degrees, to face the gate
# behind the start (the south end of the path); W walks it there. A first run finds the frame in
# which it touches the gate; the second run lets W go right after that touch (the gate has taken
# control away), turns the player round in the field once the field is uncovered and walks it to
# the field's gate.
TO_GATE="$START
8 move 620 240
9 move 620 240
12 down W"
printf '%s\n' "$TO_GATE" > "$WORK/probe.txt"
play "$DEMO" "$WORK/probe.txt" 150 --log "$WORK/probe.log"
t1="$(frame_of "$WORK/probe.log" '^[0-9]+ touch village_gate$')"
back=$((t1 + 32))  # the field is uncovered by then (13 frames of fade each way)
printf '%s\n%d up W\n%d move 620 240\n%d move 620 240\n%d down W\n' "$TO_GATE" $((t1 + 1)) "$back" $((back + 1)) $((back + 3)) \
  > "$WORK/gates.txt"
play "$DEMO" "$WORK/gates.txt" $((back + 150)) --log "$WORK/gates.log" --state "$((t1 + 7)):$WORK/fading.json" \
  --screenshot "$((t1 + 13)):$WORK/covered.png" --state "$((t1 + 14)):$WORK/arrived.json" \
  --state "$((t1 + 29)):$WORK/field.json"
L="$WORK/gates.log"
expect_eq "the same touch" "$(frame_of "$L" '^[0-9]+ touch village_gate$')" "$t1"
# The touch: the door sound and the fade in at once; 13 frames later the screen is covered and
# the gate's script asks for the field, which is loaded at the end of that frame with its music;
# in the next frame the common script uncovers it, in 13 frames.
logged "$L" "$t1 sound door"
logged "$L" "$t1 mode 5 11"
logged "$L" "$((t1 + 13)) mode 11 5"
logged "$L" "$((t1 + 14)) var tmp.door 0 1"
grep -qE "^$((t1 + 14)) scene field.txt [0-9]+$" "$L" || fail "the field is not loaded at $((t1 + 14)): $(grep -E '^[0-9]+ scene ' "$L")"
logged "$L" "$((t1 + 14)) music field.mid"
logged "$L" "$((t1 + 15)) var tmp.door 1 0"
logged "$L" "$((t1 + 15)) mode 5 12"
logged "$L" "$((t1 + 28)) mode 12 5"
expect_eq "fading in" "$(json_get "$WORK/fading.json" '(s["mode"], s["transitionAlpha"], s["controlEnabled"], s["scene"])')" \
  "(11, 140, False, 'village.txt')"
# The transition image covers the world; it is one colour.
expect_eq "covered" "$(python3 - "$(dirname "$0")/png.py" "$WORK/covered.png" "$DEMO/image/transition.png" <<'PY'
import importlib.util, sys
spec = importlib.util.spec_from_file_location("png", sys.argv[1])
png = importlib.util.module_from_spec(spec); spec.loader.exec_module(png)
_, _, shot = png.read(sys.argv[2])
_, _, image = png.read(sys.argv[3])
print(all(shot[y][x][:3] == image[y][x][:3] for x, y in ((320, 240), (100, 400), (600, 100), (320, 470))))
PY
)" "True"
A="$WORK/arrived.json"
expect_eq "in the field" "$(json_get "$A" '(s["scene"], s["transitionAlpha"], s["controlEnabled"], s["music"]["track"], s["music"]["playing"])')" \
  "('field.txt', 255, True, 'field.mid', True)"
# Where the village's gate puts the player: the field's origin, facing north (-Z) to the goblins.
expect_eq "arrival point" "$(json_get "$A" '[round(float(v), 3) for v in s["player"]["position"][::2]] + [round(float(s["player"]["angle"]))]')" \
  "[0.0, 0.0, -90]"
expect_eq "the field's objects" "$(json_get "$A" '[u in [o["uniqueId"] for o in s["objects"]] for u in ("villager1", "goblin1", "field_gate")]')" \
  "[False, True, True]"
expect_eq "uncovered" "$(json_get "$WORK/field.json" '(s["mode"], s["transitionAlpha"], s["globals"])')" "(5, 0, [])"

# Back: the field's gate, the same fades, the village again with its music, a few steps inside
# the village's gate and facing north into the village.
t2="$(frame_of "$L" '^[0-9]+ touch field_gate$')"
logged "$L" "$t2 mode 5 11"
grep -qE "^$((t2 + 14)) scene village.txt [0-9]+$" "$L" || fail "the village is not loaded at $((t2 + 14)): $(grep -E '^[0-9]+ scene ' "$L")"
logged "$L" "$((t2 + 14)) music village.mid"
logged "$L" "$((t2 + 15)) mode 5 12"
logged "$L" "$((t2 + 28)) mode 12 5"
play "$DEMO" "$WORK/gates.txt" $((t2 + 29)) --state "$((t2 + 14)):$WORK/home.json" --state "$((t2 + 29)):$WORK/home29.json"
H="$WORK/home.json"
expect_eq "back in the village" "$(json_get "$H" '(s["scene"], s["music"]["track"], [round(float(v), 3) for v in s["player"]["position"][::2]], round(float(s["player"]["angle"])))')" \
  "('village.txt', 'village.mid', [0.0, 8.0], -90)"
expect_eq "the village's objects" "$(json_get "$H" '[u in [o["uniqueId"] for o in s["objects"]] for u in ("villager1", "goblin1", "village_gate")]')" \
  "[True, False, True]"
expect_eq "uncovered at home" "$(json_get "$WORK/home29.json" '(s["mode"], s["transitionAlpha"], s["controlEnabled"])')" "(5, 0, True)"
echo "ok"
