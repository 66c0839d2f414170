# A night at the demo's inn through the real program, on a copy of the demo (so that the saves go
# into the copy's save folder) whose hero starts wounded: a new game, the hero walks from the start
# up to the innkeeper and clicks him, pays 10 gold for the night, sleeps through the fade with the
# inn's music and wakes healed to his maximum, and the innkeeper's save point saves into slot 1.
# Back on the title through the main menu, "続きから" loads slot 1, and so does a fresh run of the
# program: both times the game is the one just saved.
source "$(dirname "$0")/lib.sh" "$@"

SAVE_FILE="$SOURCE_DIR/tests/integration/save_file.py"
SAME_GAME="$SOURCE_DIR/tests/integration/same_game.py"
ROOT="$WORK/game"
cp -r "$DEMO" "$ROOT"
rm -rf "$ROOT/save"
# Only the hero's hit points differ from the demo (12 of 30), so that the night shows its cure.
python3 - "$ROOT/basic_data/player_init_info.txt" <<'PY'
import sys
path = sys.argv[1]
lines = open(path, encoding="cp932", newline="").read().split("\r\n")
open(path, "w", encoding="cp932", newline="").write("\r\n".join("hp=12" if l.startswith("hp=") else l for l in lines))
PY

# play NAME FRAMES [OPTIONS...]: a run with the input $WORK/NAME.txt and the log $WORK/NAME.log;
# fails on a non-zero exit.
play() {
  local name="$1" frames="$2"
  shift 2
  SDL_VIDEODRIVER=offscreen game --fast --seed 1 --no-dialogs --frame-clock --frames "$frames" --input "$WORK/$name.txt" \
    --log "$WORK/$name.log" "$@" "$ROOT" > "$WORK/$name.out" 2> "$WORK/$name.err" \
    || fail "$name: exit code $? $(cat "$WORK/$name.err")"
}
logged() {  # logged NAME LINE: the exact line is in the run's log
  grep -qxF "$2" "$WORK/$1.log" || fail "$1: no log line '$2': $(grep -v ' sound footstep' "$WORK/$1.log")"
}
at() {  # at FRAME EXPR: a Python expression over the state of the night's run after that frame
  json_get "$WORK/n$1.json" "$2"
}

# The screen is 640 x 480. Title cells from y 300 (始めから 312, 続きから 336); the choice's two
# cells 216..240 and 240..264; the slot lists (180 x 32) from y 112; the main menu from y 180
# (タイトルに戻る at 276..300).
# In play every pointer move turns the hero by 0.3 degrees a pixel (and the pointer goes back to
# the centre). From the start (0, 0, 0), facing north (-90), 25 pixels to the left turn him to
# -82.5, towards the innkeeper (2, -15.2) in front of the inn; W walks him to about three units
# before him, where the pointer in the middle is on the innkeeper's body and shows the found
# cursor. The click at 72, 5 pixels to the right, turns the hero to a whole -84 degrees (a save
# keeps whole degrees) and starts the innkeeper's script. "泊まる" at 82; the coin, 20 frames, then the fade in (13 frames), 90 frames of sleep and
# the fade out (13 frames); the morning's message waits for the click at 230, and the save point
# opens in the next frame. Slot 1 at 236, the right click at 240 goes back to play; the right click
# at 250 opens the main menu, タイトルに戻る asks and is answered yes at 255, "続きから" at 262 and
# slot 1 at 266.
cat > "$WORK/night.txt" <<'INPUT'
1 move 320 310
5 click left 320 310
8 move 295 240
10 down W
66 up W
72 click left 325 240
80 move 320 228
82 click left 320 228
230 click left 320 240
236 click left 320 128
240 click right 320 240
250 click right 320 240
254 answer yes
255 click left 320 288
262 click left 320 336
266 click left 320 128
INPUT
states=()
for f in 6 71 74 83 118 120 224 231 236 241 255 262 266; do states+=(--state "$f:$WORK/n$f.json"); done
play night 268 "${states[@]}"

grep -qx "save folder: $ROOT/save/" "$WORK/night.out" || fail "where the saves go: $(grep 'save folder' "$WORK/night.out")"
expect_eq "the new game" "$(at 6 '(s["mode"], s["scene"], s["player"]["hp"], s["player"]["maxHp"], s["money"]["amount"])')" \
  "(5, 'village.txt', 12, 30, 100)"

