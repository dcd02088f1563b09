#!/usr/bin/env bash
# Installs what is missing, builds the program optimised and runs it on the bundled data folder.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$ROOT/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMX_BUILD_TESTS=OFF >/dev/null
cmake --build "$ROOT/build/release" --target kelvaran -j "$JOBS"
cd "$ROOT/data"
exec "$ROOT/build/release/main/kelvaran" "$@"
