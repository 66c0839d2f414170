# Shared helpers of the integration tests. Each test is run by CTest as
#   bash test_NAME.sh PATH_TO_MAHOROBA SOURCE_DIR
# and runs the real program on the demo game or a fixture, under SDL's offscreen driver or on an
# Xvfb server of its own (with_display).
set -euo pipefail

MAHOROBA="$1"
SOURCE_DIR="$2"
DEMO="$SOURCE_DIR/demo"
WORK="$(mktemp -d)"
XVFB_PID=""
trap 'if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi; rm -rf "$WORK"' EXIT
# No test uses a display it inherits: on a server shared with other tests their windows can take
# the focus, and a window without it runs no frames.
unset DISPLAY WAYLAND_DISPLAY

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs a command on a new Xvfb server that nothing else uses, and stops the server after it;
# returns the command's exit code. Xvfb picks a free display number itself (-displayfd), so
# servers started at the same time never race for one.
with_display() {
  local number="" status=0
  exec {xvfb_out}< <(exec Xvfb -displayfd 1 -nolisten tcp -screen 0 1280x1024x24 2> "$WORK/xvfb.log")
  XVFB_PID=$!
  read -r -t 30 number <&"$xvfb_out" || true
  [ -n "$number" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  DISPLAY=":$number" "$@" || status=$?
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
  exec {xvfb_out}<&-
  return "$status"
}

# Runs the program with a time limit; prints nothing itself, returns the program's exit code.
game() {
  timeout 120 "$MAHOROBA" "$@"
}

# json_get FILE EXPR: a Python expression over the parsed state "s", printed.
json_get() {
  python3 -c 'import json,sys; s=json.load(open(sys.argv[1], encoding="utf-8")); print(eval(sys.argv[2]))' "$1" "$2"
}

# png_size FILE: "WIDTHxHEIGHT" from the PNG header.
png_size() {
  python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
w, h = struct.unpack(">II", data[16:24])
print(f"{w}x{h}")' "$1"
}

expect_eq() {
  local what="$1" got="$2" want="$3"
  [ "$got" = "$want" ] || fail "$what: got '$got', want '$want'"
}

# diff_box A B [X Y W H]...: the bounding box "left top right bottom" (inclusive) of the pixels
# that differ between two pictures outside the excluded boxes; "none" when none differ.
diff_box() {
  python3 - "$(dirname "${BASH_SOURCE[0]}")/png.py" "$@" <<'PY'
import importlib.util, sys
spec = importlib.util.spec_from_file_location("png", sys.argv[1])
png = importlib.util.module_from_spec(spec); spec.loader.exec_module(png)
aw, ah, a = png.read(sys.argv[2])
bw, bh, b = png.read(sys.argv[3])
boxes = [tuple(map(int, sys.argv[i:i + 4])) for i in range(4, len(sys.argv), 4)]
xs, ys = [], []
for y in range(min(ah, bh)):
    for x in range(min(aw, bw)):
        if any(ex <= x < ex + ew and ey <= y < ey + eh for ex, ey, ew, eh in boxes):
            continue
        if a[y][x][:3] != b[y][x][:3]:
            xs.append(x); ys.append(y)
print("%d %d %d %d" % (min(xs), min(ys), max(xs), max(ys)) if xs else "none")
PY
}
