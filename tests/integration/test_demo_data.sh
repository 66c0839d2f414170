# The demo game's data hangs together: the committed models, music, scenes and gate scripts are
# what the tools in tools/ make; every text file is Shift-JIS with CR LF line ends; every object of
# a scene names a model of the model table of a kind the object factory makes, characters name a
# personal entry and an existing script, unique ids are unique, the scene's music is in the music
# table, the start point names an existing scene, and the common script exists. The event scripts
# use only command words, and what they name is there: every label they jump to, every sound, music
# id, item, scene and unique id; no label is reached in sequence (it would show as text), every
# comparison is one the game knows, and every message line fits the message window.
source "$(dirname "$0")/lib.sh" "$@"

python3 "$SOURCE_DIR/tools/make_collada.py" demo "$WORK/made" || fail "make_collada.py"
python3 "$SOURCE_DIR/tools/make_demo_sounds.py" "$WORK/made" || fail "make_demo_sounds.py"
python3 "$SOURCE_DIR/tools/make_demo_scenes.py" "$WORK/made" || fail "make_demo_scenes.py"
for made in $(cd "$WORK/made" && find model bgm sound scene script basic_data/bgm_db.txt basic_data/sound_db.txt -type f | sort); do
  cmp -s "$WORK/made/$made" "$DEMO/$made" || fail "demo/$made differs from what the tools make (rerun them and commit)"
done

python3 - "$DEMO" <<'PY' || fail "demo data"
import glob, os, struct, sys

demo = sys.argv[1]
problems = []


def text_lines(path):
    data = open(path, "rb").read()
    try:
        text = data.decode("cp932")
    except UnicodeDecodeError as e:
        problems.append(f"{path}: not Shift-JIS ({e})")
        return []
    if data.replace(b"\r\n", b"").count(b"\n") or data.replace(b"\r\n", b"").count(b"\r"):
        problems.append(f"{path}: a line end that is not CR LF")
    return text.replace("\r\n", "\n").split("\n")


def records(path):
    out, current = [], None
    for line in text_lines(path):
        line = line.lstrip(" ")
        if line.startswith("eof"):
            break
        if line.startswith("begin"):
            current = {}
        elif line.startswith("end"):
            if current is not None:
                out.append(current)
            current = None
        elif current is not None and "=" in line:
            key, value = line.split("=")[:2]
            current[key] = value
    return out


for path in sorted(glob.glob(f"{demo}/basic_data/*.txt") + glob.glob(f"{demo}/scene/*.txt") + glob.glob(f"{demo}/script/*.txt")):
    if not path.endswith("start_point.txt"):
        text_lines(path)

models = {r.get("model_id", r.get("id")): r for r in records(f"{demo}/basic_data/model_db.txt")}
people = {r.get("name", r.get("id")) for r in records(f"{demo}/basic_data/personal_db.txt")}
music = {r["id"]: r["path"] for r in records(f"{demo}/basic_data/bgm_db.txt")}
for model_id, r in models.items():
    if not os.path.isfile(os.path.join(demo, "model", r["path"].replace("\\", "/"))):
        problems.append(f"model {model_id}: no file {r['path']}")
for music_id, path in music.items():
    if not os.path.isfile(os.path.join(demo, "bgm", path)):
        problems.append(f"music {music_id}: no file {path}")

data = open(f"{demo}/basic_data/start_point.txt", "rb").read()
(n,) = struct.unpack_from("<H", data)
start_scene = data[2:2 + n].decode("cp932")
if not os.path.isfile(f"{demo}/scene/{start_scene}"):
    problems.append(f"start point: no scene {start_scene}")
if not os.path.isfile(f"{demo}/script/common_script.txt"):
    problems.append("no script/common_script.txt")

for scene in sorted(glob.glob(f"{demo}/scene/*.txt")):
    name = os.path.basename(scene)
    settings = [r for r in records(scene) if r.get("entire_scene") == "true"]
    if len(settings) != 1:
        problems.append(f"{name}: {len(settings)} scene-wide records, want 1")
    for r in settings:
        if r.get("bgm_id") not in music:
            problems.append(f"{name}: music {r.get('bgm_id')!r} is not in bgm_db.txt")
    ids = set()
    for r in records(scene):
        if r.get("entire_scene") == "true":
            continue
        uid, model_id = r.get("unique_id", ""), r.get("model_id", "")
        if not uid or uid in ids:
            problems.append(f"{name}: unique id {uid!r} empty or given twice")
        ids.add(uid)
        kind = models[model_id].get("regist_class_id", "static") if model_id in models else None
        if kind not in ("static", "light", "npc"):
            problems.append(f"{name}: {uid}: model {model_id!r} gives kind {kind!r}")
        if kind == "light" and model_id != "lamp":
            problems.append(f"{name}: {uid}: a light with model {model_id}")
        if kind == "npc" and r.get("personal_id") not in people:
            problems.append(f"{name}: {uid}: personal id {r.get('personal_id')!r} is not in personal_db.txt")
        script = r.get("script_file_name", "")
        if script and not os.path.isfile(f"{demo}/script/{script}"):
            problems.append(f"{name}: {uid}: no script {script}")
        if len(r.get("pos", "0,0,0").split(",")) != 3 or len(r.get("angle", "0,0,0,1").split(",")) != 4:
            problems.append(f"{name}: {uid}: pos or angle with a wrong number of parts")

