# A new game of the demo from the title: the player's start status, items and equipment from the
# start data in the state and the log; the money window over the title and over play when it is
# switched on (nothing else differs); a missing item, character or AI table stops the start with its
# box.
source "$(dirname "$0")/lib.sh" "$@"

# The pointer away from everything, then a click on "始めから" (the first cell of the title list).
printf '1 move 20 440\n6 click left 320 310\n8 move 20 440\n' > "$WORK/start.txt"
SDL_VIDEODRIVER=offscreen game --fast --frames 12 --input "$WORK/start.txt" --log "$WORK/plain.log" \
  --screenshot "4:$WORK/plain-4.png" --screenshot "10:$WORK/plain-10.png" "$DEMO" > /dev/null || fail "plain run: exit code $?"
SDL_VIDEODRIVER=offscreen game --fast --frames 12 --show-money --input "$WORK/start.txt" --log "$WORK/money.log" \
  --screenshot "4:$WORK/money-4.png" --screenshot "10:$WORK/money-10.png" --state "10:$WORK/money-10.json" \
  "$DEMO" > /dev/null || fail "money run: exit code $?"

# Over the title, the money window is all that differs (the frame-rate line and the cursor image
# at the pointer aside): its 200 x 24 panel at (250, 20).
expect_eq "money window over the title" \
  "$(diff_box "$WORK/plain-4.png" "$WORK/money-4.png" 0 0 200 40 20 440 40 40)" "250 20 449 43"

# Over the village in play too.
expect_eq "money window in play" \
  "$(diff_box "$WORK/plain-10.png" "$WORK/money-10.png" 0 0 200 40 20 440 40 40)" "250 20 449 43"

S="$WORK/money-10.json"
expect_eq "mode" "$(json_get "$S" 's["mode"]')" "5"
expect_eq "money" "$(json_get "$S" 's["money"]')" "{'amount': 100, 'max': 99999}"
expect_eq "items" "$(json_get "$S" '[(i["name"], i["count"]) for i in s["items"]]')" "[('やくそう', 3), ('どくけし', 1)]"
expect_eq "player" \
  "$(json_get "$S" '[s["player"][k] for k in ("name", "hp", "maxHp", "attack", "defence", "baseAttack", "baseDefence", "level", "expToNext")]')" \
  "['ユウ', 30, 30, 8, 4, 5, 3, 1, 10]"
expect_eq "equipment" "$(json_get "$S" '[(e["item"], e["model"]) for e in s["player"]["equipment"]]')" \
  "[('木の剣', 'wooden_sword'), ('', ''), ('旅人の服', ''), ('', ''), ('', ''), ('', '')]"
for line in "6 money 999 100" "6 item やくそう 3 3" "6 item どくけし 1 1" "6 equip 0 木の剣" "6 equip 2 旅人の服" "6 mode 0 5"; do
  grep -qxF "$line" "$WORK/money.log" || fail "no log line '$line': $(cat "$WORK/money.log")"
done

# Before a new game there is no player; the money is the session's own until then.
SDL_VIDEODRIVER=offscreen game --fast --frames 2 --state "2:$WORK/title.json" "$DEMO" > /dev/null || fail "title run"
expect_eq "player at the title" "$(json_get "$WORK/title.json" 's["player"]')" "None"
expect_eq "money at the title" "$(json_get "$WORK/title.json" 's["money"]')" "{'amount': 999, 'max': 99999}"

# A missing table stops the start with its box and exit code -1.
for table in item_db:CItemDBMgr::Load personal_db:CPersonalDBMgr::Load ai_db:CAIDBMgr::Load; do
  file="${table%%:*}.txt"
  tag="${table#*:}"
  rm -rf "$WORK/broken" && cp -r "$DEMO" "$WORK/broken" && rm "$WORK/broken/basic_data/$file"
  set +e
  SDL_VIDEODRIVER=offscreen game --no-dialogs --fast --frames 5 "$WORK/broken" > "$WORK/out.txt" 2> "$WORK/err.txt"
  code=$?
  set -e
  expect_eq "exit code without $file" "$code" "255"
  grep -q "$tag" "$WORK/err.txt" || fail "no $tag report: $(cat "$WORK/err.txt")"
  grep -q "$file" "$WORK/err.txt" || fail "the report does not name $file"
  grep -q "not open file" "$WORK/out.txt" || fail "no 'not open file' line for $file"
done
echo "ok"
