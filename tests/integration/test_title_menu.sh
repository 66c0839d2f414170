# The title menu of the demo game worked with the mouse, under Xvfb and under the offscreen
# driver, also for an odd window width: the list's panel and its hover tint by pixel probes, a
# right click that only plays "cancel", a click outside the cells that does nothing, and "終了"
# that ends the program at the frame of its click before that frame is drawn.
source "$(dirname "$0")/lib.sh" "$@"

run() {  # run DRIVER ARGS...: the program on that video driver
  local driver="$1"
  shift
  if [ "$driver" = offscreen ]; then
    SDL_VIDEODRIVER=offscreen game "$@"
  else
    with_display timeout 120 "$MAHOROBA" "$@"
  fi
}

# The demo game with a plain title picture, so the panel shows wherever it darkens it, and a
# given window width.
make_game() {  # make_game DIR WIDTH
  cp -r "$DEMO" "$1"
  sed -i "s/^screen_size=[0-9]*,/screen_size=$2,/" "$1/basic_data/config_db.txt"
  python3 - "$1/image/title.png" <<'PY'
import struct, sys, zlib
w, h = 640, 480
row = b"\x00" + bytes((200, 180, 120)) * w
def chunk(tag, body):
    return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))
data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
        + chunk(b"IDAT", zlib.compress(row * h)) + chunk(b"IEND", b""))
open(sys.argv[1], "wb").write(data)
PY
}

Y=300          # the demo's title_menu_back_y
OVERLAY="0 0 200 40"          # the frame-rate line in the top-left corner
for driver in offscreen x11; do
  for width in 640 641; do
    tag="$driver-$width"
    game_dir="$WORK/game-$width"
    [ -d "$game_dir" ] || make_game "$game_dir" "$width"
    left=$((width / 2 - 75))
    right=$((left + 149))

    # Pointer far from the list, then over the second cell (right of its caption).
    cat > "$WORK/$tag.txt" <<SCRIPT
1 move 20 440
6 move 380 335
10 click right 300 310
14 click left 100 100
SCRIPT
    run "$driver" --fast --frames 20 --input "$WORK/$tag.txt" --log "$WORK/$tag.log" \
      --screenshot "4:$WORK/$tag-4.png" --screenshot "8:$WORK/$tag-8.png" \
      --state "8:$WORK/$tag-8.json" "$game_dir" || fail "$tag: exit code $?"

    # The panel: everything that differs from the plain picture, apart from the overlay and the
    # cursor image at the pointer, is the list (1 x 3 cells of 150 x 24 at x = W/2 - 75).
    expect_eq "$tag panel" "$(diff_box "$game_dir/image/title.png" "$WORK/$tag-4.png" $OVERLAY 20 440 40 40 640 0 1 480)" \
      "$left $Y $right $((Y + 71))"
    # Hovering tints exactly the second cell (y 324..347).
    expect_eq "$tag hover" "$(diff_box "$WORK/$tag-4.png" "$WORK/$tag-8.png" $OVERLAY 20 440 40 40 380 335 40 40)" \
      "$left $((Y + 24)) $right $((Y + 47))"
    expect_eq "$tag hovered cell" "$(json_get "$WORK/$tag-8.json" 's["selectList"]["hovered"]')" "1"

    log="$WORK/$tag.log"
    grep -q '^10 sound cancel$' "$log" || fail "$tag: the right click played no cancel: $(cat "$log")"
    if grep -q '^1[45] ' "$log"; then fail "$tag: a click outside the cells did something: $(grep '^1[45] ' "$log")"; fi
    if grep -q ' mode ' "$log"; then fail "$tag: the mode changed: $(grep ' mode ' "$log")"; fi
    expect_eq "$tag last line" "$(tail -n 1 "$log")" "20 exit 0"
  done
done

# "終了" (the third cell) ends the program at the frame of its click; that frame is not drawn.
for driver in offscreen x11; do
  printf '1 move 20 440\n12 click left 300 360\n' > "$WORK/end.txt"
  rm -f "$WORK/end-11.png" "$WORK/end-12.png"
  run "$driver" --fast --frames 100 --input "$WORK/end.txt" --log "$WORK/end.log" \
    --screenshot "11:$WORK/end-11.png" --screenshot "12:$WORK/end-12.png" --state "exit:$WORK/end.json" \
    "$DEMO" || fail "$driver end: exit code $?"
  [ -f "$WORK/end-11.png" ] || fail "$driver: frame 11 was not drawn"
  [ ! -e "$WORK/end-12.png" ] || fail "$driver: the frame of the click was drawn"
  grep -q '^12 sound decision$' "$WORK/end.log" || fail "$driver: no decision sound: $(cat "$WORK/end.log")"
  expect_eq "$driver end frame" "$(json_get "$WORK/end.json" 's["frame"]')" "12"
  expect_eq "$driver end line" "$(tail -n 1 "$WORK/end.log")" "12 exit 0"
done
echo "ok"
