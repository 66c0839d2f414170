# A data root written as on Windows: CR LF, Shift-JIS title, mixed-case names.
source "$(dirname "$0")/lib.sh" "$@"

root="$SOURCE_DIR/tests/fixtures/windows_root"
SDL_VIDEODRIVER=offscreen game --fast --frames 3 --state "exit:$WORK/s.json" --screenshot "2:$WORK/s.png" "$root" \
  || fail "exit code $?"
expect_eq "title" "$(json_get "$WORK/s.json" 's["title"]')" "ソフト表示テスト"
expect_eq "configured title" "$(json_get "$WORK/s.json" 's["config"]["game_title"]')" "ソフト表示テスト"
expect_eq "screen" "$(json_get "$WORK/s.json" 's["screen"]')" "[320, 240]"
expect_eq "fps" "$(json_get "$WORK/s.json" 's["targetFps"]')" "20"
expect_eq "fps_display" "$(json_get "$WORK/s.json" 's["config"]["fps_display"]')" "False"
expect_eq "screenshot size" "$(png_size "$WORK/s.png")" "320x240"
echo "ok"
