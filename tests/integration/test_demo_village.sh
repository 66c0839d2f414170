# The demo's village through the real program, with a fixed seed: the priest asks the hero's name
# (a cancel keeps it and he asks again; a second visit offers a prayer or a new name); the chief's
# errand can be declined (he asks again next time), and once the field's pack is beaten he gives
# the iron sword and gold and sends the hero after the goblins' king, and after the king his last
# words; the lever by the square switches the square's three lamps off and on (their lights, the
# lever's model, a darker square); the signpost by the path shows its directions; the iron sword
# bought from the merchant and equipped in the main menu replaces the wooden sword in the hero's
# right hand.
source "$(dirname "$0")/lib.sh" "$@"
PNG="$(dirname "$0")/png.py"

# play ROOT NAME FRAMES [OPTIONS...]: a run on ROOT with the input $WORK/NAME.txt and the log
# $WORK/NAME.log; fails on a non-zero exit.
play() {
  local root="$1" name="$2" frames="$3"
  shift 3
  SDL_VIDEODRIVER=offscreen game --fast --seed 1 --no-dialogs --frames "$frames" --input "$WORK/$name.txt" \
    --log "$WORK/$name.log" "$@" "$root" > /dev/null 2> "$WORK/$name.err" \
    || fail "$name: exit code $? $(cat "$WORK/$name.err")"
}
logged() {  # logged NAME LINE: the exact line is in the run's log
  grep -qxF "$2" "$WORK/$1.log" || fail "$1: no log line '$2': $(grep -v -E ' (sound footstep|equip|item)( |$)' "$WORK/$1.log")"
}
at() {  # at NAME FRAME EXPR: a Python expression over the state of run NAME after that frame
  json_get "$WORK/$1.$2.json" "$3"
}
# states NAME FRAME...: the --state options for those frames of run NAME.
states() {
  local name="$1" f
  shift
  for f in "$@"; do printf -- '--state\n%s:%s\n' "$f" "$WORK/$name.$f.json"; done
}
# copy NAME X Y Z ANGLE: a copy of the demo whose hero starts there.
copy() {
  rm -rf "${WORK:?}/$1"
  cp -r "$DEMO" "$WORK/$1"
  python3 "$SOURCE_DIR/tools/make_start_point.py" "$WORK/$1/basic_data/start_point.txt" village.txt "$2" "$3" "$4" "$5"
}

START='1 move 320 310
5 click left 320 310'
ITEMS='[(i["name"], i["count"]) for i in s["items"]]'
# One column of cells 24 high, centred on the 480-pixel screen: two cells from y 216, three from
# 204, five (the main menu) from 180, six from 168.

# ---------------------------------------------------------------- the priest

# Two units in front of the priest, facing him. The greeting waits for the click at 30, the input
# box opens and Escape cancels it at 34: the name stays, and the next talk (50) asks again; this
# time "ハナ" is typed over the offered name and Enter confirms it at 70. The third talk (90)
# offers a choice of three: the prayer (96), and in the fourth talk (116) a new name, which opens
# the box again (122) and keeps the offered "ユウ" (Enter at 126).
copy priest 1.86 0.3 -4.64 202
cat > "$WORK/priest.txt" <<SCRIPT
$START
20 click left 320 240
30 click left 320 240
34 tap ESCAPE
44 click left 320 240
50 click left 320 240
60 click left 320 240
64 tap BACK
66 tap BACK
68 text "ハナ"
70 tap RETURN
80 click left 320 240
90 click left 320 240
94 move 320 240
96 click left 320 240
106 click left 320 240
116 click left 320 240
122 click left 320 216
126 tap RETURN
136 click left 320 240
SCRIPT
mapfile -t opts < <(states priest 25 33 36 48 62 75 85 93 100 110 120 125 130 140)
play "$WORK/priest" priest 140 "${opts[@]}"
logged priest "20 click priest"
expect_eq "his greeting" "$(at priest 25 '(s["mode"], s["message"].splitlines())')" \
  "(8, ['ようこそ、旅の方。わたしはこの村の神官です。', '旅のご加護を祈るまえに、お名前を教えてください。'])"
expect_eq "the input box" "$(at priest 33 '(s["mode"], s["inputBox"]["shown"], s["inputBox"]["caption"], s["inputBox"]["value"])')" \
  "(10, True, '名前を入力してください', 'ユウ')"
