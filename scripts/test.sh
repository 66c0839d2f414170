#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit tests on the null backend and the
# offscreen OpenGL backend, and integration tests of the real program under Xvfb.
# With --sanitize the same suite runs on a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-sanitize/.
set -euo pipefail
sanitize=0
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=1
  MAHOROBA_BUILD="${MAHOROBA_BUILD:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build-sanitize}"
  MAHOROBA_CMAKE_ARGS=(-DMAHOROBA_SANITIZE=ON)
fi
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
mahoroba_install_packages
mahoroba_build
cd "$MAHOROBA_BUILD"
# Sound goes to SDL's disk driver, paced like a sound card (a zero delay would spin a core per
# program); the tests that listen set their own file and delay.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
unset SDL_DISKAUDIODELAY
if [ "$sanitize" = 1 ]; then
  # Every report fails its test; leaks of system libraries are suppressed (see the file).
  export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
  export LSAN_OPTIONS="suppressions=$MAHOROBA_ROOT/scripts/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
fi
jobs="$(nproc 2>/dev/null || echo 2)"
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs"
