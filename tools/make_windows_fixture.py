#!/usr/bin/env python3
"""Writes tests/fixtures/windows_root/, a small data root laid out as a game made on Windows
arrives on Linux: folder and file names in whatever letter case the author typed, CR LF line
ends, Shift-JIS text, and one Japanese file name stored under its UTF-8 name (as unzip and tar
unpack them). Also writes tests/fixtures/outside.txt beside the root, the target of paths that
try to leave it.

Every byte is written here (Shift-JIS by encoding with cp932, binary with struct), so the
committed fixture is exactly what this script produces. Run from anywhere:
    python3 tools/make_windows_fixture.py
"""

import os
import shutil
import struct

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures")
ROOT = os.path.join(FIXTURES, "windows_root")

# ソ (83 5C) and 表 (95 5C) end in the byte of '\': the title checks that nothing splits there.
GAME_TITLE = "ソフト表示テスト"
PLAYER_NAME = "ソウタ"
START_SCENE = "scene01.txt"


def sjis_lines(lines):
    """Text-table bytes as a Windows editor saves them: Shift-JIS, CR LF after every line."""
    return "".join(line + "\r\n" for line in lines).encode("cp932")


def write(relative, data):
    path = os.path.join(ROOT, *relative.split("/"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    if os.path.isdir(ROOT):
        shutil.rmtree(ROOT)

    write("BASIC_DATA/Config_DB.TXT", sjis_lines([
        "begin",
        "game_title=" + GAME_TITLE,
        "screen_size=320,240",
        "fps=20",
        "fps_display=false",
        "end",
        "eof",
    ]))

    write("BASIC_DATA/Player_Init_Info.txt", sjis_lines([
        "begin",
        "name=" + PLAYER_NAME,
        "model_id=player",
        "hp=20",
        "max_hp=20",
        "ap=3",
        "dp=2",
        "lv=1",
        "exp=0",
        "gold=100",
        "end",
        "eof",
    ]))

    # 16-bit LE byte count, the scene name, position x y z (float32), angle (int32), no header.
    scene = START_SCENE.encode("cp932")
    write("BASIC_DATA/START_POINT.TXT",
          struct.pack("<H", len(scene)) + scene + struct.pack("<fffi", 1.5, 0.0, -2.25, 90))

    # The remaining start-up tables, empty, each in another letter case.
    for name in ["BGM_DB.TXT", "sound_db.TXT", "Model_Db.txt", "PERSONAL_DB.txt",
                 "Item_DB.txt", "Collision_Shape_DB.txt", "AI_DB.TXT"]:
        write("BASIC_DATA/" + name, sjis_lines(["eof"]))

    # The images the title screen draws, with a Shift-JIS name and letter cases unlike the table's.
    write("BASIC_DATA/Image_DB.txt", sjis_lines([
        "begin", "id=title", "path=Image\\タイトル.PNG", "end",
        "begin", "id=select_cursor", "path=image\\Cursor.png", "end",
        "begin", "id=back", "path=image\\back.PNG", "end",
        "eof",
    ]))
    demo_images = os.path.join(os.path.dirname(FIXTURES), "..", "demo", "image")
    with open(os.path.join(demo_images, "title.png"), "rb") as f:
        write("IMAGE/タイトル.png", f.read())
    with open(os.path.join(demo_images, "select_cursor.png"), "rb") as f:
        write("IMAGE/CURSOR.PNG", f.read())
    with open(os.path.join(demo_images, "back.png"), "rb") as f:
        write("IMAGE/Back.png", f.read())

    with open(os.path.join(os.path.dirname(FIXTURES), "..", "demo", "fxfile", "Lambert.fx"), "rb") as f:
        write("FXFILE/lambert.FX", f.read())

    # Asked for as the Shift-JIS bytes of 表示.txt, found under its UTF-8 name.
    write("BASIC_DATA/表示.txt", sjis_lines(["表示ファイル"]))

    # Git must keep the CR LF and Shift-JIS bytes as they are.
    write(".gitattributes", b"* -text -diff\n")

    with open(os.path.join(FIXTURES, "outside.txt"), "wb") as f:
        f.write(b"outside the data root\r\n")


if __name__ == "__main__":
    main()
