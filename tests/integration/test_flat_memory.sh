# Frames run back to back without end must not take ever more memory: the title (sprites and
# text) and the model viewer (3D draws), each under the offscreen driver and under Xvfb, peak at
# about the same resident size after 20000 frames as after 2000. A renderer left to fall behind
# grows by hundreds of MB over this run.
source "$(dirname "$0")/lib.sh" "$@"

EARLY=2000
LATE=20000
BOUND_KB=$((64 * 1024))
# Under AddressSanitizer freed blocks wait in a quarantine (256 MB by default) before they are
# reused, which reads here as growth; a small one keeps the measure about the program. Other
# builds ignore the variable.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=8"

# peak_kb [xvfb] ARGS...: runs the program with ARGS on the demo and prints its peak resident
# size in kB, as the kernel counted it for the finished process. With xvfb it gets a server of
# its own: on a display shared with other tests a window that loses the focus pauses its game.
peak_kb() {
  local run=()
  if [ "$1" = xvfb ]; then
    run=(with_display)
    shift
  fi
  "${run[@]}" python3 -c '
import resource, subprocess, sys
code = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL).returncode
if code != 0:
    sys.exit(f"exit code {code}")
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' timeout 120 "$MAHOROBA" --no-dialogs --fast "$@" "$DEMO"
}

# check LABEL [xvfb] ARGS...
check() {
  local label="$1"
  shift
  local early late
  early=$(peak_kb "$@" --frames "$EARLY") || fail "$label, $EARLY frames"
  late=$(peak_kb "$@" --frames "$LATE") || fail "$label, $LATE frames"
  echo "$label: peak ${early} kB after $EARLY frames, ${late} kB after $LATE"
  [ $((late - early)) -le "$BOUND_KB" ] ||
    fail "$label: grew by $(((late - early) / 1024)) MB from frame $EARLY to frame $LATE"
}

start=$(date +%s)
# The two drivers side by side, to keep the test's time down.
(
  export SDL_VIDEODRIVER=offscreen
  check "title, offscreen"
  check "viewer, offscreen" --view hero
) &
offscreen=$!
(
  export SDL_VIDEODRIVER=x11
  check "title, Xvfb" xvfb
  check "viewer, Xvfb" xvfb --view hero
) &
xvfb=$!
status=0
wait "$offscreen" || status=1
wait "$xvfb" || status=1
echo "took $(($(date +%s) - start)) s"
[ "$status" -eq 0 ] || fail "memory grew (see above)"
echo "ok"
