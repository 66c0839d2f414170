#!/usr/bin/env python3
"""Makes the demo game's sound effects (demo/sound/*.wav), its music (demo/bgm/*.mid) and their
tables (demo/basic_data/sound_db.txt and bgm_db.txt, Shift-JIS with CR LF line ends).

Pure Python (wave and struct only), so the committed output can be rebuilt anywhere:

    python3 tools/make_demo_sounds.py [DEMO_DIR]

Effects are 16-bit mono PCM at 22050 Hz, a few tenths of a second each. Music is standard MIDI
(format 0, one track) played through the General MIDI soundfont the game uses; each track ends
with a rest so that its loop does not clip the last note.
"""

import math
import os
import struct
import sys
import wave

RATE = 22050


# ---------------------------------------------------------------- sound effects

def _envelope(i, n, attack=0.01, release=0.3):
    t = i / RATE
    length = n / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (length - t) / (length * release)) if release > 0 else 1.0
    return max(0.0, a * r)


def _tone(notes, volume=0.5, shape="sine"):
    """notes: list of (frequency in Hz or 0 for a rest, seconds). Returns a list of floats."""
    out = []
    for freq, seconds in notes:
        n = int(seconds * RATE)
        for i in range(n):
            if freq <= 0:
                out.append(0.0)
                continue
            phase = freq * i / RATE
            if shape == "square":
                s = 1.0 if (phase % 1.0) < 0.5 else -1.0
                s *= 0.6
            elif shape == "saw":
                s = 2.0 * (phase % 1.0) - 1.0
            else:
                s = math.sin(2.0 * math.pi * phase)
            out.append(volume * s * _envelope(i, n))
    return out


def _sweep(f0, f1, seconds, volume=0.5):
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        f = f0 + (f1 - f0) * i / n
        phase += f / RATE
        out.append(volume * math.sin(2.0 * math.pi * phase) * _envelope(i, n, release=0.5))
    return out


def _noise(seconds, volume=0.4, seed=1):
    n = int(seconds * RATE)
    state = seed
    out = []
    for i in range(n):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        s = (state / 0x3FFFFFFF) - 1.0
        out.append(volume * s * _envelope(i, n, attack=0.002, release=0.9))
    return out


def write_wav(path, samples):
    frames = bytearray()
    for s in samples:
        v = int(max(-1.0, min(1.0, s)) * 32767)
        frames += struct.pack("<h", v)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


EFFECTS = {
    # the five sounds every game's table must have
    "decision": lambda: _tone([(880, 0.06), (1320, 0.09)], 0.45),
    "cancel": lambda: _tone([(660, 0.06), (440, 0.10)], 0.45),
    "next_message": lambda: _tone([(1760, 0.04)], 0.30),
    "warning": lambda: _tone([(220, 0.12), (0, 0.04), (220, 0.12)], 0.50, "square"),
    "level_up": lambda: _tone([(523, 0.10), (659, 0.10), (784, 0.10), (1047, 0.30)], 0.45),
    # motion and script sounds
    "swing": lambda: _sweep(900, 200, 0.18, 0.40),
    "hit": lambda: _noise(0.12, 0.50, seed=7),
    "footstep": lambda: _noise(0.05, 0.25, seed=3),
    "coin": lambda: _tone([(1568, 0.05), (2093, 0.15)], 0.35),
    "door": lambda: _sweep(140, 90, 0.35, 0.50),
}


# ---------------------------------------------------------------- music