expect_eq "cancelled: the name stays" "$(at priest 36 '(s["mode"], s["inputBox"]["shown"], s["player"]["name"], s["message"])')" \
  "(8, False, 'ユウ', 'お名前は、またいつでも教えてくださいね。\n')"
expect_eq "not named yet" "$(at priest 48 '(s["mode"], s["globals"])')" "(5, [['g.priest_named', 0]])"
expect_eq "he asks again" "$(at priest 62 '(s["mode"], s["inputBox"]["shown"])')" "(10, True)"
expect_eq "named" "$(at priest 75 '(s["mode"], s["player"]["name"], s["message"])')" \
  "(8, 'ハナ', 'よいお名前です。神のご加護がありますように。\n')"
expect_eq "the name kept" "$(at priest 85 '(s["mode"], s["player"]["name"], s["globals"])')" "(5, 'ハナ', [['g.priest_named', 1]])"
expect_eq "the second visit's choice" \
  "$(at priest 93 '(s["mode"], s["selectList"]["name"], s["selectList"]["captions"], s["message"])')" \
  "(7, 'script_choice', ['名前を変えたい', 'お祈りを', 'なんでもない'], 'また来ましたね。何をお望みですか?\n')"
logged priest "96 select script_choice decision 1 *pray"
logged priest "97 sound level_up"
expect_eq "the prayer" "$(at priest 100 '(s["mode"], s["message"].splitlines()[-1], s["player"]["hp"])')" \
  "(8, '体が軽くなった。体力が少し回復した。', 30)"
logged priest "122 select script_choice decision 0 *ask_name"
expect_eq "a new name asked" "$(at priest 125 '(s["mode"], s["inputBox"]["value"], s["player"]["name"])')" "(10, 'ユウ', 'ハナ')"
expect_eq "renamed" "$(at priest 130 '(s["mode"], s["player"]["name"])')" "(8, 'ユウ')"
expect_eq "after the priest" "$(at priest 140 '(s["mode"], s["message"], s["globals"])')" "(5, '', [['g.priest_named', 1]])"

# ---------------------------------------------------------------- the chief

# Two units in front of the chief, facing him. His greeting waits for the click at 30, the
# request's second cell, "今はやめておく", is clicked at 36, the answer waits for 46; the next talk
# (56) greets the hero as one he has met and asks again (66).
copy chief 4 0.3 -8.5 270
cat > "$WORK/decline.txt" <<SCRIPT
$START
20 click left 320 240
30 click left 320 240
34 move 320 252
36 click left 320 252
46 click left 320 240
56 click left 320 240
66 click left 320 240
SCRIPT
mapfile -t opts < <(states decline 33 40 50 60 70)
play "$WORK/chief" decline 70 "${opts[@]}"
expect_eq "his request" "$(at decline 33 '(s["mode"], s["selectList"]["captions"])')" "(7, ['引き受ける', '今はやめておく'])"
logged decline "36 select script_choice decision 1 *decline"
expect_eq "declined" "$(at decline 40 '(s["mode"], s["message"])')" "(8, 'そうか……。気が変わったら、また来てくだされ。\n')"
expect_eq "no gift" "$(at decline 50 "(s['mode'], $ITEMS, s['money']['amount'], [g for g in s['globals'] if g[0] in ('g.chief_met', 'g.chief_quest')])")" \
  "(5, [('やくそう', 3), ('どくけし', 1)], 100, [['g.chief_met', 1], ['g.chief_quest', 0]])"
expect_eq "met again" "$(at decline 60 '(s["mode"], s["message"])')" "(8, 'おお、旅の方。また来てくださったか。\n')"
expect_eq "asked again" "$(at decline 70 '(s["mode"], s["selectList"]["captions"])')" "(7, ['引き受ける', '今はやめておく'])"

