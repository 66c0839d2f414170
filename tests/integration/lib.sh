# Shared helpers of the integration tests. Each test is run by CTest as
#   bash test_NAME.sh PATH_TO_MAHOROBA SOURCE_DIR
# and runs the real program on the demo game or a fixture, under Xvfb (a display is started
# when none is there) or SDL's offscreen driver.
set -euo pipefail

MAHOROBA="$1"
SOURCE_DIR="$2"
DEMO="$SOURCE_DIR/demo"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs a command with a display: the one in force, or a private Xvfb.
with_display() {
  if [ -n "${DISPLAY:-}" ]; then
    "$@"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
  fi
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