# The innkeeper.
expect_eq "the found cursor over the innkeeper" "$(at 71 '(s["mode"], s["cursorKind"])')" "(5, 1)"
logged night "72 click innkeeper"
expect_eq "his offer" "$(at 74 '(s["mode"], s["message"], s["moneyVisible"], s["selectList"]["name"], s["selectList"]["captions"])')" \
  "(7, '宿屋へようこそ。\n一晩 10 ゴールドですが、お泊まりになりますか?\n', True, 'script_choice', ['泊まる', 'やめておく'])"
logged night "82 select script_choice decision 0 *stay"
# Without the chief's letter the night costs 10 gold.
logged night "83 script innkeeper.txt:17 jump *pay"
logged night "83 money 100 90"
logged night "83 sound coin"
expect_eq "paid" "$(at 83 '(s["mode"], s["money"]["amount"], s["message"])')" "(5, 90, '')"

# The night: the inn's music while the screen is dark, the hit points full (and no more), the
# village's music again in the morning.
logged night "105 music inn.mid"
logged night "105 mode 5 11"
expect_eq "asleep" "$(at 118 '(s["mode"], s["transitionAlpha"], s["music"]["track"], s["music"]["stored"], s["moneyVisible"], s["player"]["hp"])')" \
  "(5, 255, 'inn.mid', 'village.mid', False, 12)"
expect_eq "healed" "$(at 120 '(s["mode"], s["player"]["hp"], s["player"]["maxHp"])')" "(13, 30, 30)"
logged night "210 music village.mid"
expect_eq "the morning" "$(at 224 '(s["mode"], s["transitionAlpha"], s["music"]["track"], s["message"])')" \
  "(8, 0, 'village.mid', 'おはようございます。よく眠れましたか?\n')"

# The save point.
logged night "231 mode 5 4"
expect_eq "the save point" "$(at 231 '(s["mode"], s["cursorKind"], s["message"], s["selectList"]["name"], s["selectList"]["captions"])')" \
  "(4, 2, '冒険の記録をつけていきますか?\n', 'save_list_point', ['1:no data', '2:no data', '3:no data', '4:no data', '5:no data', '6:no data', '7:no data', '8:no data'])"
logged night "236 save save1.txt ok"
expect_eq "slot 1 saved" "$(at 236 '(s["mode"], s["selectList"]["captions"][:2])')" "(4, ['1:ユウ Lv1\n 00:00:07', '2:no data'])"
logged night "240 mode 4 5"
expect_eq "back to play" "$(at 241 '(s["mode"], s["message"], s["controlEnabled"])')" "(5, '', True)"
python3 "$SAVE_FILE" "$ROOT/save/save1.txt" > "$WORK/save1.json" || fail "slot 1 is not a whole save"
# The file keeps the data's angle (the hero's heading less 90 degrees, as in the start point).
expect_eq "slot 1's file" "$(json_get "$WORK/save1.json" '(s["name"], s["hp"], s["maxHp"], s["level"], s["money"], s["scene"], s["angle"], s["playTime"], s["items"], s["equipment"])')" \
  "('ユウ', 30, 30, 1, 90, 'village.txt', -174, 7, [['やくそう', 3], ['どくけし', 1]], ['木の剣', '----', '旅人の服', '----', '----', '----'])"

# The title and the load.
logged night "255 answer yes"
logged night "255 mode 6 0"
logged night "262 mode 0 3"
expect_eq "the load list" "$(at 262 '(s["mode"], s["selectList"]["captions"][:2])')" "(3, ['1:ユウ Lv1\n 00:00:07', '2:no data'])"
logged night "266 load save1.txt ok"
logged night "266 mode 3 5"

# A fresh run: "続きから" first, slot 1.
cat > "$WORK/again.txt" <<'INPUT'
1 move 320 336
5 click left 320 336
10 click left 320 128
INPUT
play again 11 --state "10:$WORK/again10.json"
logged again "10 load save1.txt ok"
logged again "10 mode 3 5"

# The loaded games are the saved one: the scene, where the hero stands and faces, his status and
# equipment, the items, the money, the globals and the play time.
python3 "$SAME_GAME" "$WORK/n236.json" "$WORK/n266.json" "$WORK/again10.json" || fail "a loaded game differs from the saved one"
expect_eq "the saved hero" "$(json_get "$WORK/n236.json" '(s["player"]["name"], s["player"]["hp"], s["player"]["level"], s["money"]["amount"])')" "('ユウ', 30, 1, 90)"
echo "ok"
