# The player and the goblins through the real program, with a fixed seed: in the village, W walks
# the player along its heading at the steady walking speed with the walk motion, and the pointer
# in front of a villager waiting for a click shows the found cursor; on a copy of the demo that starts in the field,
# a goblin walks up to the player standing still and hits it for its attack minus the player's
# defence; the player's blows in attack mode (Q, then left clicks) take attack minus defence from
# a goblin, which plays its death, leaves the world and pays its experience and gold; a player
# that only stands there is beaten, and the game-over screen shows the world through the orbit
# camera.
source "$(dirname "$0")/lib.sh" "$@"

# play ROOT INPUT FRAMES [OPTIONS...]: one run of the program with the seed every run here uses.
play() {
  local root="$1" input="$2" frames="$3"
  shift 3
  SDL_VIDEODRIVER=offscreen game --fast --seed 1 --frames "$frames" --input "$input" "$@" "$root" > /dev/null \
    2> "$WORK/err.txt" || fail "run on $root with $input: exit code $? $(cat "$WORK/err.txt")"
}

# object FILE UNIQUE_ID EXPR: a Python expression over the object "o" of that id in the state
# FILE ("None" when it is not in the world list).
object() {
  json_get "$1" "(lambda o: None if o is None else ($3))(next((o for o in s['objects'] if o['uniqueId'] == '$2'), None))"
}

# first_line FILE PATTERN: the first log line matching the extended regular expression.
first_line() {
  grep -m1 -E "$2" "$1" || fail "no line like '$2' in $1: $(grep -v -E ' (sound|equip|item) ' "$1")"
}

personal() {  # personal NAME KEY: a value of the demo's character table (Shift-JIS)
  python3 - "$DEMO/basic_data/personal_db.txt" "$1" "$2" <<'PY'
import sys
record = None
for line in open(sys.argv[1], encoding="cp932").read().splitlines():
    if line == "begin":
        record = {}
    elif line == "end":
        if record.get("name") == sys.argv[2]:
            print(record.get(sys.argv[3], "0"))
            break
    elif record is not None and "=" in line:
        key, value = line.split("=")[:2]
        record[key] = value
PY
}

START='1 move 320 310
5 click left 320 310'

# ---------------------------------------------------------------- the village: walking, searching

# W from frame 10 walks the player up the path towards the square (the villager beside it stands
# 1.2 units to the side); the velocity has settled by frame 28.
printf '%s\n10 down W\n' "$START" > "$WORK/walk.txt"
play "$DEMO" "$WORK/walk.txt" 40 --state "28:$WORK/walk28.json" --state "38:$WORK/walk38.json"
python3 - "$WORK/walk28.json" "$WORK/walk38.json" <<'PY' || fail "walking"
import json, math, sys
a, b = (json.load(open(p, encoding="utf-8")) for p in sys.argv[1:3])
pa, pb = a["player"]["position"], b["player"]["position"]
dx, dz = pb[0] - pa[0], pb[2] - pa[2]
speed = math.hypot(dx, dz) / 10
# Each frame adds walk_speed, the damping takes 30 % of the velocity and the ground contact half of
# what is left of it along the ground: the steady step is walk_speed x 0.7 / 0.65.
want = b["config"]["walk_speed"] * 0.7 / 0.65
heading = math.radians(b["player"]["angle"])
along = (dx * math.cos(heading) + dz * math.sin(heading)) / math.hypot(dx, dz)
problems = []
if abs(speed - want) > 0.03 * want:
    problems.append(f"{speed:.4f} units a frame, want {want:.4f}")
if along < 0.999:
    problems.append(f"not along the heading {b['player']['angle']} (cosine {along:.4f})")
if a["player"]["angle"] != b["player"]["angle"]:
    problems.append("the heading changed while walking")
for state in (a, b):
    if state["player"]["motion"] != "walk":
        problems.append(f"motion {state['player']['motion']} at frame {state['frame']}")
sys.exit("; ".join(problems) or None)
PY

# The pointer 45 pixels right of the centre turns the player by 0.3 x 45 degrees, towards that
# villager at (-1.2, -5); W from frame 10 to 21 walks it to about 2.4 units from him, where the
# ray through the pointer (the window's centre) meets his body.
printf '%s\n8 move 365 240\n10 down W\n21 up W\n' "$START" > "$WORK/search.txt"
play "$DEMO" "$WORK/search.txt" 40 --state "40:$WORK/walk40.json"
W40="$WORK/walk40.json"
expect_eq "motion after W" "$(json_get "$W40" 's["player"]["motion"]')" "idle"
# The villager is within the search range and under the pointer, and his script waits for a
# click: the found cursor.
near="$(json_get "$W40" '(lambda p, v: (p[0] - v[0]) ** 2 + (p[2] - v[2]) ** 2 < s["config"]["search_ray_length"] ** 2)(s["player"]["position"], next(o for o in s["objects"] if o["uniqueId"] == "villager1")["position"])')"
expect_eq "villager within the search range" "$near" "True"
expect_eq "pointer at the centre" "$(json_get "$W40" 's["pointer"]')" "[320, 240]"
expect_eq "villager waits for a click" "$(object "$W40" villager1 'o["action"]["state"]')" "3"
expect_eq "found cursor" "$(json_get "$W40" 's["cursorKind"]')" "1"

