# Event scripts through the real program, on a copy of the demo whose player starts in front of
# the first villager and whose scripts are the test's own: clicking the villager within range (the
# found cursor) resumes his script in the same frame and shows his message until a click; a choice
# sets a global variable and jumps to the chosen label; the input box's answer reaches
# sys.input_box_number and the hero's name; a door fades in, changes the scene and fades back out;
# every fatal case ends with its box, exit code 1 and the script line; and the frame arithmetic of
# the timed actions and of two mode switches in one frame.
source "$(dirname "$0")/lib.sh" "$@"

ROOT="$WORK/game"
cp -r "$DEMO" "$ROOT"
# 2.5 units in front of villager1 (-1.2, -5), facing him: the window's centre is on his body.
python3 "$SOURCE_DIR/tools/make_start_point.py" "$ROOT/basic_data/start_point.txt" village.txt -1.2 0 -2.5 180

# script NAME: the script file NAME of the game from standard input (UTF-8, stored as Shift-JIS).
script() {
  iconv -f UTF-8 -t CP932 > "$ROOT/script/$1"
}
# Every run starts from these two: a common script that does nothing, a villager that waits.
reset_scripts() {
  printf 'end\n' | script common_script.txt
  printf 'click_wait\nend\n' | script villager1.txt
}

# play NAME FRAMES [OPTIONS...]: a run with the input $WORK/NAME.txt, the log $WORK/NAME.log and a
# state after every frame ($WORK/NAME.F.json); fails on a non-zero exit.
play() {
  local name="$1" frames="$2"
  shift 2
  local states=()
  for ((f = 1; f <= frames; f++)); do states+=(--state "$f:$WORK/$name.$f.json"); done
  SDL_VIDEODRIVER=offscreen game --fast --seed 1 --frames "$frames" --input "$WORK/$name.txt" --log "$WORK/$name.log" \
    --trace-scripts "${states[@]}" "$@" "$ROOT" > /dev/null 2> "$WORK/$name.err" \
    || fail "$name: exit code $? $(cat "$WORK/$name.err")"
}

# at NAME FRAME EXPR: a Python expression over the state after that frame.
at() {
  json_get "$WORK/$1.$2.json" "$3"
}

# frame_of NAME PATTERN: the frame of the first log line matching the extended regular expression.
frame_of() {
  local line
  line="$(grep -m1 -E "^[0-9]+ $2" "$WORK/$1.log")" || fail "$1: no line like '$2' in the log: $(cat "$WORK/$1.log")"
  echo "${line%% *}"
}

VILLAGER='next(o for o in s["objects"] if o["uniqueId"] == "villager1")'
START='1 move 320 310
5 click left 320 310'

# ---------------------------------------------------------------- talking

reset_scripts
script villager1.txt <<'SCRIPT'
click_wait
face_to_player
こんにちは、旅の方。
msg_wait
msg_clear
end
SCRIPT
printf '%s\n10 click left 320 240\n30 click left 320 240\n' "$START" > "$WORK/talk.txt"
play talk 34

expect_eq "the villager waits for a click" "$(at talk 9 "$VILLAGER[\"action\"][\"state\"]")" "3"
expect_eq "the found cursor over him" "$(at talk 9 's["cursorKind"]')" "1"
# The click released his wait, and his script went on in the same frame.
grep -qx "10 click villager1" "$WORK/talk.log" || fail "no click line at frame 10: $(cat "$WORK/talk.log")"
grep -qx "10 script villager1.txt:2 face_to_player" "$WORK/talk.log" || fail "the script did not go on at frame 10"
wait_frame="$(frame_of talk 'mode 5 8')"
[ "$wait_frame" -lt 30 ] || fail "the message wait began only at frame $wait_frame"
expect_eq "message wait" "$(at talk 29 '(s["mode"], s["cursorKind"], s["message"])')" "(8, -1, 'こんにちは、旅の方。\n')"
expect_eq "where his script stands" "$(at talk 29 "$VILLAGER[\"script\"]")" \
  "{'file': 'villager1.txt', 'line': 5, 'label': ''}"
