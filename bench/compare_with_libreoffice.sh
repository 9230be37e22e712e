#!/usr/bin/env bash
# Opens files and writes them again, Plenar (the writers benchmark's child with --once: one
# open and one write in a fresh process) and LibreOffice headless in turn on the same inputs, both pinned to
# the same processors, and prints each side's median wall time and peak memory with the ratio
# LibreOffice / Plenar (above 1: Plenar is faster). Without LibreOffice it says so and prints
# Plenar's figures alone.
#
#   bench/compare_with_libreoffice.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR is a build with -DPLENAR_BENCH=ON (default build/release); RUNS the counted runs
# of each side per job (default 3), after one warm-up each. PLENAR_BENCH_INPUTS keeps the
# generated inputs from one call to the next; CPUS (default 0) the processors both run on.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
runs=${2:-3}
cpus=${CPUS:-0}
writer=$build/bench/writers_bench
if [[ ! -x $writer ]]; then
    echo "no $writer: build the benchmarks first (cmake -DPLENAR_BENCH=ON, target writers_bench)" >&2
    exit 2
fi
if [[ ! -x /usr/bin/time ]]; then
    echo "/usr/bin/time (Debian time) is needed for the peak memory" >&2
    exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
inputs=${PLENAR_BENCH_INPUTS:-$work/inputs}
mkdir -p "$inputs"
echo "making the inputs in $inputs"
"$writer" --make-inputs "$inputs"

pin=()
if command -v taskset >/dev/null; then
    pin=(taskset -c "$cpus")
fi

office=$(command -v soffice || command -v libreoffice || true)
if [[ -z $office ]]; then
    echo "LibreOffice is not installed (no soffice on PATH): Plenar's figures only"
else
    echo "LibreOffice: $("$office" --version 2>/dev/null | head -1)"
fi
profile="file://$work/profile"

# One timed run: prints "wall-seconds peak-KiB"; the command's own output goes to $work/log.
timed() {
    /usr/bin/time -f '%e %M' -o "$work/time" "${pin[@]}" "$@" >>"$work/log" 2>&1 || {
        echo "failed: $*" >&2
        tail -5 "$work/log" >&2
        return 1
    }
    cat "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# job NAME INPUT SUFFIX LIBREOFFICE-FILTER
job() {
    local name=$1 input=$2 suffix=$3 filter=$4
    local ours=$work/out.$suffix theirs=$work/lo
    local infilter=()
    [[ $input == *.csv ]] && infilter=(--infilter=CSV:44,34,76,1)
    mkdir -p "$theirs"
    local plenar=() lo=()
    for ((i = 0; i <= runs; ++i)); do
        rm -rf "$ours"
        local p
        p=$(timed env QT_QPA_PLATFORM=offscreen "$writer" --convert "$input" "$ours" --once)
        ((i > 0)) && plenar+=("$p")
        if [[ -n $office ]]; then
            rm -rf "$theirs"/*
            local l
            l=$(timed "$office" -env:UserInstallation="$profile" --headless "${infilter[@]}" --convert-to "$filter" --outdir "$theirs" "$input")
            ((i > 0)) && lo+=("$l")
        fi
    done
    local pw pm
    pw=$(printf '%s\n' "${plenar[@]}" | cut -d' ' -f1 | median)
    pm=$(printf '%s\n' "${plenar[@]}" | cut -d' ' -f2 | median)
    if [[ -n $office ]]; then
        local lw lm ratio
        lw=$(printf '%s\n' "${lo[@]}" | cut -d' ' -f1 | median)
        lm=$(printf '%s\n' "${lo[@]}" | cut -d' ' -f2 | median)
        ratio=$(awk -v a="$lw" -v b="$pw" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')
        printf '%-44s  LibreOffice %7.2f s %6.0f MiB   Plenar %7.2f s %6.0f MiB   LibreOffice/Plenar %s\n' \
            "$name" "$lw" "$(awk -v k="$lm" 'BEGIN { print k / 1024 }')" "$pw" "$(awk -v k="$pm" 'BEGIN { print k / 1024 }')" "$ratio"
    else
        printf '%-44s  Plenar %7.2f s %6.0f MiB\n' "$name" "$pw" "$(awk -v k="$pm" 'BEGIN { print k / 1024 }')"
    fi
}

echo "median of $runs runs each, wall time and peak memory of the whole process, on processors $cpus"
job "1,000,000 x 10 CSV, open and write CSV" "$inputs/plain-1000000.csv" csv 'csv:Text - txt - csv (StarCalc):44,34,76,1'
job "100,000 x 10 CSV, open and export .ods" "$inputs/plain-100000.csv" ods ods
job "100,000 x 10 CSV, open and export .xls" "$inputs/plain-100000.csv" xls 'xls:MS Excel 97'
job "100,000 x 10 mixed .ods, open and export .xls" "$inputs/mixed-100000.ods" xls 'xls:MS Excel 97'
