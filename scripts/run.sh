#!/usr/bin/env bash
# Sets up, builds and starts Plenar.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLENAR_SANITIZE=OFF
cmake --build "$here/build/release" --target Plenar
exec "$here/build/release/app/Plenar" "$@"
