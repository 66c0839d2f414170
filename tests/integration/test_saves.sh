# Saving and loading through the real program, on a copy of the demo whose player starts in front
# of the first villager: his script opens a save point when clicked, the common script sets two
# globals and gives an item once. The save point saves into slot 2 (after a save into slot 3 that
# fails, a folder standing where the file would be), the main menu's "セーブ" into slot 1; back on
# the title, "続きから" shows the slots and loads slot 1, and the game then is the game that was
# saved. With --frame-clock two runs write the same bytes. A data root that cannot be written
# saves under XDG_DATA_HOME, and the next run's load list reads the saves there.
source "$(dirname "$0")/lib.sh" "$@"

SAVE_FILE="$SOURCE_DIR/tests/integration/save_file.py"
SAME_GAME="$SOURCE_DIR/tests/integration/same_game.py"

# make_root DIR: the test's copy of the demo.
make_root() {
  local root="$1"
  cp -r "$DEMO" "$root"
  rm -rf "$root/save"
  python3 "$SOURCE_DIR/tools/make_start_point.py" "$root/basic_data/start_point.txt" village.txt -1.2 0 -2.5 180
  iconv -f UTF-8 -t CP932 > "$root/script/common_script.txt" <<'SCRIPT'
if_var g.ready == 0 *playing
set_var g.ready 1
set_var g.door -7
add_item どくけし 2
end
*playing
end
SCRIPT
  printf 'click_wait\nsave_point\nend\n' > "$root/script/villager1.txt"
}

# play NAME ROOT FRAMES [OPTIONS...]: a run with the input $WORK/NAME.txt, the log $WORK/NAME.log,
# standard output in $WORK/NAME.out; fails on a non-zero exit.
play() {
  local name="$1" root="$2" frames="$3"
  shift 3
  SDL_VIDEODRIVER=offscreen game --fast --seed 1 --frames "$frames" --input "$WORK/$name.txt" --log "$WORK/$name.log" \
    "$@" "$root" > "$WORK/$name.out" 2> "$WORK/$name.err" || fail "$name: exit code $? $(cat "$WORK/$name.err")"
}

logged() {
  grep -qx "$2" "$WORK/$1.log" || fail "$1: no line '$2' in the log: $(grep -v ' sound ' "$WORK/$1.log")"
}

# The screen is 640 x 480. Title cells (150 x 24) from y 300; the main menu (250 x 24) from y 180:
# セーブ at 252..276, タイトルに戻る at 276..300; the slot lists (180 x 32) from y 112.
cat > "$WORK/saves.txt" <<'INPUT'
1 move 320 312
5 click left 320 312
10 click left 320 240
14 click left 320 192
17 click left 320 160
20 click right 320 240
30 down S
45 up S
60 click right 320 240
65 click left 320 264
70 click left 320 128
75 click right 320 240
79 answer yes
80 click left 320 288
90 click left 320 336
93 click left 320 192
96 click left 320 128
INPUT

ROOT="$WORK/game"
make_root "$ROOT"
mkdir -p "$ROOT/save/save3.txt"
play saves "$ROOT" 100 --frame-clock --state 14:"$WORK/s14.json" --state 17:"$WORK/s17.json" \
  --state 70:"$WORK/s70.json" --state 90:"$WORK/s90.json" --state 96:"$WORK/s96.json" --screenshot 91:"$WORK/load.png"

grep -qx "save folder: $ROOT/save/" "$WORK/saves.out" || fail "where the saves go: $(grep 'save folder' "$WORK/saves.out")"
expect_eq "the save folder in the state" "$(json_get "$WORK/s70.json" 's["saveFolder"]')" "$ROOT/save/"

# The save point: a failed save keeps the window, then slot 2.
expect_eq "the save point" "$(json_get "$WORK/s14.json" '(s["mode"], s["selectList"]["name"], s["selectList"]["captions"][1])')" \
  "(4, 'save_list_point', '2:no data')"
logged saves "14 save save3.txt failed"
grep -q "CSavePlayer::Save" "$WORK/saves.err" || fail "no box for the failed save: $(cat "$WORK/saves.err")"
[ -d "$ROOT/save/save3.txt" ] || fail "the failed save replaced what stood there"
logged saves "17 save save2.txt ok"
expect_eq "the new summary" "$(json_get "$WORK/s17.json" '(s["mode"], s["selectList"]["captions"][1])')" \
  "(4, '2:ユウ Lv1\n 00:00:00')"
logged saves "20 mode 4 5"

# The main menu's save, the return to the title, the load list, a slot without data, the load.
logged saves "70 save save1.txt ok"
expect_eq "the load list" "$(json_get "$WORK/s90.json" '(s["mode"], s["music"]["track"], s["selectList"]["captions"][:4])')" \
  "(3, 'load.mid', ['1:ユウ Lv1\n 00:00:02', '2:ユウ Lv1\n 00:00:00', '3:no data', '4:no data'])"
