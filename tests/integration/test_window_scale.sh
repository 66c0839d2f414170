# The window shows the game scaled (--scale, the settings file) or fullscreen with bars, while the
# game keeps its client size: pictures, states and the real pointer read in client pixels. F12
# writes a screenshot into the XDG pictures folder and never reaches the game's keys; F11 toggles
# the fullscreen view. Each part runs on an X server of its own.
source "$(dirname "$0")/lib.sh" "$@"

command -v xdotool >/dev/null || fail "xdotool is missing (scripts/setup.sh installs it)"
command -v openbox >/dev/null || fail "openbox is missing (scripts/setup.sh installs it)"

# The player's folders: settings and user-dirs.dirs under a configuration folder of the test's.
export XDG_CONFIG_HOME="$WORK/config"
PICTURES="$WORK/pictures"
mkdir -p "$XDG_CONFIG_HOME/mahoroba"
echo "XDG_PICTURES_DIR=\"$PICTURES\"" > "$XDG_CONFIG_HOME/user-dirs.dirs"
printf '# the window three times the game\nscale=3\nscale=huge\n' > "$XDG_CONFIG_HOME/mahoroba/settings.txt"

GAME_PID=""
WINDOW=""
trap 'if [ -n "$GAME_PID" ]; then kill "$GAME_PID" 2>/dev/null || true; fi; if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi; rm -rf "$WORK"' EXIT

# start_game NAME ARGS...: the program in the background, its window's id in WINDOW.
start_game() {
  local name="$1"
  shift
  # Started directly, so that SIGTERM reaches the program itself (SDL makes it a quit).
  "$MAHOROBA" --no-dialogs --state "exit:$WORK/$name.json" --log "$WORK/$name.log" "$@" "$DEMO" \
    > "$WORK/$name.out" 2> "$WORK/$name.err" &
  GAME_PID=$!
  WINDOW=$(timeout 60 xdotool search --sync --onlyvisible --pid "$GAME_PID" | head -1) || true
  [ -n "$WINDOW" ] || fail "$name: no window: $(cat "$WORK/$name.err")"
}

stop_game() {
  kill -TERM "$GAME_PID"
  wait "$GAME_PID" || fail "exit code $?"
  GAME_PID=""
}

# window_size: "WIDTHxHEIGHT" of WINDOW once it has settled at want (or whatever it is after 10 s).
window_size() {
  local want="$1" size="" i
  for i in $(seq 50); do
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
    size="${WIDTH}x${HEIGHT}"
    [ "$size" = "$want" ] && break
    sleep 0.2
  done
  echo "$size"
}

# point_at X Y: the real pointer to window pixel (X, Y). The last step is a relative move, which
# the server reports as pointer motion (a bare warp leaves SDL's desktop position stale).
point_at() {
  xdotool mousemove --window "$WINDOW" $(($1 - 1)) "$2" mousemove_relative -- 1 0
}

# wait_for_picture N: until the pictures folder holds N files.
wait_for_picture() {
  local i
  for i in $(seq 150); do
    [ "$(find "$PICTURES" -name '*.png' 2>/dev/null | wc -l)" -ge "$1" ] && return 0
    sleep 0.2
  done
  fail "no screenshot in $PICTURES"
}

# expect_f12_screenshot NAME N: the Nth picture in the folder, of the client size, told on stdout
# and in the event log; the held A reached the game, the held F12 did not.
expect_f12_screenshot() {
  local name="$1" count="$2" shot
  shot=$(sed -n 's/^screenshot: //p' "$WORK/$name.out")
  [ -n "$shot" ] || fail "$name: no screenshot line on stdout"
  expect_eq "$name: pictures" "$(find "$PICTURES" -name 'mahoroba-*.png' | wc -l)" "$count"
  case "$shot" in "$PICTURES"/mahoroba-*.png) ;; *) fail "$name: screenshot at $shot" ;; esac
  expect_eq "$name: F12 picture size" "$(png_size "$shot")" "640x480"
  grep -qx "[0-9]* screenshot $shot" "$WORK/$name.log" || fail "$name: no screenshot line in the log"
  expect_eq "$name: F12 in the key table" "$(json_get "$WORK/$name.json" 's["keys"].get("123", "up")')" "up"
  [ "$(json_get "$WORK/$name.json" 's["keys"].get("65", 0) > 0')" = True ] || fail "$name: the held A is not down"
  expect_eq "$name: last key" "$(json_get "$WORK/$name.json" 's["lastKeyDown"]')" "65"
}