# ---------------------------------------------------------------- the field

FIELD="$WORK/field"
cp -r "$DEMO" "$FIELD"
python3 "$SOURCE_DIR/tools/make_start_point.py" "$FIELD/basic_data/start_point.txt" field.txt 0 0 0 180
GOBLIN_AP="$(personal ゴブリン ap)"
GOBLIN_DP="$(personal ゴブリン dp)"
GOBLIN_HP="$(personal ゴブリン hp)"

# Standing still: the pack comes and fights until the player falls (well before frame 1600),
# then the game-over screen turns the orbit camera round the scene.
printf '%s\n' "$START" > "$WORK/still.txt"
play "$FIELD" "$WORK/still.txt" 1800 --log "$WORK/still.log" --state "exit:$WORK/over.json" \
  --screenshot "1700:$WORK/over1700.png" --screenshot "1800:$WORK/over1800.png" --state "1700:$WORK/over1700.json"
records="$(grep -c '^begin' "$FIELD/scene/field.txt")"  # one of them holds the scene-wide keys
grep -qx "5 scene field.txt $((records - 1))" "$WORK/still.log" || fail "no field scene line: $(head -20 "$WORK/still.log")"
grep -qx "5 music field.mid" "$WORK/still.log" || fail "no field music"
hit="$(first_line "$WORK/still.log" '^[0-9]+ damage goblin[0-9] hero ')"
read -r hit_frame _ attacker _ amount hp <<< "$hit"
over="$(first_line "$WORK/still.log" '^[0-9]+ mode 5 2$')"
over_frame="${over%% *}"
[ "$over_frame" -lt 1600 ] || fail "game over only at frame $over_frame"

# The same start again up to the first blow: every goblin of the pack closes in with its chase
# (the stray one has no behaviours), and the one that hits the player is in its attack motion.
play "$FIELD" "$WORK/still.txt" "$hit_frame" --state "30:$WORK/still30.json" --state "60:$WORK/still60.json" \
  --state "$hit_frame:$WORK/hit.json"
python3 - "$WORK/still30.json" "$WORK/still60.json" <<'PY' || fail "the pack does not come"
import json, math, sys
states = [json.load(open(p, encoding="utf-8")) for p in sys.argv[1:]]
def pack(s):
    p = s["player"]["position"]
    return {o["uniqueId"]: (math.hypot(o["position"][0] - p[0], o["position"][2] - p[2]), o["motion"], o["ai"]["current"])
            for o in s["objects"] if o["class"] == "NPC" and o["personalId"] == "ゴブリン"}
a, b = pack(states[0]), pack(states[1])
problems = []
if len(a) != 4:
    problems.append(f"{len(a)} goblins of the pack")
for uid in a:
    if not (b[uid][0] < a[uid][0] - 1):
        problems.append(f"{uid} from {a[uid][0]:.2f} to {b[uid][0]:.2f}")
    if b[uid][1:] != ("walk", "goblin_chase"):
        problems.append(f"{uid}: {b[uid][1:]}")
stray = next(o for o in states[1]["objects"] if o["uniqueId"] == "stray_goblin")
if stray["ai"]["current"] != "":
    problems.append(f"the stray goblin runs {stray['ai']['current']}")
sys.exit("; ".join(problems) or None)
PY
H="$WORK/hit.json"
expect_eq "the hitter's motion" "$(object "$H" "$attacker" 'o["motion"]')" "attack"
expect_eq "the hitter is close" "$(object "$H" "$attacker" '(lambda p: (o["position"][0] - p[0]) ** 2 + (o["position"][2] - p[2]) ** 2 < 1.6 ** 2)(s["player"]["position"])')" "True"
defence="$(json_get "$H" 's["player"]["defence"]')"
expect_eq "damage to the player" "$amount" "$((GOBLIN_AP - defence))"
max_hp="$(json_get "$H" 's["player"]["maxHp"]')"
expect_eq "player's hit points in the log" "$hp" "$((max_hp - amount))"
expect_eq "player after the blow" "$(json_get "$H" '(s["player"]["hp"], s["player"]["motion"])')" "($hp, 'damage')"

# The end of the stand: the player lies dead, control is off, the game-over screen and its music;
# the orbit camera circles (the picture changes while nothing in the world moves) and the player
# camera stays where it was.
O="$WORK/over.json"
expect_eq "game over" "$(json_get "$O" '(s["mode"], s["cameraMode"], s["controlEnabled"], s["cursorKind"])')" "(2, 1, False, 2)"
expect_eq "the beaten player" "$(json_get "$O" '(s["player"]["hp"], s["player"]["motion"])')" "(0, 'dead')"
expect_eq "game-over music" "$(json_get "$O" 's["music"]["track"]')" "game_over.mid"
expect_eq "the player camera stays" "$(json_get "$O" 's["camera"]')" "$(json_get "$WORK/over1700.json" 's["camera"]')"
expect_eq "the world stays" "$(json_get "$O" '[o["position"] for o in s["objects"]]')" \
  "$(json_get "$WORK/over1700.json" '[o["position"] for o in s["objects"]]')"
