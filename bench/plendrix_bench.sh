#!/bin/bash
# Whole-process figures of `Plendrix e` and `Plendrix d` with the default switches, with -t
# (one block at a time) and with -T (one thread in all), beside bzip2 -9, lbzip2 -9,
# xz -6 -T0 and zstd -19 -T0 on the same files in the same run (the files named, or both
# corpora): archive size, bits per byte,
# wall and CPU seconds and peak memory of each command, as one table per corpus.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.sh"
prepare bzip2 lbzip2 xz-utils zstd time dict-gcide linux-source-6.1 -- Plendrix || exit 1
build_corpora
out=$corpus/plendrix_bench
mkdir -p "$out"
plendrix=$build/Plendrix

# Runs a command under GNU time; prints "wall cpu peakKiB", or "failed".
measure() {
    local report=$out/.time
    if /usr/bin/time -o "$report" -f "%e %U %S %M" "$@" >"$out/.stdout" 2>"$out/.stderr"; then
        awk '{ printf "%.2f %.2f %d", $1, $2 + $3, $4 }' "$report"
    else
        echo "failed"
    fi
}

row() {  # name, input size, archive, compress figures, decompress figures
    local size="-" bpb="-"
    if [ -s "$3" ]; then
        size=$(stat -c %s "$3")
        bpb=$(echo "$size $2" | awk '{ printf "%.3f", $1 * 8 / $2 }')
    fi
    read -r cw cc cm <<<"$4"
    read -r dw dc dm <<<"$5"
    printf "%-22s %12s %6s | %7s %8s %7s | %7s %8s %7s\n" "$1" "$size" "$bpb" \
        "$cw" "${cc:--}" "$(( ${cm:-0} / 1024 ))" "$dw" "${dc:--}" "$(( ${dm:-0} / 1024 ))"
}

bench_file() {
    local input=$1 size
    size=$(stat -c %s "$input")
    echo
    echo "$(basename "$input"): $size bytes, $(nproc) cores"
    printf "%-22s %12s %6s | %7s %8s %7s | %7s %8s %7s\n" "command" "archive" "bpb" \
        "c wall" "c cpu" "c MiB" "d wall" "d cpu" "d MiB"
    local name switches archive
    for switches in "" "-t" "-T"; do
        name="Plendrix ${switches:-default}"
        archive=$out/archive.bsc
        rm -f "$archive" "$out/restored"
        c=$(measure "$plendrix" e "$input" "$archive" $switches)
        d=$(measure "$plendrix" d "$archive" "$out/restored" $switches)
        cmp -s "$input" "$out/restored" || d="failed"
        row "$name" "$size" "$archive" "$c" "$d"
    done
    local tool
    for tool in "bzip2 -9" "lbzip2 -9" "xz -6 -T0" "zstd -19 -T0"; do
        archive=$out/archive.other
        rm -f "$archive"
        c=$(measure sh -c "$tool -c '$input' > '$archive'")
        d=$(measure sh -c "$tool -d -c '$archive' > '$out/restored'")
        cmp -s "$input" "$out/restored" || d="failed"
        row "$tool" "$size" "$archive" "$c" "$d"
    done
}

# Files named on the command line, or both corpora.
if [ $# -gt 0 ]; then
    for file in "$@"; do bench_file "$file"; done
else
    bench_file "$gcide"
    bench_file "$linux"
fi
