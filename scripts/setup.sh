#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the game need, when any is missing,
# then configures and builds into build/. Sourced by run.sh and test.sh.
set -euo pipefail

MAHOROBA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
MAHOROBA_BUILD="${MAHOROBA_BUILD:-$MAHOROBA_ROOT/build}"
# Further CMake options of the build (a sanitizer or fuzzing build sets its own).
MAHOROBA_CMAKE_ARGS=("${MAHOROBA_CMAKE_ARGS[@]+"${MAHOROBA_CMAKE_ARGS[@]}"}")

MAHOROBA_PACKAGES=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libepoxy-dev
  libfreetype-dev libfontconfig-dev fonts-ipafont-gothic timgm6mb-soundfont
  googletest libgtest-dev libgmock-dev libbenchmark-dev libassimp-dev
  clang libclang-rt-14-dev
  xvfb xauth libgl1-mesa-dri python3 desktop-file-utils
  xdotool openbox
)

mahoroba_install_packages() {
  local missing=()
  local pkg
  for pkg in "${MAHOROBA_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      echo "Installing missing packages with sudo: ${missing[*]}"
      sudo apt-get update
      sudo DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
      return 0
    fi
    echo "Missing packages (install them as root): ${missing[*]}" >&2
    return 1
  fi
  echo "Installing missing packages: ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

mahoroba_build() {
  local jobs
  jobs="$(nproc 2>/dev/null || echo 2)"
  cmake -S "$MAHOROBA_ROOT" -B "$MAHOROBA_BUILD" -DCMAKE_BUILD_TYPE=Release \
    "${MAHOROBA_CMAKE_ARGS[@]+"${MAHOROBA_CMAKE_ARGS[@]}"}"
  cmake --build "$MAHOROBA_BUILD" -j "$jobs"
}
