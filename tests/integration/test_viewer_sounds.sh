# The model viewer plays a motion's sound frames through the sound table: the demo hero's walk
# (frames 21..40, 0.5 frames per game frame, footsteps at 26 and 36, motion speed coefficient 1)
# passes 26 at game frame 11 and 36 at frame 31, rewinds after frame 38, and plays each footstep
# again 38 frames later; nothing plays twice within a pass.
source "$(dirname "$0")/lib.sh" "$@"

grep -q "^sound=26,footstep" "$DEMO/model/hero/frame_info.txt" || fail "the hero's walk lost its footstep at 26"
SDL_VIDEODRIVER=offscreen game --no-dialogs --fast --frames 80 --view hero --motion walk --log "$WORK/log.txt" "$DEMO" \
  > /dev/null 2>&1 || fail "exit code $?"
got=$(awk '$2 == "sound" { printf "%s:%s ", $1, $3 }' "$WORK/log.txt")
expect_eq "sounds played" "$got" "11:footstep 31:footstep 49:footstep 69:footstep "
grep -q "^80 exit 0$" "$WORK/log.txt" || fail "no clean exit: $(cat "$WORK/log.txt")"
echo "ok"
