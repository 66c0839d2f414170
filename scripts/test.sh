#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests on the null backend and the
# offscreen OpenGL backend, and integration tests of the real program under Xvfb.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
mahoroba_install_packages
mahoroba_build
cd "$MAHOROBA_BUILD"
# The disk driver with no delay writes its output as fast as it mixes: tests that listen name
# their own file.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILE=/dev/null
jobs="$(nproc 2>/dev/null || echo 2)"
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs"
