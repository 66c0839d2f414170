# cmake --install of the built tree into a prefix of its own puts the program, the demo game, the
# desktop entry and the icons in their places and nothing else; the desktop entry is valid, the
# icons are pictures of their sizes (the ones tools/make_icon.py makes), --version names the
# project's version. The installed program, its prefix copied elsewhere and the first one removed,
# run from a folder without a data root and with no argument, plays the copy's own demo, and a
# user who cannot write it saves under the user's data folder; a data/ folder in the current
# directory still comes first, and without the installed demo the program falls back to the
# source tree's.
source "$(dirname "$0")/lib.sh" "$@"

BUILD="$(dirname "$MAHOROBA")"
[ -f "$BUILD/CMakeCache.txt" ] || BUILD="$PWD"
[ -f "$BUILD/CMakeCache.txt" ] || fail "no build tree at $BUILD"
CMAKE="${MAHOROBA_CMAKE:-cmake}"
PREFIX="$WORK/prefix"

# cmake --install writes its list of files over the build tree's install_manifest.txt: the list
# of a real install made from this tree is put back, or it could no longer be uninstalled.
MANIFEST="$BUILD/install_manifest.txt"
[ -f "$MANIFEST" ] && cp -p "$MANIFEST" "$WORK/install_manifest.txt"
status=0
"$CMAKE" --install "$BUILD" --prefix "$PREFIX" > "$WORK/install.out" 2>&1 || status=$?
cp "$MANIFEST" "$WORK/test_manifest.txt"
if [ -f "$WORK/install_manifest.txt" ]; then
  cp -p "$WORK/install_manifest.txt" "$MANIFEST"
else
  rm -f "$MANIFEST"
fi
[ "$status" = 0 ] || fail "cmake --install: $(cat "$WORK/install.out")"

# ---------------------------------------------------------------- the files

# Everything outside the demo, and the demo's files against the source's (less the saves a
# build-tree run may have left there).
installed="$(cd "$PREFIX" && find . -path ./share/mahoroba/demo -prune -o -type f -print | sort)"
expect_eq "the installed files" "$installed" "$(printf '%s\n' \
  ./bin/mahoroba \
  ./share/applications/mahoroba.desktop \
  ./share/icons/hicolor/256x256/apps/mahoroba.png \
  ./share/icons/hicolor/48x48/apps/mahoroba.png \
  ./share/icons/hicolor/scalable/apps/mahoroba.svg)"
[ -x "$PREFIX/bin/mahoroba" ] || fail "bin/mahoroba is not executable"
# The manifest lists every file installed (what uninstalling removes).
expect_eq "the install manifest" "$(sort "$WORK/test_manifest.txt")" "$(cd "$PREFIX" && find "$PWD" -type f | sort)"
demo_files="$(cd "$PREFIX/share/mahoroba/demo" && find . -type f | sort)"
source_files="$(cd "$DEMO" && find . -path ./save -prune -o -type f -print | sort)"
expect_eq "the installed demo's files" "$demo_files" "$source_files"
[ -n "$demo_files" ] || fail "the installed demo is empty"
while read -r file; do
  cmp -s "$DEMO/$file" "$PREFIX/share/mahoroba/demo/$file" || fail "the installed $file differs from the source's"
done <<< "$demo_files"

# ---------------------------------------------------------------- the desktop entry and the icons

DESKTOP="$PREFIX/share/applications/mahoroba.desktop"
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$DESKTOP" > "$WORK/validate.out" 2>&1 || fail "desktop-file-validate: $(cat "$WORK/validate.out")"
  [ ! -s "$WORK/validate.out" ] || fail "desktop-file-validate warns: $(cat "$WORK/validate.out")"
fi
python3 - "$DESKTOP" <<'PY' || fail "the desktop entry's keys"
import sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
assert lines[0] == "[Desktop Entry]", lines[0]
keys = {}
for line in lines[1:]:
    if not line or line.startswith("#"):
        continue
    assert not line.startswith("["), "a second group: " + line
    key, sep, value = line.partition("=")
    assert sep and key == key.strip(), "not a key line: " + line
    assert key not in keys, "key given twice: " + key
    keys[key] = value
want = {"Type": "Application", "Name": "Mahoroba", "Exec": "mahoroba", "Icon": "mahoroba",
        "Terminal": "false", "Categories": "Game;RolePlaying;"}
for key, value in want.items():
    assert keys.get(key) == value, "%s=%r, want %r" % (key, keys.get(key), value)
assert any(ord(ch) > 0x3000 for ch in keys.get("Name[ja]", "")), "no Japanese name: %r" % keys.get("Name[ja]")
PY
expect_eq "the 256 px icon" "$(png_size "$PREFIX/share/icons/hicolor/256x256/apps/mahoroba.png")" "256x256"
expect_eq "the 48 px icon" "$(png_size "$PREFIX/share/icons/hicolor/48x48/apps/mahoroba.png")" "48x48"
python3 - "$PREFIX/share/icons/hicolor/scalable/apps/mahoroba.svg" <<'PY' || fail "the scalable icon is no SVG"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
assert root.get("viewBox") == "0 0 256 256", root.get("viewBox")
PY