# The same place with the field's pack beaten (the flag the common script sets after the fourth
# goblin, set here from the first frame): the thanks (20), the iron sword and 100 gold with the
# money shown (30), the errand of the goblins' king (40); the next talk (60) reminds the hero of it.
common="$WORK/chief/script/common_script.txt"
cp "$DEMO/script/common_script.txt" "$common.orig"
{ printf 'set_var g.field_cleared 1\r\n'; cat "$common.orig"; } > "$common"
cat > "$WORK/reward.txt" <<SCRIPT
$START
20 click left 320 240
30 click left 320 240
40 click left 320 240
50 click left 320 240
60 click left 320 240
SCRIPT
mapfile -t opts < <(states reward 25 35 45 55 65)
play "$WORK/chief" reward 65 "${opts[@]}"
expect_eq "his thanks" "$(at reward 25 '(s["mode"], s["message"].splitlines()[0])')" "(8, 'ゴブリンの群れを退治してくれたそうじゃな。')"
expect_eq "the reward" "$(at reward 35 "(s['mode'], s['message'], s['moneyVisible'], s['money']['amount'], $ITEMS)")" \
  "(8, '鉄の剣と 100 ゴールドを受け取った。\n', True, 200, [('やくそう', 3), ('どくけし', 1), ('鉄の剣', 1)])"
logged reward "31 sound coin"
expect_eq "the king's errand" "$(at reward 45 '(s["mode"], s["moneyVisible"], s["message"].splitlines())')" \
  "(8, False, ['じゃが、群れを率いるゴブリンの王が、', 'まだ野原の北に残っておる。どうか倒してくだされ。'])"
expect_eq "thanked once" "$(at reward 55 '(s["mode"], [g for g in s["globals"] if g[0] == "g.chief_thanked"])')" \
  "(5, [['g.chief_thanked', 1]])"
expect_eq "the reminder" "$(at reward 65 "(s['mode'], s['message'].splitlines()[0], s['money']['amount'], $ITEMS)")" \
  "(8, 'ゴブリンの王は、野原の北におる。', 200, [('やくそう', 3), ('どくけし', 1), ('鉄の剣', 1)])"

# And with the king beaten (the flag the field's boss sets): his last words.
{ printf 'set_var g.boss_defeated 1\r\n'; cat "$common.orig"; } > "$common"
printf '%s\n20 click left 320 240\n' "$START" > "$WORK/farewell.txt"
mapfile -t opts < <(states farewell 25)
play "$WORK/chief" farewell 25 "${opts[@]}"
expect_eq "his last words" "$(at farewell 25 '(s["mode"], s["message"].splitlines())')" \
  "(8, ['ゴブリンの王を倒してくださったか!', 'これで村に平和がもどった。', 'そなたこそ、まほろばの村の英雄じゃ。'])"

# ---------------------------------------------------------------- the square's lamps

# East of the lever post, facing west: the post in the middle, the square's west lamp left of it
# and the shop's wall beyond. The click at 20 lowers the lever and puts out the three lamps of the
# square (the lamp on the path behind the start stays lit); the click at 40 lights them again.
copy lamps 0.2 0.3 -8.4 90
cat > "$WORK/lamps.txt" <<SCRIPT
$START
20 click left 320 240
30 click left 320 240
40 click left 320 240
50 click left 320 240
SCRIPT
mapfile -t opts < <(states lamps 18 25 35 45 55)
play "$WORK/lamps" lamps 55 "${opts[@]}" --screenshot "18:$WORK/lit.png" --screenshot "35:$WORK/dark.png" \
  --screenshot "55:$WORK/relit.png"
LAMPS='[(o["uniqueId"], o["lightOn"]) for o in s["objects"] if o["class"] == "LightObject"]'
SWITCH='next(o["modelId"] for o in s["objects"] if o["uniqueId"] == "lamp_switch")'
expect_eq "lit at the start" "$(at lamps 18 "($LAMPS, $SWITCH)")" \
  "([('lamp_square_west', True), ('lamp_square_east', True), ('lamp_inn', True), ('lamp_path', True)], 'lamp_switch_on')"
logged lamps "20 click lamp_switch"
logged lamps "20 sound decision"
expect_eq "put out" "$(at lamps 25 "(s['mode'], s['message'], $LAMPS, $SWITCH)")" \
  "(8, 'レバーを下ろすと、広場のランプが消えた。\n', [('lamp_square_west', False), ('lamp_square_east', False), ('lamp_inn', False), ('lamp_path', True)], 'lamp_switch_off')"
