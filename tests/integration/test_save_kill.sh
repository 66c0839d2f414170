# A process killed (SIGKILL) at a random moment while it saves never loses a save: the real program
# saves slot 1 over and over (its common script counts a global and opens a save point every play
# frame, the input clicks the slot and returns to play), and after each of 100 kills slot 1 holds a
# whole save: the last one the event log says was written, or the one the kill came during.
source "$(dirname "$0")/lib.sh" "$@"

SAVE_FILE="$SOURCE_DIR/tests/integration/save_file.py"
RUNS="${SAVE_KILL_RUNS:-100}"

ROOT="$WORK/game"
cp -r "$DEMO" "$ROOT"
rm -rf "$ROOT/save"
# An empty scene and one drawing thread: frames cost little, so most of each run is spent saving.
printf 'begin\nentire_scene=true\nbgm_id=village\nend\neof\n' > "$ROOT/scene/empty.txt"
python3 "$SOURCE_DIR/tools/make_start_point.py" "$ROOT/basic_data/start_point.txt" empty.txt 0 0 0 0
iconv -f UTF-8 -t CP932 > "$ROOT/script/common_script.txt" <<'SCRIPT'
*again
add_var g.saves 1
save_point
goto *again
SCRIPT

# The title at frame 5 (the first play frame, 6, opens the save point); from frame 10 on, every
# three frames: the slot clicked (a save), a right click (back to play), a play frame (the script
# opens the save point again). A click needs two frames without the button after the last one.
FRAMES=30000
{
  echo "5 click left 320 312"
  for ((f = 10; f < FRAMES - 3; f += 3)); do
    echo "$f click left 320 128"
    echo "$((f + 1)) click right 320 240"
  done
} > "$WORK/input.txt"

saves=0
previous=""
for ((run = 1; run <= RUNS; run++)); do
  LP_NUM_THREADS=1 SDL_VIDEODRIVER=offscreen "$MAHOROBA" --fast --seed 1 --frames "$FRAMES" --input "$WORK/input.txt" \
    --log "$WORK/log.txt" "$ROOT" > /dev/null 2> "$WORK/err.txt" &
  pid=$!
  # Long enough to start and save a few hundred times, then a kill somewhere in a save or between.
  sleep "0.$((RANDOM % 9 + 4))$((RANDOM % 10))"
  kill -9 "$pid" 2> /dev/null || fail "run $run ended before the kill: $(cat "$WORK/err.txt")"
  wait "$pid" 2> /dev/null || true
  file="$ROOT/save/save1.txt"
  # The k-th save of a run holds g.saves = k; the log is written line by line, after each save.
  written="$(grep -c ' save save1.txt ok$' "$WORK/log.txt" || true)"
  if [ ! -f "$file" ]; then
    [ -z "$previous" ] && [ "$written" = 0 ] && continue
    fail "run $run: slot 1 is gone"
  fi
  python3 "$SAVE_FILE" "$file" > "$WORK/save.json" || fail "run $run: slot 1 is not a whole save"
  count="$(json_get "$WORK/save.json" 'dict(s["globals"])["g.saves"]')"
  if [ "$written" = 0 ]; then
    # Killed before its first save was logged: the previous run's last save, or this run's first.
    [ "$count" = "$previous" ] || [ "$count" = 1 ] || fail "run $run: g.saves $count, none logged, $previous before"
  else
    [ "$count" = "$written" ] || [ "$count" = $((written + 1)) ] || fail "run $run: g.saves $count after $written saves"
    saves=$((saves + written))
  fi
  previous="$count"
  # Nothing but the slot and at most the temporary file of the save the kill cut short.
  others="$(ls -A "$ROOT/save" | grep -v -x -e save1.txt -e .save1.txt.tmp || true)"
  [ -z "$others" ] || fail "run $run: other files in the save folder: $others"
done
[ "$saves" -ge "$RUNS" ] || fail "only $saves saves in $RUNS runs: too few to have been cut"
echo "ok: slot 1 whole after each of $RUNS kills ($saves saves in all)"