def _varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def write_midi(path, tempo_bpm, program, melody, bass=None, bass_program=32):
    """melody and bass: lists of (MIDI note or None for a rest, beats). 480 ticks per beat."""
    tpq = 480
    events = []  # (tick, order, bytes)

    def add_line(line, channel, velocity):
        tick = 0
        for note, beats in line:
            length = int(beats * tpq)
            if note is not None:
                events.append((tick, 1, bytes([0x90 | channel, note, velocity])))
                events.append((tick + length - 10, 0, bytes([0x80 | channel, note, 0])))
            tick += length
        return tick

    track = bytearray()
    track += _varlen(0) + b"\xFF\x51\x03" + struct.pack(">I", 60000000 // tempo_bpm)[1:]
    track += _varlen(0) + bytes([0xC0, program])
    end = add_line(melody, 0, 96)
    if bass:
        track += _varlen(0) + bytes([0xC1, bass_program])
        end = max(end, add_line(bass, 1, 80))
    events.sort(key=lambda e: (e[0], e[1]))
    now = 0
    for tick, _, data in events:
        track += _varlen(tick - now) + data
        now = tick
    track += _varlen(max(0, end - now)) + b"\xFF\x2F\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, tpq))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)


C4, D4, E4, F4, G4, A4, B4, C5, D5, E5 = 60, 62, 64, 65, 67, 69, 71, 72, 74, 76

MUSIC = {
    # a calm theme for the title screen (piano)
    "title": dict(tempo_bpm=96, program=0,
                  melody=[(E4, 1), (G4, 1), (C5, 2), (B4, 1), (A4, 1), (G4, 2),
                          (F4, 1), (A4, 1), (D5, 2), (C5, 1), (B4, 1), (C5, 2), (None, 1)],
                  bass=[(48, 4), (53, 4), (50, 4), (48, 4), (None, 1)]),
    # the load list (music box)
    "load": dict(tempo_bpm=110, program=10,
                 melody=[(C5, 0.5), (E5, 0.5), (G4, 0.5), (E5, 0.5)] * 4 + [(None, 1)]),
    # the ending (strings)
    "ending": dict(tempo_bpm=72, program=48,
                   melody=[(C4, 2), (E4, 2), (G4, 2), (C5, 4), (B4, 2), (C5, 4), (None, 1)],
                   bass=[(36, 8), (43, 4), (36, 6), (None, 1)]),
    # the village (flute over a harp, G major): unhurried, eight bars that loop
    "village": dict(tempo_bpm=84, program=73, bass_program=46,
                    melody=[(D5, 1), (B4, 1), (A4, 1), (G4, 1), (A4, 1.5), (B4, 0.5), (D5, 2),
                            (E5, 1), (D5, 1), (B4, 1), (A4, 1), (G4, 3), (None, 1),
                            (B4, 1), (D5, 1), (E5, 1), (D5, 1), (B4, 1.5), (A4, 0.5), (G4, 2),
                            (A4, 1), (B4, 1), (A4, 1), (E4, 1), (G4, 3), (None, 1), (None, 1)],
                    bass=[(43, 4), (50, 4), (48, 4), (43, 4), (43, 4), (40, 4), (45, 2), (50, 2), (43, 4), (None, 1)]),
    # game over (low and slow)
    "game_over": dict(tempo_bpm=60, program=19,
                      melody=[(A4, 1), (F4, 1), (D4, 2), (E4, 1), (C4, 3), (None, 1)]),
    # the field outside the village (strings over a plucked bass, A minor): brisk, eight bars
    "field": dict(tempo_bpm=132, program=48, bass_program=33,
                  melody=[(A4, 1), (C5, 0.5), (D5, 0.5), (E5, 1.5), (D5, 0.5), (C5, 1), (B4, 1), (A4, 2),
                          (G4, 1), (A4, 0.5), (B4, 0.5), (C5, 1.5), (B4, 0.5), (A4, 1), (E4, 3),
                          (A4, 1), (C5, 0.5), (D5, 0.5), (E5, 1.5), (G4, 0.5), (A4, 1), (B4, 1), (C5, 2),
                          (D5, 1), (C5, 0.5), (B4, 0.5), (A4, 1), (E4, 1), (A4, 3), (None, 1)],
                  bass=[(45, 1), (52, 1)] * 2 + [(41, 1), (48, 1)] * 2 + [(43, 1), (50, 1)] * 2 + [(40, 1), (47, 1)] * 2
                       + [(45, 1), (52, 1)] * 2 + [(41, 1), (48, 1)] * 2 + [(38, 1), (45, 1), (40, 1), (44, 1), (45, 2), (None, 2)]),
    # the inn's lullaby while the hero sleeps (music box, C major): three seconds, slowing to rest
    "inn": dict(tempo_bpm=100, program=10,
                melody=[(G4, 0.5), (E4, 0.5), (C5, 1), (B4, 0.5), (G4, 0.5), (A4, 1), (F4, 0.5), (D4, 0.5), (C4, 1.5),
                        (None, 0.5)]),
}


# ---------------------------------------------------------------- tables

def write_table(path, rows):
    lines = []
    for record_id, file_name in rows:
        lines += ["begin", "id=" + record_id, "path=" + file_name, "end"]
    lines.append("eof")
    with open(path, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp932"))


def main():
    demo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "demo")
    sound_dir = os.path.join(demo, "sound")
    bgm_dir = os.path.join(demo, "bgm")
    basic = os.path.join(demo, "basic_data")
    for d in (sound_dir, bgm_dir, basic):
        os.makedirs(d, exist_ok=True)
    for name, make in EFFECTS.items():
        write_wav(os.path.join(sound_dir, name + ".wav"), make())
    for name, spec in MUSIC.items():
        write_midi(os.path.join(bgm_dir, name + ".mid"), **spec)
    write_table(os.path.join(basic, "sound_db.txt"), [(n, n + ".wav") for n in EFFECTS])
    write_table(os.path.join(basic, "bgm_db.txt"), [(n, n + ".mid") for n in MUSIC])


if __name__ == "__main__":
    main()
