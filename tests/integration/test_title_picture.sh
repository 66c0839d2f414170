# The title screen of the demo game: the screenshot is the title picture itself, pixel for pixel,
# except under the select cursor (put at a known place by the input script), the debug overlay's
# two lines of text in the top-left corner and the title menu's panel (150 x 72 at W/2 - 75 and
# the demo's title_menu_back_y of 300).
source "$(dirname "$0")/lib.sh" "$@"

PNG="$SOURCE_DIR/tests/integration/png.py"
X=500
Y=300
printf '1 move %d %d\n' "$X" "$Y" > "$WORK/input.txt"

SDL_VIDEODRIVER=offscreen game --fast --frames 5 --input "$WORK/input.txt" --screenshot "3:$WORK/title.png" \
  "$DEMO" || fail "exit code $?"
[ -f "$WORK/title.png" ] || fail "no screenshot"

python3 "$PNG" compare "$WORK/title.png" "$DEMO/image/title.png" \
  --exclude "$X" "$Y" 32 32 --exclude 0 0 200 48 --exclude 245 300 150 72 || fail "the screenshot is not the title picture"

# The select cursor is drawn there: its white arrow tip sits on the pointer.
python3 - "$PNG" "$WORK/title.png" "$X" "$Y" <<'PY' || fail "no select cursor at the pointer"
import importlib.util, sys
spec = importlib.util.spec_from_file_location("png", sys.argv[1])
png = importlib.util.module_from_spec(spec)
spec.loader.exec_module(png)
_, _, shot = png.read(sys.argv[2])
x, y = int(sys.argv[3]), int(sys.argv[4])
assert shot[y + 5][x + 2][:3] == (255, 255, 255), shot[y + 5][x + 2]
PY
echo "ok"
