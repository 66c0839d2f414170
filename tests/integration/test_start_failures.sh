# Start-up failures: a missing start-data file, and no display at all.
source "$(dirname "$0")/lib.sh" "$@"

cp -r "$DEMO" "$WORK/demo"
rm "$WORK/demo/basic_data/start_point.txt"
set +e
SDL_VIDEODRIVER=offscreen game --no-dialogs --log "$WORK/log.txt" "$WORK/demo" > /dev/null 2> "$WORK/err.txt"
code=$?
set -e
expect_eq "exit code without start point" "$code" "255"
grep -q "CPlayerStartPoint::Load" "$WORK/err.txt" || fail "no start-point report: $(cat "$WORK/err.txt")"
grep -q "start_point.txt" "$WORK/err.txt" || fail "no path in the report"
grep -q "^0 exit -1$" "$WORK/log.txt" || fail "no exit line: $(cat "$WORK/log.txt")"

# Without a display the program must not fall back to the offscreen driver by itself.
set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$MAHOROBA" --no-dialogs "$DEMO" > /dev/null 2> "$WORK/err2.txt"
code=$?
set -e
expect_eq "exit code without display" "$code" "255"
grep -q "ウィンドウの作成に失敗しました" "$WORK/err2.txt" || fail "no window report: $(cat "$WORK/err2.txt")"
echo "ok"
