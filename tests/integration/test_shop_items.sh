# The shop and the main menu's windows through the real program, on a copy of the demo whose
# player starts in front of the first villager with 500 gold and an empty right hand, and whose
# villager opens a shop when clicked: buying and selling change the money and the items by the
# prices (a good that costs too much changes nothing); the iron sword equipped from the menu
# shows in the hand and raises the attack; using a herb from the menu returns to play with control
# off, and the common script's if_use_item handler answers, takes the herb and gives control back.
source "$(dirname "$0")/lib.sh" "$@"

ROOT="$WORK/game"
cp -r "$DEMO" "$ROOT"
# 2.5 units in front of villager1 (-1.2, -5), facing him: the window's centre is on his body.
python3 "$SOURCE_DIR/tools/make_start_point.py" "$ROOT/basic_data/start_point.txt" village.txt -1.2 0 -2.5 180
python3 - "$ROOT/basic_data/player_init_info.txt" <<'PY'
import sys
path = sys.argv[1]
lines = open(path, encoding="cp932", newline="").read().split("\r\n")
lines = ["gold=500" if l.startswith("gold=") else "right_hand=" if l.startswith("right_hand=") else l for l in lines]
open(path, "w", encoding="cp932", newline="").write("\r\n".join(lines))
PY

# script NAME: the script file NAME of the game from standard input (UTF-8, stored as Shift-JIS).
script() {
  iconv -f UTF-8 -t CP932 > "$ROOT/script/$1"
}
script villager1.txt <<'SCRIPT'
click_wait
init_shop
add_shop_item 鉄の剣
add_shop_item 大きな斧
add_shop_item やくそう
do_shop
end
SCRIPT
script common_script.txt <<'SCRIPT'
if_use_item やくそう healed
end
healed
msg やくそうを使った!
add_item やくそう -1
set_var g.healed 1
on
end
SCRIPT

# The lists on the 640 x 480 screen, cells of 250 x 24, centred:
#   shop top 1 x 2 from y 216; buy list 1 x 3 from y 204; main menu 1 x 5 from y 180;
#   equipment slots 1 x 6 from y 168; sale, item and choice lists 2 x 8 from (70, 144);
#   item action 1 x 2 from y 216.
# choose_weapon is the line of frame 58: the sword's cell of the choice list, or a cancel there.
input() {
  cat <<EOF
1 move 320 310
5 click left 320 310
10 click left 320 240
14 click left 320 228
18 click left 320 216
22 click left 320 240
26 click right 320 240
30 click left 320 252
34 click left 445 156
38 click right 320 240
42 click right 320 240
46 click right 320 240
50 click left 320 216
54 click left 320 180
$1
62 click right 320 240
66 click right 320 240
80 click right 320 240
84 click left 320 192
88 click left 195 156
92 click left 320 228
EOF
}
input '58 click left 195 156' > "$WORK/equip.txt"
input '58 click right 195 156' > "$WORK/bare.txt"

# play NAME FRAMES [OPTIONS...]: a run with the input $WORK/NAME.txt, the log $WORK/NAME.log and a
# state after every frame ($WORK/NAME.F.json); fails on a non-zero exit.
play() {
  local name="$1" frames="$2"
  shift 2
  local states=()
  for ((f = 1; f <= frames; f++)); do states+=(--state "$f:$WORK/$name.$f.json"); done
  SDL_VIDEODRIVER=offscreen game --fast --seed 1 --frames "$frames" --input "$WORK/$name.txt" \
    --log "$WORK/$name.log" "${states[@]}" "$@" "$ROOT" > /dev/null 2> "$WORK/$name.err" \
    || fail "$name: exit code $? $(cat "$WORK/$name.err")"
}
at() {  # at NAME FRAME EXPR: a Python expression over the state after that frame
  json_get "$WORK/$1.$2.json" "$3"
}
logged() {  # logged NAME LINE: the exact line is in the run's log
  grep -qxF "$2" "$WORK/$1.log" || fail "$1: no log line '$2': $(cat "$WORK/$1.log")"
}
not_logged() {
  if grep -qxF "$2" "$WORK/$1.log"; then fail "$1: an unexpected log line '$2'"; fi
}

play equip 95 --screenshot "75:$WORK/equip.png"
play bare 76 --screenshot "75:$WORK/bare.png"

ITEMS='[(i["name"], i["count"]) for i in s["items"]]'

# ---------------------------------------------------------------- the shop

expect_eq "the shop opens at the villager's click" \
  "$(at equip 10 '(s["mode"], s["cursorKind"], s["shop"]["step"], s["selectList"]["name"])')" "(9, 2, 0, 'shop_top')"
expect_eq "the goods on offer" "$(at equip 10 '[(g["name"], g["price"]) for g in s["shop"]["goods"]]')" \
  "[('鉄の剣', 300), ('大きな斧', 600), ('やくそう', 10)]"
expect_eq "the buy list" "$(at equip 14 '(s["shop"]["step"], s["selectList"]["name"], s["selectList"]["cells"])')" \
  "(1, 'shop_buy', 3)"
