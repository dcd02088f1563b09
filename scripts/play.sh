#!/usr/bin/env bash
# Installs what is missing, builds the program optimised and the sample game folder from data/, and runs
# the program in that folder's data/.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$ROOT/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMX_BUILD_TESTS=OFF >/dev/null
cmake --build "$ROOT/build/release" --target kelvaran kelvaran_game mxpack -j "$JOBS"
cd "$ROOT/build/release/game/data"
exec "$ROOT/build/release/main/kelvaran" "$@"
