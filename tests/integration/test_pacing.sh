# Without --fast the frames are paced to the configured rate: 90 frames at 30 fps take 3 seconds.
source "$(dirname "$0")/lib.sh" "$@"

start=$(date +%s%N)
SDL_VIDEODRIVER=offscreen game --frames 90 --state "exit:$WORK/s.json" "$DEMO" || fail "exit code $?"
end=$(date +%s%N)
ms=$(( (end - start) / 1000000 ))
echo "90 frames took ${ms} ms"
# Start-up is included; the budget is 33 ms a frame (2970 ms).
[ "$ms" -ge 2900 ] || fail "90 paced frames took only ${ms} ms"
[ "$ms" -le 6000 ] || fail "90 paced frames took ${ms} ms"
expect_eq "frames run" "$(json_get "$WORK/s.json" 's["frame"]')" "90"
echo "ok"
