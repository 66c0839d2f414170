# A fixed number of frames with a screenshot, under Xvfb and under the offscreen driver.
source "$(dirname "$0")/lib.sh" "$@"

for driver in x11 offscreen; do
  shot="$WORK/$driver.png"
  if [ "$driver" = offscreen ]; then
    SDL_VIDEODRIVER=offscreen game --fast --frames 60 --screenshot "30:$shot" "$DEMO" || fail "$driver: exit code $?"
  else
    # A display in force is not the program's: it gets a server of its own.
    DISPLAY=:no-such-server with_display timeout 120 "$MAHOROBA" --fast --frames 60 --screenshot "30:$shot" "$DEMO" \
      || fail "$driver: exit code $?"
  fi
  [ -f "$shot" ] || fail "$driver: no screenshot"
  expect_eq "$driver screenshot size" "$(png_size "$shot")" "640x480"
done
echo "ok"
