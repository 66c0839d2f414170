#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demo game in a window.
# Arguments go to the program (for example a data root or --frames 300).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
mahoroba_install_packages
mahoroba_build
if [ $# -eq 0 ]; then
  set -- "$MAHOROBA_ROOT/demo"
fi
exec "$MAHOROBA_BUILD/mahoroba" "$@"
