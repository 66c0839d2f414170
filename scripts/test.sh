#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests on the null backend and the
# offscreen OpenGL backend, and integration tests of the real program under Xvfb.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
mahoroba_install_packages
mahoroba_build
cd "$MAHOROBA_BUILD"
# Sound goes to SDL's disk driver, paced like a sound card (a zero delay would spin a core per
# program); the tests that listen set their own file and delay.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
unset SDL_DISKAUDIODELAY
jobs="$(nproc 2>/dev/null || echo 2)"
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs"