grep -qx "30 sound next_message" "$WORK/talk.log" || fail "no next_message at the click"
grep -qx "30 mode 8 5" "$WORK/talk.log" || fail "the click did not return to play"
expect_eq "play again, the message cleared" "$(at talk 31 '(s["mode"], s["message"])')" "(5, '')"
expect_eq "waiting for the next click" "$(at talk 34 "($VILLAGER[\"action\"][\"state\"], s[\"cursorKind\"])")" "(3, 1)"

# ---------------------------------------------------------------- a choice

reset_scripts
script villager1.txt <<'SCRIPT'
click_wait
set_var s.asked 1
init_select 2
add_select はい ans_yes
add_select いいえ ans_no
do_select
jump_select
end
ans_yes
set_var g.answer 1
end
ans_no
set_var g.answer 2
end
SCRIPT
# Two cells of 250 x 24 centred on the 640 x 480 screen: "いいえ" from y 240 to 264.
printf '%s\n10 click left 320 240\n14 click left 250 252\n' "$START" > "$WORK/choice.txt"
play choice 16
expect_eq "the choice opened in the click's frame" \
  "$(at choice 10 '(s["mode"], s["cursorKind"], s["selectList"]["name"], s["selectList"]["cells"])')" \
  "(7, 2, 'script_choice', 2)"
grep -qx "14 select script_choice decision 1 ans_no" "$WORK/choice.log" || fail "no decision: $(cat "$WORK/choice.log")"
expect_eq "back in play" "$(at choice 14 's["mode"]')" "5"
grep -qx "15 script villager1.txt:7 jump ans_no" "$WORK/choice.log" || fail "no jump to ans_no: $(cat "$WORK/choice.log")"
grep -qx "15 var g.answer 0 2" "$WORK/choice.log" || fail "no change of g.answer"
expect_eq "the global" "$(at choice 15 's["globals"]')" "[['g.answer', 2]]"
expect_eq "the label jumped to" "$(at choice 15 "$VILLAGER[\"script\"][\"label\"]")" "ans_no"
expect_eq "his own variables" "$(at choice 15 "$VILLAGER[\"vars\"]")" "[['s.asked', 1]]"
expect_eq "no script, no place in one" "$(at choice 15 'next(o for o in s["objects"] if o["uniqueId"] == "sky")["script"]')" "None"

# ---------------------------------------------------------------- the input box

reset_scripts
script common_script.txt <<'SCRIPT'
if_var g.asked == 0 done
set_var g.asked 1
input_box_set_caption 名前を入れてください
input_box_set_value ""
input_box_do
set_player_name
set_var g.number sys.input_box_number
set_var tmp.seen 1
end
done
end
SCRIPT
printf '%s\n8 text "42"\n9 tap RETURN\n' "$START" > "$WORK/ask.txt"
play ask 12
expect_eq "the box is up" "$(at ask 8 '(s["mode"], s["inputBox"]["shown"], s["inputBox"]["caption"], s["inputBox"]["value"])')" \
  "(10, True, '名前を入れてください', '42')"
expect_eq "Enter closed it" "$(at ask 9 '(s["mode"], s["inputBox"]["text"], s["inputBox"]["cancelled"])')" "(5, '42', False)"
expect_eq "the hero's name" "$(at ask 10 's["player"]["name"]')" "42"
expect_eq "the number" "$(at ask 10 's["globals"]')" "[['g.asked', 1], ['g.number', 42]]"
expect_eq "the process's variables" "$(at ask 10 's["temps"]')" "[['tmp.seen', 1]]"
expect_eq "the common script jumps past it now, and starts again from the top" "$(at ask 12 's["commonScript"]')" \
  "{'file': 'common_script.txt', 'line': 1, 'label': 'done'}"

# ---------------------------------------------------------------- a door

reset_scripts
script villager1.txt <<'SCRIPT'
click_wait
transition_in
set_var g.door 1
load_scene file_name=field.txt pos=0,0,0 angle_y=90
SCRIPT
script common_script.txt <<'SCRIPT'
if_var g.door == 1 stay
set_var g.door 0
transition_out
end
stay
end
SCRIPT
printf '%s\n10 click left 320 240\n' "$START" > "$WORK/door.txt"
play door 45
expect_eq "fading in" "$(at door 10 '(s["mode"], s["transitionAlpha"])')" "(11, 0)"
expect_eq "covered" "$(at door 23 '(s["mode"], s["transitionAlpha"])')" "(5, 255)"
# The frame after the fade: the request, carried out at the end of that same frame.
grep -qx "24 scene field.txt [0-9]*" "$WORK/door.log" || fail "no scene change at frame 24: $(cat "$WORK/door.log")"
expect_eq "the new scene, the player where the door put him" \
  "$(at door 24 '(s["scene"], [float(v) for v in s["player"]["position"][::2]], s["sceneRequest"]["requested"], s["mode"])')" \
  "('field.txt', [0.0, 0.0], False, 5)"
# Turned from the start point's 180 degrees to the door's 90 (the state's heading turns the same).
expect_eq "the player's new angle" \
  "$(python3 -c "print(round((($(at door 24 's["player"]["angle"]')) - ($(at door 23 's["player"]["angle"]'))) % 360, 2))")" "270.0"
expect_eq "still covered, fading out" "$(at door 25 '(s["mode"], s["transitionAlpha"], s["globals"])')" \
  "(12, 255, [['g.door', 0]])"
expect_eq "nearly uncovered" "$(at door 37 '(s["mode"], s["transitionAlpha"])')" "(12, 15)"
expect_eq "uncovered" "$(at door 38 '(s["mode"], s["transitionAlpha"])')" "(5, 0)"
grep -qx "24 music field.mid" "$WORK/door.log" || fail "no field music"

# ---------------------------------------------------------------- deleting the player

# The common script belongs to the player: its delete is refused by the world (and logged), the
# rest of the command still applies (back to the first line, the turn over). The world update
# of the same frame refuses it.
reset_scripts
script common_script.txt <<'SCRIPT'
if_var g.deleted == 0 done
set_var g.deleted 1
delete
msg never
end
done
end
SCRIPT
printf '%s\n' "$START" > "$WORK/delete.txt"
play delete 8
grep -qE "^6 kill-refused .*hero$" "$WORK/delete.log" || fail "no refused kill: $(cat "$WORK/delete.log")"
expect_eq "the player stays" "$(at delete 8 '(s["player"] is not None, s["objects"][-1]["class"], s["objects"][-1]["alive"])')" \
  "(True, 'Player', 1)"
expect_eq "the script went back to its first line" "$(at delete 6 '(s["commonScript"]["line"], s["message"])')" "(1, '')"
expect_eq "and jumps past it next time" "$(at delete 8 's["commonScript"]["label"]')" "done"

# ---------------------------------------------------------------- the frame arithmetic

# wait 30 started at frame N goes on at N + 32; a rot of 90 degrees at 3 a frame at N + 31.
reset_scripts
script villager1.txt <<'SCRIPT'
wait 30
rot speed=3 max=90 axis=y
msg done
end
SCRIPT
printf '%s\n' "$START" > "$WORK/timing.txt"
play timing 72
waited="$(frame_of timing 'script villager1.txt:1 wait')"
turned="$(frame_of timing 'script villager1.txt:2 rot')"
shown="$(frame_of timing 'script villager1.txt:3 msg')"
expect_eq "wait 30 goes on after" "$((turned - waited))" "32"
expect_eq "rot 90 by 3 goes on after" "$((shown - turned))" "31"
expect_eq "turned by 90 degrees" \
  "$(python3 -c "d = (($(at timing "$shown" "$VILLAGER[\"angleY\"]")) - ($(at timing "$turned" "$VILLAGER[\"angleY\"]"))) % 360; print(round(min(d, 360 - d), 2))")" \
  "90.0"

# The common script waits for a click on its message, the villager's script then opens a choice
# in the same frame: the choice is in force.
reset_scripts
script common_script.txt <<'SCRIPT'
msg 先に
msg_wait
end
SCRIPT
script villager1.txt <<'SCRIPT'
init_select 1
add_select あと later
do_select
end
SCRIPT
printf '%s\n' "$START" > "$WORK/both.txt"
play both 7
expect_eq "both switched in frame 6, the later one holds" "$(at both 6 '(s["mode"], s["cursorKind"], s["message"])')" \
  "(7, 2, '先に\n')"
grep -q "^6 mode 5 7$" "$WORK/both.log" || fail "no switch to the choice: $(cat "$WORK/both.log")"

# ---------------------------------------------------------------- fatal errors

# line 2 of the common script: its box (stderr with --no-dialogs), exit code 1, the line named. A
# music file beside the data root is out of the scripts' reach like a missing one.
cp "$DEMO/bgm/field.mid" "$WORK/outside.mid"
while IFS='|' read -r command caption text; do
  reset_scripts
  printf 'msg before\n%s\nend\n' "$command" | script common_script.txt
  printf '%s\n' "$START" > "$WORK/fatal.txt"
  set +e
  SDL_VIDEODRIVER=offscreen game --fast --frames 20 --input "$WORK/fatal.txt" --log "$WORK/fatal.log" "$ROOT" \
    > /dev/null 2> "$WORK/fatal.err"
  code=$?
  set -e
  expect_eq "exit code of '$command'" "$code" "1"
  grep -q "$caption" "$WORK/fatal.err" || fail "'$command': no $caption box: $(cat "$WORK/fatal.err")"
  grep -qF "$text" "$WORK/fatal.err" || fail "'$command': the box does not say '$text': $(cat "$WORK/fatal.err")"
  grep -qF "common_script.txt:2" "$WORK/fatal.err" || fail "'$command': the script line is not named: $(cat "$WORK/fatal.err")"
  grep -qx "6 exit 1" "$WORK/fatal.log" || fail "'$command': no exit at frame 6: $(cat "$WORK/fatal.log")"
done <<'CASES'
goto nowhere|ScriptMgr::Search|ラベルが見つかりません:nowhere
op_other_object nobody|ScriptMgr::Update2|ユニークIDが見つかりませんでした:nobody
play_sound nothing|CSoundDBMgr::Play|IDが存在しません:nothing
load_bgm_id nothing|CBGMDBMgr::Track|IDが存在しません:nothing
load_bgm ../../outside.mid|CDirectShow::LoadFile|outside.mid
CASES

echo "ok"