expect_eq "before buying" "$(at equip 17 "(s['money']['amount'], $ITEMS)")" "(500, [('やくそう', 3), ('どくけし', 1)])"
expect_eq "the iron sword bought for 300" "$(at equip 18 "(s['money']['amount'], $ITEMS)")" \
  "(200, [('やくそう', 3), ('どくけし', 1), ('鉄の剣', 1)])"
logged equip "18 money 500 200"
expect_eq "the axe costs 600: nothing changes" "$(at equip 22 "(s['money']['amount'], $ITEMS, s['selectList']['selected']['caption'])")" \
  "(200, [('やくそう', 3), ('どくけし', 1), ('鉄の剣', 1)], '大きな斧')"
expect_eq "the buy list's decision is the only sound" "$(grep -c '^22 ' "$WORK/equip.log")" "2"
logged equip "22 sound decision"
expect_eq "back to the top" "$(at equip 26 's["shop"]["step"]')" "0"
expect_eq "the sale list" "$(at equip 30 '(s["shop"]["step"], s["selectList"]["name"])')" "(2, 'shop_sale')"
expect_eq "the antidote sold for 15 x 0.6" "$(at equip 34 "(s['money']['amount'], $ITEMS)")" \
  "(209, [('やくそう', 3), ('鉄の剣', 1)])"
logged equip "34 sound decision"
logged equip "38 sound cancel"
expect_eq "closed: back to play with control as it was" "$(at equip 42 '(s["mode"], s["controlEnabled"])')" "(5, True)"

# ---------------------------------------------------------------- equipping

expect_eq "the main menu on a right click" "$(at equip 46 '(s["mode"], s["controlEnabled"], s["mainMenuStep"])')" \
  "(6, False, 0)"
expect_eq "the slots" "$(at equip 50 '(s["mainMenuStep"], s["selectList"]["name"])')" "(5, 'equip_slots')"
expect_eq "the right hand's choices" "$(at equip 54 '(s["mainMenuStep"], s["selectList"]["name"], s["selectList"]["selected"]["number"])')" \
  "(4, 'equip_choice', 0)"
logged equip "58 equip 0 鉄の剣"
expect_eq "the sword in the right hand, out of the items" \
  "$(at equip 58 "(s['mainMenuStep'], s['player']['equipment'][0], $ITEMS)")" \
  "(5, {'item': '鉄の剣', 'model': 'sword'}, [('やくそう', 3)])"
expect_eq "the attack with the sword" "$(at equip 70 '(s["mode"], s["controlEnabled"], s["player"]["attack"], s["player"]["baseAttack"])')" \
  "(5, True, 13, 5)"
expect_eq "the attack without" "$(at bare 70 '(s["mode"], s["controlEnabled"], s["player"]["attack"], s["player"]["equipment"][0]["item"])')" \
  "(5, True, 5, '')"

# The two runs differ only in the sword: the pictures differ where it is drawn, at the player's
# right hand (right of the middle, seen from behind, below the head), and there the sword's steel
# (0.75, 0.78, 0.82, lit) shows.
box="$(diff_box "$WORK/bare.png" "$WORK/equip.png" 0 0 200 40)"
[ "$box" != "none" ] || fail "the sword does not show"
python3 - "$(dirname "$0")/png.py" "$WORK/bare.png" "$WORK/equip.png" $box <<'PY' || fail "the sword is not in the hand: box $box"
import importlib.util, sys
spec = importlib.util.spec_from_file_location("png", sys.argv[1])
png = importlib.util.module_from_spec(spec); spec.loader.exec_module(png)
_, _, bare = png.read(sys.argv[2])
_, _, armed = png.read(sys.argv[3])
left, top, right, bottom = map(int, sys.argv[4:8])
assert 320 < left and right <= 440 and 240 <= top and bottom < 480, (left, top, right, bottom)
def steel(p):
    r, g, b = p[:3]
    return b >= g >= r and b - r < 40 and r > 60
new = sum(1 for y in range(top, bottom + 1) for x in range(left, right + 1)
          if armed[y][x][:3] != bare[y][x][:3] and steel(armed[y][x]))
assert new >= 20, new
PY

# ---------------------------------------------------------------- using an item

expect_eq "the item list" "$(at equip 84 '(s["mainMenuStep"], s["selectList"]["name"])')" "(1, 'item_list')"
expect_eq "the herb chosen" "$(at equip 88 '(s["mainMenuStep"], s["selectList"]["name"])')" "(2, 'item_action')"
expect_eq "used: play, control still off, the notice posted, the herb still there" \
  "$(at equip 92 "(s['mode'], s['controlEnabled'], s['eventBoard'], $ITEMS)")" \
  "(5, False, [{'kind': 'if_use_item', 'param': 'やくそう'}], [('やくそう', 3)])"
logged equip "92 sound decision"
logged equip "92 event post if_use_item やくそう"
logged equip "93 event take if_use_item やくそう"
expect_eq "the common script answered and gave control back" \
  "$(at equip 93 "(s['controlEnabled'], s['eventBoard'], s['message'], $ITEMS, s['globals'])")" \
  "(True, [], 'やくそうを使った!\n', [('やくそう', 2)], [['g.healed', 1]])"
expect_eq "the notice is taken once" "$(at equip 95 's["globals"]')" "[['g.healed', 1]]"
not_logged equip "94 event take if_use_item やくそう"
echo "ok"
