#!/usr/bin/env bash
# Sets up, builds (with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test.
# The build holds what the tests run and no more (its target "benchmarks" compiles the
# benchmarks, uninstrumented, as CI does). Arguments go to ctest. Ends with the time taken.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
start=$SECONDS
bash "$here/scripts/setup.sh"
source "$here/scripts/fonts.sh"
build="$here/build/test"
# Objects cached under paths relative to the checkout serve any other checkout too. Depend
# mode takes the headers from the compiler's own list, so a first build does not run the
# preprocessor a second time for every source only to name its cache entry.
# Precompiled headers spare a cold build a third of its time.
export CCACHE_BASEDIR="$here" CCACHE_NOHASHDIR=true CCACHE_DEPEND=true
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLENAR_SANITIZE=ON -DPLENAR_BENCH=ON -DPLENAR_PCH=ON
built=$SECONDS
cmake --build "$build"
built=$((SECONDS - built))
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The tests see the fonts setup.sh installs and no other, as on a fresh machine.
FONTCONFIG_FILE="$(write_font_config "$build/fontconfig")"
export FONTCONFIG_FILE
tested=$SECONDS
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@" || status=$?
tested=$((SECONDS - tested))
echo "scripts/test.sh: build ${built} s, tests ${tested} s, in all $((SECONDS - start)) s on $(nproc) cores"
exit "$status"