# The load screen is the picture "load" but for the list's panel (180 x 256 in the middle), the
# cursor at the pointer and the debug overlay.
python3 "$SOURCE_DIR/tests/integration/png.py" compare "$WORK/load.png" "$ROOT/image/load.png" \
  --exclude 320 336 32 32 --exclude 0 0 200 48 --exclude 230 112 180 256 || fail "the load screen is not the load picture"
logged saves "93 load save3.txt missing"
logged saves "96 load save1.txt ok"
logged saves "96 mode 3 5"
ls -A "$ROOT/save" | grep -q tmp && fail "a temporary file was left: $(ls -A "$ROOT/save")"

# The loaded game is the saved one (an empty equipment slot comes back as "----").
python3 "$SAME_GAME" "$WORK/s70.json" "$WORK/s96.json" || fail "the loaded game differs from the saved one"
expect_eq "saved globals" "$(json_get "$WORK/s70.json" 's["globals"]')" "[['g.door', -7], ['g.ready', 1]]"
expect_eq "saved antidotes" "$(json_get "$WORK/s70.json" '["どくけし", 3] in [[i["name"], i["count"]] for i in s["items"]]')" "True"
python3 "$SAVE_FILE" "$ROOT/save/save1.txt" > "$WORK/save1.json" || fail "slot 1 is not a whole save"
expect_eq "slot 1" "$(json_get "$WORK/save1.json" '(s["name"], s["scene"], s["playTime"], s["equipment"], s["globals"])')" \
  "('ユウ', 'village.txt', 2, ['木の剣', '----', '旅人の服', '----', '----', '----'], [['g.door', -7], ['g.ready', 1]])"

# With the frame clock a second run writes the same bytes.
AGAIN="$WORK/again"
make_root "$AGAIN"
mkdir -p "$AGAIN/save/save3.txt"
play saves "$AGAIN" 100 --frame-clock
for slot in 1 2; do
  cmp "$ROOT/save/save$slot.txt" "$AGAIN/save/save$slot.txt" || fail "slot $slot differs between two runs"
done

# ---------------------------------------------------------------- a data root that cannot be written

RO="$WORK/installed/quest"
mkdir -p "$WORK/installed"
make_root "$RO"
XDG="$WORK/xdg"
# readonly_game ARGS...: the program with the data root read-only: a read-only bind mount of its
# own (root ignores permissions), or the permissions taken away for anyone else.
readonly_game() {
  if [ "$(id -u)" = 0 ]; then
    unshare -m sh -c 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" "$0" && exec "$@"' "$RO" "$@"
  else
    chmod -R a-w "$RO"
    local status=0
    "$@" || status=$?
    chmod -R u+w "$RO"
    return "$status"
  fi
}
if [ "$(id -u)" = 0 ] && ! unshare -m sh -c 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" "$0"' "$RO" 2> /dev/null; then
  echo "SKIP: no read-only mount can be made here for the read-only data root"
  exit 0
fi
cat > "$WORK/ro_save.txt" <<'INPUT'
5 click left 320 312
20 click right 320 240
25 click left 320 264
30 click left 320 128
INPUT
XDG_DATA_HOME="$XDG" readonly_game env SDL_VIDEODRIVER=offscreen timeout 120 "$MAHOROBA" --fast --seed 1 --frames 35 \
  --input "$WORK/ro_save.txt" --log "$WORK/ro_save.log" --state 30:"$WORK/ro30.json" "$RO" \
  > "$WORK/ro_save.out" 2> "$WORK/ro_save.err" || fail "read-only run: exit code $? $(cat "$WORK/ro_save.err")"
folder="$(sed -n 's/^save folder: //p' "$WORK/ro_save.out")"
case "$folder" in
  "$XDG/mahoroba/quest-"????????"/save/") ;;
  *) fail "a read-only data root saves under XDG_DATA_HOME, not in '$folder'" ;;
esac
expect_eq "the state's save folder" "$(json_get "$WORK/ro30.json" 's["saveFolder"]')" "$folder"
logged ro_save "30 save save1.txt ok"
[ -f "$folder/save1.txt" ] || fail "no save in $folder: $(ls -la "$folder")"
[ -e "$RO/save" ] && fail "the read-only data root got a save folder"

printf '5 click left 320 336\n' > "$WORK/ro_load.txt"
XDG_DATA_HOME="$XDG" readonly_game env SDL_VIDEODRIVER=offscreen timeout 120 "$MAHOROBA" --fast --seed 1 --frames 6 \
  --input "$WORK/ro_load.txt" --state 6:"$WORK/ro6.json" "$RO" > "$WORK/ro_load.out" 2> "$WORK/ro_load.err" \
  || fail "read-only load run: exit code $? $(cat "$WORK/ro_load.err")"
expect_eq "the load list reads the user's folder" \
  "$(json_get "$WORK/ro6.json" '(s["mode"], s["selectList"]["captions"][0][:8], s["selectList"]["captions"][1])')" \
  "(3, '1:ユウ Lv1', '2:no data')"
echo "ok"
