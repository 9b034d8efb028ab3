#!/bin/bash
# How `Plendrix e` and `Plendrix d` (default switches) scale with the cores they are given:
# wall and CPU seconds on 1, 2, 4 and 8 threads and on all cores (OMP_NUM_THREADS), beside
# `lbzip2 -9 -n` with the same count, on the files named or both corpora.
# REPEATS=n runs every command n times and keeps its fastest run (default 1).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.sh"
prepare lbzip2 time dict-gcide linux-source-6.1 -- Plendrix || exit 1
build_corpora
# Archives and restored files go to a scratch folder of their own, removed at the end.
out=$(mktemp -d "${TMPDIR:-/tmp}/plendrix_scaling.XXXXXX")
trap 'rm -rf "$out"' EXIT
plendrix=$build/Plendrix
repeats=${REPEATS:-1}

scale_file() {
    local input=$1 threads
    echo
    echo "$(basename "$input"): $(stat -c %s "$input") bytes, best of $repeats; load: $(machine_load)"
    printf "%7s | %9s %8s | %9s %8s | %9s %8s | %9s %8s\n" "threads" "Plendrix c" "cpu" \
        "d wall" "cpu" "lbzip2 c" "cpu" "d wall" "cpu"
    for threads in 1 2 4 8 "$(nproc)"; do
        local pc pd lc ld
        pc=$(OMP_NUM_THREADS=$threads time_best "$plendrix" e "$input" "$out/archive.bsc")
        pd=$(OMP_NUM_THREADS=$threads time_best "$plendrix" d "$out/archive.bsc" "$out/restored")
        cmp -s "$input" "$out/restored" || pd="failed"
        lc=$(time_best sh -c "lbzip2 -9 -n $threads -c '$input' > '$out/archive.bz2'")
        ld=$(time_best sh -c "lbzip2 -d -n $threads -c '$out/archive.bz2' > '$out/restored'")
        read -r pcw pcc _ <<<"$pc"
        read -r pdw pdc _ <<<"$pd"
        read -r lcw lcc _ <<<"$lc"
        read -r ldw ldc _ <<<"$ld"
        printf "%7s | %9s %8s | %9s %8s | %9s %8s | %9s %8s\n" "$threads" "$pcw" "${pcc:--}" \
            "$pdw" "${pdc:--}" "$lcw" "${lcc:--}" "$ldw" "${ldc:--}"
    done
    echo "load after: $(machine_load)"
}

on_files_or_corpora scale_file "$@"
