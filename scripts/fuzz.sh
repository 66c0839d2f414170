#!/usr/bin/env bash
# Runs one fuzz target for a given time:  scripts/fuzz.sh TARGET SECONDS [--keep] [LIBFUZZER_OPTION...]
# TARGET is a name of fuzz/CMakeLists.txt (table, config, start_data, item_table, personal_table,
# collada, motion, effect, input_script, script, operand, scene, save). Builds the libFuzzer targets with clang into build-fuzz/ and fuzzes a scratch
# copy of fuzz/corpus/TARGET, so the committed corpus stays as it is; with --keep the new inputs
# are merged into the committed corpus at the end (only those that add coverage). A crashing
# input is written to build-fuzz/findings/TARGET/.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [--keep] [LIBFUZZER_OPTION...]" >&2
  exit 2
fi
target="$1"
seconds="$2"
shift 2
keep=0
if [ "${1:-}" = "--keep" ]; then
  keep=1
  shift
fi
MAHOROBA_BUILD="${MAHOROBA_BUILD:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build-fuzz}"
MAHOROBA_CMAKE_ARGS=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMAHOROBA_FUZZ=ON)
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
mahoroba_install_packages
jobs="${MAHOROBA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake -S "$MAHOROBA_ROOT" -B "$MAHOROBA_BUILD" -DCMAKE_BUILD_TYPE=Release "${MAHOROBA_CMAKE_ARGS[@]}"
cmake --build "$MAHOROBA_BUILD" -j "$jobs" --target "fuzz_$target"

corpus="$MAHOROBA_ROOT/fuzz/corpus/$target"
[ -d "$corpus" ] || { echo "no corpus folder $corpus" >&2; exit 2; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp -r "$corpus/." "$scratch/"
findings="$MAHOROBA_BUILD/findings/$target"
mkdir -p "$findings"
# -close_fd_mask=1: the readers' own lines on standard output would slow every run down.
status=0
"$MAHOROBA_BUILD/fuzz_$target" -max_total_time="$seconds" -close_fd_mask=1 -print_final_stats=1 \
  -artifact_prefix="$findings/" "$@" "$scratch" || status=$?
if [ "$keep" = 1 ]; then
  "$MAHOROBA_BUILD/fuzz_$target" -merge=1 -close_fd_mask=1 "$corpus" "$scratch"
fi
exit "$status"
