#!/bin/bash
# Archive size and speed of `Selvor e` / `Selvor D` on the GCIDE text beside lz4 -1, lz4 -9 and
# gzip -6 (each whole command timed on the same file, best of a few runs), and the codec's own
# in-memory figures from qlz_bench, printed as one table. A Selvor that fails keeps its row,
# marked as failed, so the table still shows the others.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
runs=${RUNS:-3}
. "$here/bench_lib.sh"
prepare lz4 gzip dict-gcide -- qlz_bench || exit 1
prepare -- Selvor || echo "note: Selvor did not build"
build_gcide_corpus
input=$gcide
input_size=$(stat -c %s "$input")
out=$corpus/lz_bench
mkdir -p "$out"

# Best (smallest) of $runs timings of a command; empty when the command fails.
best_seconds() {
    local best="" t
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s.%N)
        "$@" >"$out/.stdout" 2>"$out/.stderr" || { echo ""; return; }
        end=$(date +%s.%N)
        t=$(echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }')
        best=$(echo "$t ${best:-$t}" | awk '{ print ($1 < $2) ? $1 : $2 }')
    done
    echo "$best"
}

mbps() { [ -n "$1" ] && echo "$input_size $1" | awk '{ printf "%.1f", ($2 > 0) ? $1 / $2 / 1e6 : 0 }' || echo "failed"; }

row() {  # name, archive, compress seconds, decompress seconds
    local size="-" ratio="-"
    if [ -s "$2" ]; then
        size=$(stat -c %s "$2")
        ratio=$(echo "$size $input_size" | awk '{ printf "%.4f", $1 / $2 }')
    fi
    printf "%-26s %14s %8s %15s %17s\n" "$1" "$size" "$ratio" "$(mbps "$3")" "$(mbps "$4")"
}

sh_c() { sh -c "$1"; }

echo "input $input ($input_size bytes), best of $runs runs, one file per command"
printf "%-26s %14s %8s %15s %17s\n" "tool" "archive bytes" "ratio" "compress MB/s" "decompress MB/s"

selvor=$build/Selvor
rm -f "$out/gcide.selvor"
if [ -x "$selvor" ]; then
    c=$(best_seconds "$selvor" e "$input" "$out/gcide.selvor")
    d=""
    [ -n "$c" ] && [ -s "$out/gcide.selvor" ] && d=$(best_seconds "$selvor" D "$out/gcide.selvor" x)
    row "Selvor e / Selvor D" "$out/gcide.selvor" "$c" "$d"
else
    printf "%-26s %14s\n" "Selvor e / Selvor D" "not built ($selvor)"
fi

c=$(best_seconds sh_c "lz4 -1 -f -q '$input' '$out/gcide.lz4-1'")
d=$(best_seconds lz4 -t -q "$out/gcide.lz4-1")
row "lz4 -1" "$out/gcide.lz4-1" "$c" "$d"

c=$(best_seconds sh_c "lz4 -9 -f -q '$input' '$out/gcide.lz4-9'")
d=$(best_seconds lz4 -t -q "$out/gcide.lz4-9")
row "lz4 -9" "$out/gcide.lz4-9" "$c" "$d"

c=$(best_seconds sh_c "gzip -6 -c '$input' > '$out/gcide.gz'")
d=$(best_seconds gzip -t "$out/gcide.gz")
row "gzip -6" "$out/gcide.gz" "$c" "$d"

# In memory, one core: no file reading or writing in the timings.
if "$build/bench/qlz_bench" "$input" "$runs" >"$out/qlz_bench.txt"; then
    awk -v name="qlz_bench (in memory)" '
        /^input/ { input = $2 } /^block/ { block = $2 } /^compress/ { c = $2 } /^decompress/ { d = $2 }
        END { printf "%-26s %14s %8.4f %15s %17s\n", name, block, block / input, c, d }' "$out/qlz_bench.txt"
else
    printf "%-26s %14s\n" "qlz_bench (in memory)" "failed"
fi