expect_eq "still out after the message" "$(at lamps 35 "(s['mode'], $LAMPS)")" \
  "(5, [('lamp_square_west', False), ('lamp_square_east', False), ('lamp_inn', False), ('lamp_path', True)])"
expect_eq "lit again" "$(at lamps 45 "(s['mode'], s['message'], $LAMPS, $SWITCH)")" \
  "(8, 'レバーを上げると、広場のランプがともった。\n', [('lamp_square_west', True), ('lamp_square_east', True), ('lamp_inn', True), ('lamp_path', True)], 'lamp_switch_on')"
# The square in the pictures: the ground around the post and the shop's wall (away from the hero
# and the post) are darker without the lamps and as bright again with them; the west lamp's glass
# glows only while it is lit.
python3 - "$PNG" "$WORK/lit.png" "$WORK/dark.png" "$WORK/relit.png" <<'PY' || fail "the square's light in the pictures"
import importlib.util, sys
spec = importlib.util.spec_from_file_location("png", sys.argv[1])
png = importlib.util.module_from_spec(spec); spec.loader.exec_module(png)
lit, dark, relit = (png.read(p)[2] for p in sys.argv[2:5])
def mean(p, box):
    x0, y0, x1, y1 = box
    px = [p[y][x][:3] for y in range(y0, y1) for x in range(x0, x1)]
    return sum(sum(c) for c in px) / (3.0 * len(px))
for name, box in (("ground", (120, 250, 250, 300)), ("wall", (20, 60, 120, 160))):
    a, b, c = mean(lit, box), mean(dark, box), mean(relit, box)
    assert b < a - 8, (name, "not darker", a, b)
    assert abs(c - a) < 0.5, (name, "not as bright again", a, c)
glass = lambda p: p[10][203][:3]
assert min(glass(lit)) > 190 and sum(glass(dark)) < sum(glass(lit)) - 150, ("glass", glass(lit), glass(dark))
PY

# ---------------------------------------------------------------- the signpost

# From the start, 150 pixels of pointer to the right turn the hero 45 degrees, to face the
# signpost by the path; a click on it shows its directions.
cat > "$WORK/sign.txt" <<SCRIPT
$START
8 move 470 240
20 click left 320 240
30 click left 320 240
SCRIPT
mapfile -t opts < <(states sign 25 35)
play "$DEMO" sign 35 "${opts[@]}"
logged sign "20 click signpost"
expect_eq "the directions" "$(at sign 25 '(s["mode"], s["message"].splitlines())')" \
  "(8, ['道しるべに、こう書いてある。', '北: 広場 (村長の家・店・宿屋)', '南: 野原 (村の出口)'])"
expect_eq "read" "$(at sign 35 '(s["mode"], s["message"])')" "(5, '')"

# ---------------------------------------------------------------- the iron sword in the hand

# Two units in front of the merchant, facing him, with 400 gold. His greeting waits for the click
# at 30 and the shop opens: "買う" (228), the iron sword, the sixth of six goods (300), then right
# clicks back to the top (40) and out of the shop (44); the goodbye waits for 54. The right click
# at 60 opens the main menu: "装備" (216), the right hand's slot (180), and the sword, the only
# weapon among the items (the choice list's first cell, (195, 156)), at 72; right clicks close
# the slots (76) and the menu (80). The run "kept" cancels the choice instead and keeps the
# wooden sword in the hand; the pictures of both at 90 differ only there.
copy shop -0.6 0.3 -12.5 90
python3 - "$WORK/shop/basic_data/player_init_info.txt" <<'PY'
import sys
path = sys.argv[1]
lines = open(path, encoding="cp932", newline="").read().split("\r\n")
open(path, "w", encoding="cp932", newline="").write("\r\n".join("gold=400" if l.startswith("gold=") else l for l in lines))
PY
shop_input() {
  cat <<SCRIPT
$START
20 click left 320 240
30 click left 320 240
34 click left 320 228
38 click left 320 300
40 click right 320 240
44 click right 320 240
54 click left 320 240
60 click right 320 240
64 click left 320 216
68 click left 320 180
$1
76 click right 320 240
80 click right 320 240
SCRIPT
}
shop_input '72 click left 195 156' > "$WORK/bought.txt"
shop_input '72 click right 195 156' > "$WORK/kept.txt"
mapfile -t opts < <(states bought 20 37 38 70 72 90)
play "$WORK/shop" bought 90 "${opts[@]}" --screenshot "90:$WORK/bought.png"
mapfile -t opts < <(states kept 90)
play "$WORK/shop" kept 90 "${opts[@]}" --screenshot "90:$WORK/kept.png"
RIGHT='s["player"]["equipment"][0]'
expect_eq "the wooden sword at the start" "$(at bought 20 "$RIGHT")" "{'item': '木の剣', 'model': 'wooden_sword'}"
logged bought "20 click merchant"
expect_eq "the goods" "$(at bought 37 '(s["mode"], s["shop"]["step"], [g["name"] for g in s["shop"]["goods"]])')" \
  "(9, 1, ['やくそう', 'どくけし', '木の盾', '革の鎧', '革の帽子', '鉄の剣'])"
