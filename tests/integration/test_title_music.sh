# The title plays its music: the log names the track and the sound reaches the output within
# its first second.
source "$(dirname "$0")/lib.sh" "$@"

# The driver paces itself like a sound card, so the output's first second is the first second of play.
unset SDL_DISKAUDIODELAY
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/out.raw"
SDL_VIDEODRIVER=offscreen game --frames 60 --log "$WORK/log.txt" --state "exit:$WORK/s.json" "$DEMO" > /dev/null \
  || fail "exit code $?"
grep -q "^0 music " "$WORK/log.txt" || fail "no music line: $(cat "$WORK/log.txt")"
expect_eq "track" "$(json_get "$WORK/s.json" 's["music"]["track"] != ""')" "True"
expect_eq "playing" "$(json_get "$WORK/s.json" 's["music"]["playing"]')" "True"
python3 - "$WORK/out.raw" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read(44100 * 2 * 2)  # one second of 16-bit stereo at 44.1 kHz
samples = struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])
loud = sum(1 for s in samples if abs(s) > 64)
assert len(data) == 44100 * 4, "less than a second of output: %d bytes" % len(data)
assert loud > 1000, "the first second is silent (%d loud samples)" % loud
print("loud samples in the first second:", loud)
PY
echo "ok"