# The committed icons are what their tool makes.
python3 "$SOURCE_DIR/tools/make_icon.py" "$WORK/icon"
for file in mahoroba.svg mahoroba-256.png mahoroba-48.png; do
  cmp -s "$WORK/icon/$file" "$SOURCE_DIR/desktop/$file" || fail "desktop/$file is not what tools/make_icon.py makes"
done

# ---------------------------------------------------------------- --version

VERSION="$(sed -n 's/^project(mahoroba VERSION \([0-9.]*\).*/\1/p' "$SOURCE_DIR/CMakeLists.txt")"
[ -n "$VERSION" ] || fail "no version in CMakeLists.txt"
expect_eq "--version" "$("$PREFIX/bin/mahoroba" --version)" "mahoroba $VERSION"
expect_eq "--version of the build tree" "$("$MAHOROBA" --version)" "mahoroba $VERSION"

# ---------------------------------------------------------------- the installed copy plays its demo

# The prefix copied elsewhere and the first one gone; its demo's title marked, so that the state
# shows which demo was read.
MOVED="$WORK/elsewhere/opt/mahoroba"
mkdir -p "$(dirname "$MOVED")"
cp -a "$PREFIX" "$MOVED"
rm -rf "$PREFIX"
MOVED_DEMO="$MOVED/share/mahoroba/demo"
python3 - "$MOVED_DEMO/basic_data/config_db.txt" <<'PY'
import sys
path = sys.argv[1]
text = open(path, encoding="cp932", newline="").read()
lines = ["game_title=installed copy" if l.startswith("game_title=") else l for l in text.split("\r\n")]
open(path, "w", encoding="cp932", newline="").write("\r\n".join(lines))
PY
mkdir -p "$WORK/cwd"

# run NAME PROGRAM [ENV...]: the program run from $WORK/cwd for 3 frames with no data root; the
# state after the last frame in $WORK/NAME.json.
run() {
  local name="$1" program="$2"
  shift 2
  (cd "$WORK/cwd" && env SDL_VIDEODRIVER=offscreen "$@" timeout 120 "$program" --fast --frames 3 \
    --state exit:"$WORK/$name.json" > "$WORK/$name.out" 2> "$WORK/$name.err") \
    || fail "$name: exit code $? $(cat "$WORK/$name.err")"
}
# state NAME: data root, mode and window title of that run.
state() {
  json_get "$WORK/$1.json" '(s["dataRoot"], s["mode"], s["title"])'
}

run moved "$MOVED/bin/mahoroba"
expect_eq "the moved copy" "$(state moved)" "('$MOVED_DEMO/', 0, 'installed copy')"

# A user who cannot write the installed demo (an install by root, read by anyone else) plays it
# too and saves under the user's data folder. As root the run is made as nobody; anyone else runs
# with the write permissions taken away.
XDG="$WORK/xdg"
mkdir -p "$XDG" "$WORK/user"
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$WORK"
  chown 65534 "$XDG" "$WORK/user"
  (cd "$WORK/cwd" && env SDL_VIDEODRIVER=offscreen HOME="$XDG" XDG_DATA_HOME="$XDG" \
    setpriv --reuid=65534 --regid=65534 --clear-groups timeout 120 "$MOVED/bin/mahoroba" --fast --frames 3 \
    --state exit:"$WORK/user/state.json" > "$WORK/user.out" 2> "$WORK/user.err") \
    || fail "the run as nobody: exit code $? $(cat "$WORK/user.err")"
else
  chmod -R a-w "$MOVED"
  status=0
  (cd "$WORK/cwd" && env SDL_VIDEODRIVER=offscreen XDG_DATA_HOME="$XDG" timeout 120 "$MOVED/bin/mahoroba" --fast \
    --frames 3 --state exit:"$WORK/user/state.json" > "$WORK/user.out" 2> "$WORK/user.err") || status=$?
  chmod -R u+w "$MOVED"
  [ "$status" = 0 ] || fail "the run with a read-only install: exit code $status $(cat "$WORK/user.err")"
fi
expect_eq "a normal user's run" "$(json_get "$WORK/user/state.json" '(s["dataRoot"], s["mode"])')" "('$MOVED_DEMO/', 0)"
case "$(json_get "$WORK/user/state.json" 's["saveFolder"]')" in
  "$XDG/mahoroba/demo-"????????"/save/") ;;
  *) fail "a normal user saves under XDG_DATA_HOME, not in '$(json_get "$WORK/user/state.json" 's["saveFolder"]')'" ;;
esac

# data/ in the current directory comes before the installed demo (here an empty one: the
# configuration is missing, and the program ends normally before the first frame).
mkdir -p "$WORK/cwd/data"
run data "$MOVED/bin/mahoroba"
expect_eq "data/ in the current directory" "$(json_get "$WORK/data.json" 's["dataRoot"]')" "data/"
rmdir "$WORK/cwd/data"

# Without the installed demo, the source tree's; the build tree's program plays it as before.
rm -rf "$MOVED_DEMO"
run no_demo "$MOVED/bin/mahoroba"
expect_eq "no installed demo" "$(json_get "$WORK/no_demo.json" 's["dataRoot"]')" "$(cd "$DEMO" && pwd)/"
run build_tree "$MAHOROBA"
expect_eq "the build tree's program" "$(json_get "$WORK/build_tree.json" 's["dataRoot"]')" "$(cd "$DEMO" && pwd)/"
echo "ok"