scaled() {
  # The command line wins over the settings file's scale=3.
  start_game scaled --scale 2 --screenshot "5:$WORK/scaled.png"
  expect_eq "window at --scale 2" "$(window_size 1280x960)" "1280x960"
  point_at $((2 * 100 + 1)) $((2 * 70 + 1))
  xdotool keydown a keydown F12
  wait_for_picture 1
  sleep 0.5
  stop_game
  xdotool keyup F12 keyup a
  expect_eq "--screenshot at --scale 2" "$(png_size "$WORK/scaled.png")" "640x480"
  expect_eq "pointer at window (201, 141)" "$(json_get "$WORK/scaled.json" 's["pointer"]')" "[100, 70]"
  expect_f12_screenshot scaled 1

  # Without --scale the settings file's last good value counts and the bad line is a warning.
  start_game settings
  expect_eq "window at scale=3" "$(window_size 1920x1440)" "1920x1440"
  stop_game
  grep -q "settings.txt:3: scale needs a whole number from 1 to 8, not 'huge'" "$WORK/settings.err" \
    || fail "no warning for the bad setting: $(cat "$WORK/settings.err")"
}

fullscreen() {
  # Fullscreen is the window manager's to carry out.
  openbox > "$WORK/openbox.log" 2>&1 &
  local wm=$!
  sleep 1
  start_game fullscreen --fullscreen --scale 1
  # 1280 x 1024 shows 640 x 480 at scale 2 with bars of 32 rows above and below.
  expect_eq "fullscreen window" "$(window_size 1280x1024)" "1280x1024"
  point_at $((2 * 100 + 1)) $((32 + 2 * 70 + 1))
  xdotool keydown a keydown F12
  wait_for_picture 2
  sleep 0.5
  stop_game
  xdotool keyup F12 keyup a
  expect_eq "pointer at (201, 32 + 141)" "$(json_get "$WORK/fullscreen.json" 's["pointer"]')" "[100, 70]"
  expect_f12_screenshot fullscreen 2

  start_game toggled --fullscreen --scale 1
  expect_eq "fullscreen window" "$(window_size 1280x1024)" "1280x1024"
  # F11 leaves the fullscreen view for the window at its scale, and comes back.
  xdotool key F11
  expect_eq "F11 to a window" "$(window_size 640x480)" "640x480"
  xdotool key F11
  expect_eq "F11 to fullscreen" "$(window_size 1280x1024)" "1280x1024"
  # In the bar above the picture the pointer reads as the top row.
  point_at 641 5
  sleep 0.5
  stop_game
  kill "$wm" 2>/dev/null || true
  wait "$wm" 2>/dev/null || true
  expect_eq "pointer in the top bar" "$(json_get "$WORK/toggled.json" 's["pointer"]')" "[320, 0]"
  expect_eq "F11 in the key table" "$(json_get "$WORK/toggled.json" 's["lastKeyDown"]')" "0"
}

with_display scaled
with_display fullscreen

# An input script presses F12 too: a picture, and the game's keys never see it.
cat > "$WORK/keys.txt" <<'SCRIPT'
5 move 10 20
10 tap F12
10 down F12
SCRIPT
SDL_VIDEODRIVER=offscreen game --fast --frames 20 --input "$WORK/keys.txt" --state "20:$WORK/script.json" \
  --log "$WORK/script.log" "$DEMO" > "$WORK/script.out" || fail "input script: exit code $?"
grep -q "^10 screenshot $PICTURES/mahoroba-" "$WORK/script.log" || fail "input script: no screenshot at frame 10"
expect_eq "input script: F12 in the key table" "$(json_get "$WORK/script.json" 's["keys"].get("123", "up")')" "up"
expect_eq "input script: last key" "$(json_get "$WORK/script.json" 's["lastKeyDown"]')" "0"
expect_eq "input script: pictures" "$(find "$PICTURES" -name 'mahoroba-*.png' | wc -l)" "3"
echo "ok"
