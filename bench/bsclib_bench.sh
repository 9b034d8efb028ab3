#!/bin/bash
# The block codec beside bzip2 -9, xz -6 and zstd -19 on the same 12 MiB blocks of three real
# texts, the GCIDE dictionary, the Linux 6.1 documentation (.rst and .txt files in sorted path
# order) and the Linux 6.1 *.c/*.h files, all on one core. One table: size, bits per byte,
# compression and decompression speed (best of a few runs) and peak memory per block byte
# (the codec counts its allocations and buffer; the tools' maximum resident size over 12 MiB).
# Each corpus also gets a row for libdivsufsort's BWT alone on the same blocks (the yardstick
# of the fast mode's speed targets) and the sizes that the libbsc releases reach on the same
# blocks with the same settings, as fixed figures measured elsewhere: those libraries are not
# run here. On the Linux sources only the two main codec rows run, and the peers once.
# Usage: bsclib_bench.sh [MAX_MIB]   (MAX_MIB limits each corpus, for a quick look)
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.sh"
docs=$corpus/linux-6.1-docs.txt
max_mib=${1:-}

prepare bzip2 xz-utils zstd time dict-gcide linux-source-6.1 -- codec_bench || exit 1
build_corpora

build_docs_corpus() {
    [ -s "$docs" ] && return 0
    echo "building $docs"
    local work
    work=$(mktemp -d)
    tar -xJf /usr/src/linux-source-6.1.tar.xz -C "$work" --wildcards \
        '*/Documentation/*.rst' '*/Documentation/*.txt'
    (cd "$work" && find . -type f \( -name '*.rst' -o -name '*.txt' \) -print0 | LC_ALL=C sort -z |
        xargs -0 cat) > "$docs.part"
    rm -rf "$work"
    mv "$docs.part" "$docs"
}
build_docs_corpus

row() { printf '%-14s %-30s %12s %7s %9s %9s %9s\n' "$@"; }

# The libbsc sizes on the full corpora, by corpus label: 2.4.0, 3.3.5 static, 3.3.5 adaptive.
reference_rows() {
    local label=$1 v240 v335s v335a
    case $label in
        gcide) v240=7903828 v335s=7957896 v335a=7911798 ;;
        linux-6.1-docs) v240=6106949 v335s=6155774 v335a=6117184 ;;
        linux-6.1-c-h) v240=25286682 v335s=26008346 v335a=25439820 ;;
        *) return 0 ;;
    esac
    [ -n "$max_mib" ] && return 0  # the figures are for the whole corpus
    row "$label" "libbsc 2.4.0 (fixed figure)" "$v240" - - - -
    row "$label" "libbsc 3.3.5 static (fixed)" "$v335s" - - - -
    row "$label" "libbsc 3.3.5 adaptive (fixed)" "$v335a" - - - -
}

# One tool over every block file: best total seconds of $runs runs of each direction, the
# compressed total and the largest resident size. $1 name, $2 compress command, $3 decompress.
peer_row() {
    local name=$1 compress=$2 decompress=$3 label=$4 bytes=$5 dir=$6 runs=$7
    local best_c=999999 best_d=999999 size=0 rss=0
    for ((run = 0; run < runs; run++)); do
        local start end b r
        start=$(date +%s.%N)
        for b in "$dir"/block.*[0-9]; do
            r=$( { /usr/bin/time -f %M $compress < "$b" > "$b.z"; } 2>&1 )
            [ "$r" -gt "$rss" ] && rss=$r
        done
        end=$(date +%s.%N)
        best_c=$(echo "$start $end $best_c" | awk '{ t = $2 - $1; print (t < $3 ? t : $3) }')
        start=$(date +%s.%N)
        for b in "$dir"/block.*[0-9]; do
            r=$( { /usr/bin/time -f %M $decompress < "$b.z" > "$b.out"; } 2>&1 )
            [ "$r" -gt "$rss" ] && rss=$r
            cmp -s "$b" "$b.out" || echo "$name: round trip failed on $b" >&2
        done
        end=$(date +%s.%N)
        best_d=$(echo "$start $end $best_d" | awk '{ t = $2 - $1; print (t < $3 ? t : $3) }')
    done
    size=$(cat "$dir"/block.*.z | wc -c)
    row "$label" "$name" "$size" \
        "$(awk -v s="$size" -v n="$bytes" 'BEGIN { printf "%.4f", 8 * s / n }')" \
        "$(awk -v t="$best_c" -v n="$bytes" 'BEGIN { printf "%.2f", n / 1e6 / t }')" \
        "$(awk -v t="$best_d" -v n="$bytes" 'BEGIN { printf "%.2f", n / 1e6 / t }')" \
        "$(awk -v k="$rss" 'BEGIN { printf "%.2f", k * 1024 / 12582912 }')"
}

table=$(mktemp)
row corpus codec bytes bpb "comp MB/s" "dec MB/s" "mem B/B" > "$table"
for input in "$gcide" "$docs" "$linux"; do
    label=$(basename "$input" .txt)
    configs=all runs=2
    [ "$input" = "$linux" ] && configs=main runs=1
    dir=$(mktemp -d)
    if [ -n "$max_mib" ]; then head -c "$((max_mib << 20))" "$input" > "$dir/input"; else cp "$input" "$dir/input"; fi
    bytes=$(stat -c %s "$dir/input")
    echo "$label: $bytes bytes, load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
    "$build/bench/bsclib/codec_bench" "$dir/input" 0 "$configs" | tail -n +3 |
        awk -v label="$label" '{ name = $1; for (i = 2; i <= NF - 6; i++) name = name " " $i;
             printf "%-14s %-30s %12s %7s %9s %9s %9s\n", label, name, $(NF-5), $(NF-4), $(NF-3), $(NF-2),
                    ($(NF-1) > $NF ? $(NF-1) : $NF) }' >> "$table"
    reference_rows "$label" >> "$table"
    split -b 12M -d "$dir/input" "$dir/block."
    peer_row "bzip2 -9" "bzip2 -9" "bzip2 -d" "$label" "$bytes" "$dir" "$runs" >> "$table"
    peer_row "xz -6" "xz -6 -T1" "xz -d -T1" "$label" "$bytes" "$dir" "$runs" >> "$table"
    peer_row "zstd -19" "zstd -19 -T1 -q" "zstd -d -q" "$label" "$bytes" "$dir" "$runs" >> "$table"
    rm -rf "$dir"
done
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)" >&2
cat "$table"
rm -f "$table"
