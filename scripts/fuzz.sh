#!/usr/bin/env bash
# Runs the libFuzzer targets of the Qt-free core, each for SECONDS, one after
# the other, and prints what each did. Fails when any target finds a crash, a
# leak, a timeout or a broken property.
#
#   scripts/fuzz.sh SECONDS [--merge] [TARGET...]
#
# TARGET is profilefile, integer, transfer, scantable or transponderlist (all
# five by default). Each
# starts from its corpus in fuzz/corpus/TARGET/; new inputs go to a scratch
# folder, so the tree is left alone. With --merge the tree's corpus gains
# afterwards the few new inputs that reach an edge it did not reach yet (hit
# counts are left out, to keep it small). Findings are kept in
# build-fuzz/findings/TARGET/.
set -euo pipefail

usage() {
    echo "usage: $0 SECONDS [--merge] [profilefile|integer|transfer|scantable|transponderlist]..." >&2
    exit 2
}

[[ $# -ge 1 && $1 =~ ^[0-9]+$ && $1 -gt 0 ]] || usage
seconds=$1
shift
merge=false
targets=()
for arg in "$@"; do
    case $arg in
    --merge) merge=true ;;
    profilefile | integer | transfer | scantable | transponderlist) targets+=("$arg") ;;
    *) usage ;;
    esac
done
[[ ${#targets[@]} -gt 0 ]] || targets=(profilefile integer transfer scantable transponderlist)

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup-debian.sh clang libclang-rt-14-dev
build=build-fuzz
if [[ ! -f $build/build.ninja ]]; then
    cmake --preset fuzz >/dev/null
fi
cmake --build --preset fuzz -j2 >/dev/null

# Scratch inputs and the settings files of the profilefile target live in
# memory; a crash leaves them behind, so they are removed here in any case.
scratch_parent=/dev/shm
[[ -d $scratch_parent && -w $scratch_parent ]] || scratch_parent=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$scratch_parent/velmora-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failed=()
summary=()
for target in "${targets[@]}"; do
    binary=$build/fuzz/fuzz_$target
    corpus=fuzz/corpus/$target
    findings=$build/findings/$target
    log=$build/findings/$target.log
    mkdir -p "$corpus" "$findings" "$scratch/$target/new" "$scratch/$target/files"
    echo "== $target: ${seconds}s, log in $log"

    status=0
    VELMORA_FUZZ_TMPDIR=$scratch/$target/files \
        "$binary" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
        -dict="fuzz/$target.dict" -artifact_prefix="$findings/" \
        "$scratch/$target/new" "$corpus" >"$log" 2>&1 || status=$?

    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n 1 || true)
    coverage=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")
    features=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
    units=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$last")
    # Artifacts of this run only: the log names each one it writes.
    artifacts=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log")

    if [[ $status -ne 0 || -n $artifacts ]]; then
        failed+=("$target")
        finding=$(grep -m 1 -E 'ERROR: |runtime error: |^[^#].*(reads|expected|failed|gave).*' "$log" || true)
        result="FOUND (exit $status): ${finding:-see the log}"
        for artifact in $artifacts; do
            result+=$'\n'"    input: $artifact"
        done
    else
        result="none"
    fi
    summary+=("$(printf '%-12s executions %-10s exec/s %-7s cov %-5s ft %-6s corpus %-5s findings: %s' \
        "$target" "${executions:-?}" "${rate:-?}" "${coverage:-?}" "${features:-?}" "${units:-?}" "$result")")

    if $merge && [[ $status -eq 0 ]]; then
        before=$(ls "$corpus" | wc -l)
        VELMORA_FUZZ_TMPDIR=$scratch/$target/files \
            "$binary" -merge=1 -use_counters=0 "$corpus" "$scratch/$target/new" >>"$log" 2>&1
        echo "   $corpus: $before inputs, now $(ls "$corpus" | wc -l)"
    fi
    rm -rf "${scratch:?}/$target"
done

echo
printf '%s\n' "${summary[@]}"
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzzing found faults in: ${failed[*]}" >&2
    exit 1
fi