# ---------------------------------------------------------------- event scripts

COMMANDS = set("""eof end title ending save_point delete display op_other_object op_self_object change_model
load_bgm load_bgm_id play_bgm stop_bgm store_bgm pull_out_bgm play_sound load_scene transition_in
transition_out input_box_do input_box_set_caption input_box_set_value if_var set_var add_var
if_use_item if_dead_npc goto if_item add_item init_select add_select add_select_ex do_select
jump_select init_shop add_shop_item do_shop go_menu wait wait_all click_wait contact_wait on off rot
move face_to_player disp_money set_player_name msg_wait msg_clear msg""".split())
assert len(COMMANDS) == 54
# The word of each line that names a label: goto, the conditions, and the choices' cells.
LABEL_WORD = {"goto": 1, "if_var": 4, "if_item": 4, "if_use_item": 2, "if_dead_npc": 2, "add_select": 2, "add_select_ex": 2}
# Lines after which the next line only runs when something jumps to it.
NO_FALL_THROUGH = {"end", "goto", "delete", "load_scene", "title", "ending"}
COMPARISONS = {"==", ">", "<", ">=", "<="}
MESSAGE_BYTES = 48  # a line of the message window in the large font


def script_words(line):
    words, i = [], 0
    while i < len(line) and line[i] == " ":
        i += 1
    while i < len(line):
        if line[i] == '"':
            j = line.find('"', i + 1)
            j = len(line) if j < 0 else j
            words.append(line[i + 1:j])
            i = j + 1
        else:
            j = line.find(" ", i)
            j = len(line) if j < 0 else j
            words.append(line[i:j])
            i = j
        while i < len(line) and line[i] == " ":
            i += 1
    return words


def script_lines(path):
    out = []
    for number, raw in enumerate(text_lines(path), start=1):
        line = raw.lstrip(" ")
        if not line or line.startswith("//") or line.startswith(";"):
            continue
        if line.startswith("eof"):
            break
        out.append((number, line, script_words(line)))
    return out


items = {r.get("name") for r in records(f"{demo}/basic_data/item_db.txt")}
sounds = {r["id"] for r in records(f"{demo}/basic_data/sound_db.txt")}
scene_ids = {}  # scene file -> unique ids of its objects
users = {}  # script file -> scenes whose objects carry it
for scene in sorted(glob.glob(f"{demo}/scene/*.txt")):
    name = os.path.basename(scene)
    for r in records(scene):
        scene_ids.setdefault(name, set()).add(r.get("unique_id", ""))
        if r.get("script_file_name"):
            users.setdefault(r["script_file_name"], set()).add(name)
npcs = {r.get("unique_id") for scene in glob.glob(f"{demo}/scene/*.txt") for r in records(scene)
        if models.get(r.get("model_id"), {}).get("regist_class_id") == "npc"}

for path in sorted(glob.glob(f"{demo}/script/*.txt")):
    name = os.path.basename(path)
    where = users.get(name, set(scene_ids) if name == "common_script.txt" else set())
    if not where:
        problems.append(f"{name}: no object of any scene carries it")
    lines = script_lines(path)
    labels = {words[0] for _, _, words in lines if words}
    targets = set()
    for number, line, words in lines:
        at = f"{name}:{number}"
        command = words[0] if words else ""
        word = lambda i: words[i] if i < len(words) else ""
        if command in LABEL_WORD:
            targets.add(word(LABEL_WORD[command]))
            if word(LABEL_WORD[command]) not in labels:
                problems.append(f"{at}: no label {word(LABEL_WORD[command])!r}")
        if command in ("if_var", "if_item") and word(2) not in COMPARISONS:
            problems.append(f"{at}: comparison {word(2)!r} is always false")
        if command == "play_sound" and word(1) not in sounds:
            problems.append(f"{at}: sound {word(1)!r} is not in sound_db.txt")
        if command == "load_bgm_id" and word(1) not in music:
            problems.append(f"{at}: music {word(1)!r} is not in bgm_db.txt")
        if command in ("add_item", "if_item", "if_use_item", "add_shop_item") and word(1) not in items:
            problems.append(f"{at}: item {word(1)!r} is not in item_db.txt")
        if command == "if_dead_npc" and word(1) not in npcs:
            problems.append(f"{at}: no character of any scene has the unique id {word(1)!r}")
        if command == "op_other_object":
            for scene in sorted(where):
                if word(1) not in scene_ids[scene]:
                    problems.append(f"{at}: {scene} has no object {word(1)!r}")
        if command == "load_scene":
            named = dict(w.split("=", 1) for w in words[1:] if "=" in w)
            if not os.path.isfile(f"{demo}/scene/{named.get('file_name', '')}"):
                problems.append(f"{at}: no scene {named.get('file_name', '')!r}")
            if len(named.get("pos", "").split(",")) != 3:
                problems.append(f"{at}: load_scene without a pos of three parts")
        shown = word(1) if command == "msg" else line if command not in COMMANDS else ""
        if len(shown.encode("cp932")) > MESSAGE_BYTES:
            problems.append(f"{at}: a message line wider than the window ({len(shown.encode('cp932'))} bytes)")
    for (_, _, before), (number, line, words) in zip(lines, lines[1:]):
        if words and words[0] in targets and (not before or before[0] not in NO_FALL_THROUGH):
            problems.append(f"{name}:{number}: label {words[0]} is reached in sequence and would show as text")

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
echo "ok"
