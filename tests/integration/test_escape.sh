# ESC ends the program at once, in every mode, with exit code 0.
source "$(dirname "$0")/lib.sh" "$@"

printf '# ESC pressed at frame 10\n10 down ESCAPE\n' > "$WORK/esc.txt"
SDL_VIDEODRIVER=offscreen game --fast --input "$WORK/esc.txt" --log "$WORK/log.txt" \
  --screenshot "10:$WORK/10.png" --screenshot "11:$WORK/11.png" "$DEMO" || fail "exit code $?"
expect_eq "last log line" "$(tail -n 1 "$WORK/log.txt")" "10 exit 0"
[ -f "$WORK/10.png" ] || fail "frame 10 was not drawn"
[ ! -e "$WORK/11.png" ] || fail "frame 11 ran after ESC"
echo "ok"
