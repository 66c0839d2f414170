# What the model viewer draws: the house's checker texture the right way up, and the
# character's outside (front faces), not the inside of its boxes.
source "$(dirname "$0")/lib.sh" "$@"

ROOT="$SOURCE_DIR/tests/fixtures/viewer_root"
export SDL_VIDEODRIVER=offscreen

game --no-dialogs --fast --frames 2 --view house --screenshot "1:$WORK/house.png" "$ROOT" > /dev/null 2>&1 \
  || fail "house: exit code $?"
game --no-dialogs --fast --frames 2 --view character --pose 1 --screenshot "1:$WORK/character.png" "$ROOT" \
  > /dev/null 2>&1 || fail "character: exit code $?"

python3 - "$(dirname "$0")" "$WORK" <<'PY' || fail "pixel probes"
import sys
sys.path.insert(0, sys.argv[1])
import png
work = sys.argv[2]

def box(pixels, x0, y0, x1, y1):
    return [pixels[y][x] for y in range(y0, y1) for x in range(x0, x1)]

def red_share(pixels, x0, y0, x1, y1):
    ps = box(pixels, x0, y0, x1, y1)
    return sum(1 for r, g, b, a in ps if r > 100 and g < 60 and b < 60) / len(ps)

# The house at frame 1 (turned by 2 degrees) shows its front wall, on which the checker repeats
# about twice across; the wall's lowest row of repeats spans about y 283..378 and the left one
# x 192..320. checker.png's lower-left quarter is red (red and black cells), the rest blue and
# white, so with the v flip the red lands in the lower-left of a repeat; without it, upper-left.
_, _, house = png.read(f"{work}/house.png")
lower_left = red_share(house, 200, 325, 245, 372)
upper_left = red_share(house, 200, 258, 245, 310)
lower_right = red_share(house, 262, 325, 312, 372)
print(f"red share: lower left {lower_left:.2f}, upper left {upper_left:.2f}, lower right {lower_right:.2f}")
assert lower_left > 0.3, "no red where the flipped v puts the checker's red quarter"
assert upper_left < 0.02 and lower_right < 0.02, "red where an unflipped or mirrored texture would put it"

# The character's chest faces the camera at frame 1. Its front face, lit from the default light
# direction (-0.4, -1, 0.6) with the material's diffuse (0.85, 0.65, 0.5), is
# diffuse x (0.3 ambient + 0.6 x 0.475) = about (127, 97, 75). Drawing the inside instead (the
# other winding culled) shows the back wall's inner side, whose normal faces away from the
# light: ambient only, about (65, 50, 38).
_, _, character = png.read(f"{work}/character.png")
chest = sorted(box(character, 312, 165, 328, 195))
r, g, b, _ = chest[len(chest) // 2]
print(f"chest colour {r, g, b}")
for got, want, name in ((r, 127, "red"), (g, 97, "green"), (b, 75, "blue")):
    assert abs(got - want) <= 10, f"chest {name} {got}, want about {want} (the lit front face)"
PY
echo "ok"