expect_eq "bought" "$(at bought 38 "(s['money']['amount'], $ITEMS)")" "(100, [('やくそう', 3), ('どくけし', 1), ('鉄の剣', 1)])"
expect_eq "the right hand's choices" "$(at bought 70 '(s["mode"], s["mainMenuStep"], s["selectList"]["name"], s["selectList"]["captions"][:1])')" \
  "(6, 4, 'equip_choice', ['鉄の剣'])"
logged bought "72 equip 0 鉄の剣"
expect_eq "the iron sword in the hand, the wooden one in the bag" "$(at bought 72 "($RIGHT, $ITEMS)")" \
  "({'item': '鉄の剣', 'model': 'sword'}, [('やくそう', 3), ('どくけし', 1), ('木の剣', 1)])"
expect_eq "back in play with the iron sword" "$(at bought 90 "(s['mode'], s['controlEnabled'], $RIGHT['item'], s['player']['attack'])")" \
  "(5, True, '鉄の剣', 13)"
expect_eq "back in play with the wooden sword" "$(at kept 90 "(s['mode'], $RIGHT['item'], s['player']['attack'])")" "(5, '木の剣', 8)"
# Where the pictures differ, at the hero's right hand (right of the middle, seen from behind, below
# the head), the wooden sword's brown has given way to the iron sword's steel.
box="$(diff_box "$WORK/kept.png" "$WORK/bought.png" 0 0 200 40)"
[ "$box" != "none" ] || fail "the iron sword does not show"
python3 - "$PNG" "$WORK/kept.png" "$WORK/bought.png" $box <<'PY' || fail "the iron sword is not in the hand: box $box"
import importlib.util, sys
spec = importlib.util.spec_from_file_location("png", sys.argv[1])
png = importlib.util.module_from_spec(spec); spec.loader.exec_module(png)
_, _, kept = png.read(sys.argv[2])
_, _, bought = png.read(sys.argv[3])
left, top, right, bottom = map(int, sys.argv[4:8])
assert 320 < left and right <= 440 and 200 <= top and bottom < 480, (left, top, right, bottom)
steel = lambda p: p[2] >= p[1] >= p[0] and p[2] - p[0] < 40 and p[0] > 60
wood = lambda p: p[0] > p[1] > p[2] and p[0] - p[2] > 40
changed = [(x, y) for y in range(top, bottom + 1) for x in range(left, right + 1) if kept[y][x][:3] != bought[y][x][:3]]
assert sum(1 for x, y in changed if steel(bought[y][x][:3])) >= 20, "no steel"
assert sum(1 for x, y in changed if wood(kept[y][x][:3])) >= 20, "no wood before"
PY
# ---------------------------------------------------------------- the edges

# A hero who keeps walking west or east from the start meets the hidden walls inside the ground's
# edges and stays on the ground; without them he walks off it and falls for ever.
for turn in 20 620; do
  printf '%s\n8 move %s 240\n12 down W\n' "$START" "$turn" > "$WORK/edge$turn.txt"
  readarray -t opts < <(states "edge$turn" 400)
  play "$DEMO" "edge$turn" 400 "${opts[@]}"
  expect_eq "walking with the pointer at $turn: on the ground, short of the edge" \
    "$(at "edge$turn" 400 'abs(s["player"]["position"][1]) < 1 and 17 < abs(s["player"]["position"][0]) < 20')" "True"
done

echo "ok"