[ "$(diff_box "$WORK/over1700.png" "$WORK/over1800.png" 0 0 200 40)" != "none" ] || fail "the orbit camera does not turn"

# ---------------------------------------------------------------- the player's blows

# Q turns attack mode on; then a left click every 25 frames while the pack comes from the front.
{ printf '%s\n8 tap Q\n' "$START"; for f in $(seq 100 25 700); do echo "$f click left 320 240"; done; } > "$WORK/fight.txt"
play "$FIELD" "$WORK/fight.txt" 700 --log "$WORK/fight.log"
blow="$(first_line "$WORK/fight.log" '^[0-9]+ damage hero goblin[0-9] ')"
read -r blow_frame _ _ target blow_amount blow_hp <<< "$blow"
reward="$(first_line "$WORK/fight.log" '^[0-9]+ reward ')"
reward_frame="${reward%% *}"
# The reward's own line names the character kind; the death notice just before it, the goblin.
dead="$(grep -E "^$reward_frame event post if_dead_npc " "$WORK/fight.log" | tail -n 1)"
[ -n "$dead" ] || fail "no death notice with the reward: $(grep -E "^$reward_frame " "$WORK/fight.log")"
victim="${dead##* }"
expect_eq "reward line" "$reward" "$reward_frame reward ゴブリン $(personal ゴブリン exp) $(personal ゴブリン gold)"
grep -qx "$((reward_frame + 1)) kill $victim goblin" "$WORK/fight.log" || fail "$victim does not leave the world after its death"

# Every blow on the victim takes the attacker's attack minus its defence (the player's from the
# state, a goblin's from the table) from the hit points it had, the last one down to 0.
play "$FIELD" "$WORK/fight.txt" "$((reward_frame + 1))" --state "$((blow_frame - 1)):$WORK/before_blow.json" \
  --state "$blow_frame:$WORK/blow.json" --state "$((reward_frame - 1)):$WORK/dying.json" \
  --state "$((reward_frame + 1)):$WORK/after.json"
B="$WORK/blow.json"
player_ap="$(json_get "$B" 's["player"]["attack"]')"
expect_eq "attack mode" "$(json_get "$B" '(s["player"]["attackMode"], s["cursorKind"])')" "(True, -1)"
expect_eq "the player's blow" "$blow_amount" "$((player_ap - GOBLIN_DP))"
before="$(object "$WORK/before_blow.json" "$target" 'o["hp"]')"
expect_eq "the goblin's hit points in the log" "$blow_hp" "$((before - blow_amount))"
expect_eq "the goblin after the blow" "$(object "$B" "$target" '(o["hp"], o["motion"])')" "($blow_hp, 'damage')"
python3 - "$WORK/fight.log" "$victim" "$GOBLIN_HP" "$((player_ap - GOBLIN_DP))" "$((GOBLIN_AP - GOBLIN_DP))" <<'PY' || fail "blows on the victim"
import sys
log, victim, hp, by_player, by_goblin = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])
problems, last_attacker = [], None
for line in open(log, encoding="utf-8"):
    words = line.split()
    if len(words) == 6 and words[1] == "damage" and words[3] == victim:
        attacker, amount, left = words[2], int(words[4]), int(words[5])
        want = by_player if attacker == "hero" else by_goblin
        if amount not in (want, min(want, hp)):  # the blow, or only what was left of the hit points
            problems.append(f"{line.strip()}: want {want}")
        hp = max(0, hp - amount)
        if left != hp:
            problems.append(f"{line.strip()}: want {hp} left")
        last_attacker = attacker
if hp != 0 or last_attacker != "hero":
    problems.append(f"ends at {hp} by {last_attacker}")
sys.exit("; ".join(problems) or None)
PY
expect_eq "the dying goblin" "$(object "$WORK/dying.json" "$victim" '(o["hp"], o["motion"])')" "(0, 'dead')"
A="$WORK/after.json"
expect_eq "the dead goblin is gone" "$(object "$A" "$victim" 'o')" "None"
money_before="$(json_get "$WORK/dying.json" 's["money"]["amount"]')"
expect_eq "gold" "$(json_get "$A" 's["money"]["amount"]')" "$((money_before + $(personal ゴブリン gold)))"
grep -qx "$reward_frame money $money_before $((money_before + $(personal ゴブリン gold)))" "$WORK/fight.log" \
  || fail "no money line with the reward"
# The status keeps the experience still needed for the next level: the reward lowers it.
exp_before="$(json_get "$WORK/dying.json" 's["player"]["expToNext"]')"
expect_eq "experience" "$(json_get "$A" 's["player"]["expToNext"]')" "$((exp_before - $(personal ゴブリン exp)))"
echo "ok"
