# Scripted keys reach the hold counters; Shift+C toggles the collider outlines once.
source "$(dirname "$0")/lib.sh" "$@"

cat > "$WORK/keys.txt" <<'SCRIPT'
5 down A
8 up A
12 down SHIFT
13 down C   # held: toggles once
18 up C
SCRIPT
args=()
for f in 5 6 7 8 9 20; do args+=(--state "$f:$WORK/$f.json"); done
SDL_VIDEODRIVER=offscreen game --fast --frames 20 --input "$WORK/keys.txt" "${args[@]}" "$DEMO" || fail "exit code $?"
for pair in 5:1 6:2 7:3 8:-1 9:absent; do
  f=${pair%%:*}
  want=${pair#*:}
  got=$(json_get "$WORK/$f.json" 's["keys"].get("65", "absent")')
  expect_eq "keys[65] at frame $f" "$got" "$want"
done
# The demo turns the outlines off; one toggle turns them on.
expect_eq "collision_shape" "$(json_get "$WORK/20.json" 's["config"]["collision_shape"]')" "True"
echo "ok"
