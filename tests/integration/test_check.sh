# The data checker through the real program, with no display at all: the demo passes (exit 0,
# nothing but the count line), and each damaged copy of it gives its FILE:LINE line and exit 1
# (a case-only file name is a warning and still passes).
source "$(dirname "$0")/lib.sh" "$@"
unset SDL_VIDEODRIVER

set +e
"$MAHOROBA" --check "$DEMO" > "$WORK/demo.txt" 2> "$WORK/demo_err.txt"
code=$?
set -e
expect_eq "demo exit code" "$code" "0"
expect_eq "demo report" "$(cat "$WORK/demo.txt")" "no problems"

# damaged NAME FILE FROM TO: a fresh copy of the demo in $WORK/NAME with the first FROM of FILE
# (bytes) replaced by TO; an empty FROM appends TO.
damaged() {
  local name="$1" file="$2" from="$3" to="$4"
  cp -r "$DEMO" "$WORK/$name"
  python3 - "$WORK/$name/$file" "$from" "$to" <<'PY'
import sys
path, old, new = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
data = open(path, "rb").read()
if old:
    assert old in data, f"{path} no longer holds {old!r}"
    data = data.replace(old, new, 1)
else:
    data += new
open(path, "wb").write(data)
PY
}

# line_of ROOT FILE TEXT: the number of the last line of FILE holding TEXT.
line_of() {
  grep -nF -- "$3" "$1/$2" | tail -n 1 | cut -d: -f1
}

# expect_line NAME CODE LINE_FILE LINE_TEXT MESSAGE: --check on the copy exits with CODE and
# prints a line "LINE_FILE:LINE: MESSAGE..." (LINE_FILE with the game's '\').
expect_line() {
  local name="$1" want_code="$2" line_file="$3" line_text="$4" message="$5" code=0 line
  line="$(line_of "$WORK/$name" "$line_file" "$line_text")"
  [ -n "$line" ] || fail "$name: $line_file holds no '$line_text'"
  "$MAHOROBA" --check "$WORK/$name" > "$WORK/$name.txt" 2>&1 || code=$?
  expect_eq "$name exit code" "$code" "$want_code"
  local want="${line_file//\//\\}:$line: $message"
  grep -qF -- "$want" "$WORK/$name.txt" || fail "$name: no line '$want' in: $(cat "$WORK/$name.txt")"
}

damaged missing_model basic_data/model_db.txt 'path=lamp\lamp.dae' 'path=lamp\lamp_gone.dae'
expect_line missing_model 1 basic_data/model_db.txt 'lamp_gone' 'model file "model\lamp\lamp_gone.dae" is missing'

damaged unknown_sound script/village_gate.txt 'play_sound door' 'play_sound dor'
expect_line unknown_sound 1 script/village_gate.txt 'play_sound dor' 'sound id "dor" is not in basic_data\sound_db.txt'

damaged missing_label script/common_script.txt $'\r\n*after_door\r\n' $'\r\n*after_dor\r\n'
expect_line missing_label 1 script/common_script.txt 'if_var tmp.door < 1' 'label "*after_door" of if_var is missing'

damaged misspelt script/common_script.txt 'transition_out' 'transiton_out'
expect_line misspelt 1 script/common_script.txt 'transiton_out' '"transiton_out" is no command (did you mean "transition_out"?)'

damaged tab script/merchant.txt '' $'\tmsg_clear\r\n'
expect_line tab 1 script/merchant.txt $'\tmsg_clear' 'a tab before the command "msg_clear"'

damaged nan scene/village.txt 'pos=0,-0.2,0' 'pos=nan,-0.2,0'
expect_line nan 1 scene/village.txt 'pos=nan' 'pos=nan,-0.2,0: "nan" reads as 0 (numbers are decimal only)'

damaged missing_ai basic_data/ai_db.txt 'id=goblin_chase' 'id=goblin_chaser'
expect_line missing_ai 1 basic_data/personal_db.txt 'goblin_chase' 'AI id "goblin_chase" of "ゴブリン" is not in basic_data\ai_db.txt'

damaged refused basic_data/model_db.txt 'path=sword\sword.dae' 'path=..\..\sword.dae'
expect_line refused 1 basic_data/model_db.txt 'path=..\..\sword.dae' 'model file "model\..\..\sword.dae" is refused'

damaged case_only basic_data/model_db.txt 'path=hero\hero.dae' 'path=hero\HERO.dae'
expect_line case_only 0 basic_data/model_db.txt 'HERO.dae' 'warning: model file "model\hero\HERO.dae" is found only by ignoring letter case'
expect_eq "case-only count line" "$(tail -n 1 "$WORK/case_only.txt")" "no problems, 1 warning"

# Several problems at once, sorted by file and line, and the count line.
damaged several script/merchant.txt '' $'\tmsg_clear\r\nset_var sys.money 1\r\n'
"$MAHOROBA" --check "$WORK/several" > "$WORK/several.txt" 2>&1 || true
expect_eq "several: count line" "$(tail -n 1 "$WORK/several.txt")" "2 problems"
sort -t: -k1,1 -k2,2n -c <(head -n -1 "$WORK/several.txt") || fail "lines not sorted: $(cat "$WORK/several.txt")"
echo "ok"
