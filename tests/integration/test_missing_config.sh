# A data root without its configuration: "not open file", the file-open report, exit code 0.
source "$(dirname "$0")/lib.sh" "$@"

mkdir -p "$WORK/root/basic_data"
set +e
SDL_VIDEODRIVER=offscreen game --no-dialogs "$WORK/root" > "$WORK/out.txt" 2> "$WORK/err.txt"
code=$?
set -e
expect_eq "exit code" "$code" "0"
grep -q "not open file" "$WORK/out.txt" || fail "no 'not open file' on standard output"
grep -q "CConfigDBMgr::Load" "$WORK/err.txt" || fail "no caption: $(cat "$WORK/err.txt")"
grep -q "ファイルのオープンに失敗" "$WORK/err.txt" || fail "no file-open report: $(cat "$WORK/err.txt")"
grep -q "basic_data.config_db.txt" "$WORK/err.txt" || fail "no path: $(cat "$WORK/err.txt")"
echo "ok"
