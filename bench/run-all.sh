#!/usr/bin/env bash
# Builds and runs every benchmark of the project, then prints one table of
# their figures, each as a ratio against the reference measured in the same
# run. Each benchmark's own report is kept in build/bench-logs/. The start-up
# benchmark and the console program's need Xvfb (Debian package xvfb).
#
# Usage: bash bench/run-all.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset default >/dev/null
cmake --build --preset default --target bench_upload bench_settings bench_startup bench_cli virtual-meter >/dev/null

logs=build/bench-logs
mkdir -p "$logs"
benchmarks=(bench_upload bench_settings bench_startup bench_cli)
for name in "${benchmarks[@]}"; do
    echo "running $name ..." >&2
    if ! "build/bench/$name" >"$logs/$name.txt" 2>&1; then
        cat "$logs/$name.txt" >&2
        echo "$name failed" >&2
        exit 1
    fi
done

{
    printf 'measure\tvalue\tratio\tagainst\ttarget\n'
    for name in "${benchmarks[@]}"; do
        grep '^result' "$logs/$name.txt" | cut -f2-
    done
} | awk -F'\t' '
    { for (i = 1; i <= NF; ++i) { cell[NR, i] = $i; if (length($i) > width[i]) width[i] = length($i) } }
    END {
        for (r = 1; r <= NR; ++r) {
            line = ""
            for (i = 1; i <= 5; ++i) line = line sprintf("%-" width[i] + 2 "s", cell[r, i])
            sub(/ +$/, "", line)
            print line
        }
    }'
