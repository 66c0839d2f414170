# The demo game's data hangs together: the committed models, music and scenes are what the tools
# in tools/ make; every text file is Shift-JIS with CR LF line ends; every object of a scene names
# a model of the model table of a kind the object factory makes, characters name a personal entry
# and an existing script, unique ids are unique, the scene's music is in the music table, the
# start point names an existing scene, and the common script exists.
source "$(dirname "$0")/lib.sh" "$@"

python3 "$SOURCE_DIR/tools/make_collada.py" demo "$WORK/made" || fail "make_collada.py"
python3 "$SOURCE_DIR/tools/make_demo_sounds.py" "$WORK/made" || fail "make_demo_sounds.py"
python3 "$SOURCE_DIR/tools/make_demo_scenes.py" "$WORK/made" || fail "make_demo_scenes.py"
for made in $(cd "$WORK/made" && find model bgm sound scene basic_data/bgm_db.txt basic_data/sound_db.txt -type f | sort); do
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

for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
echo "ok"
