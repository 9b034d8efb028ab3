#!/bin/bash
# Whole-process figures of `Plendrix e` and `Plendrix d` with the default switches, with -t
# (one block at a time, every core inside it) and with -T (one thread in all), beside
# bzip2 -9, lbzip2 -9, pbzip2 -9, xz -6 -T0 and zstd -19 -T0 on the same files in the same
# run on all cores (the files named, or both corpora): archive size, bits per byte, wall and
# CPU seconds and peak memory of each command, as one table per corpus, then the goal ratios:
# wall time against lbzip2 -9's, archive size against Plendrix -T's.
# REPEATS=n runs every command n times and keeps its fastest run (default 1).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.sh"
prepare bzip2 lbzip2 pbzip2 xz-utils zstd time dict-gcide linux-source-6.1 -- Plendrix || exit 1
build_corpora
# Archives and restored files go to a scratch folder of their own, removed at the end.
out=$(mktemp -d "${TMPDIR:-/tmp}/plendrix_bench.XXXXXX")
trap 'rm -rf "$out"' EXIT
plendrix=$build/Plendrix
repeats=${REPEATS:-1}

declare -A size_of cwall_of dwall_of

row() {  # name, input size, archive, compress figures, decompress figures
    local size="-" bpb="-"
    if [ -s "$3" ]; then
        size=$(stat -c %s "$3")
        bpb=$(echo "$size $2" | awk '{ printf "%.3f", $1 * 8 / $2 }')
    fi
    read -r cw cc cm <<<"$4"
    read -r dw dc dm <<<"$5"
    size_of[$1]=$size
    cwall_of[$1]=$cw
    dwall_of[$1]=$dw
    printf "%-22s %12s %6s | %7s %8s %7s | %7s %8s %7s\n" "$1" "$size" "$bpb" \
        "$cw" "${cc:--}" "$(( ${cm:-0} / 1024 ))" "$dw" "${dc:--}" "$(( ${dm:-0} / 1024 ))"
}

ratio() {  # numerator, denominator
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0 && a != "failed") printf "%.2f", a / b; else printf "-" }'
}

# One line per ratio: the goal and whether it is met, or only the ratio when limit is "-".
goal() {  # label, ratio, limit
    if [ "$3" = "-" ]; then
        printf "  %-46s %7s\n" "$1" "$2"
        return
    fi
    local verdict="met"
    awk -v r="$2" -v l="$3" 'BEGIN { exit !(r != "-" && r <= l) }' || verdict="NOT met"
    printf "  %-46s %7s  (goal <= %s)  %s\n" "$1" "$2" "$3" "$verdict"
}

# Goals: GCIDE decompresses within 1.5 times lbzip2's wall time and compresses within 2.5
# times; any other corpus within 1.5 times both ways; archives within 0.3% of -T's.
print_goals() {
    local input=$1 climit=1.5 name
    case "$(basename "$input")" in gcide*) climit=2.5 ;; esac
    echo "goals of the default switches (-t for comparison), wall time against lbzip2 -9 and"
    echo "size against Plendrix -T:"
    for name in "Plendrix default" "Plendrix -t"; do
        local dlimit=1.5
        [ "$name" = "Plendrix -t" ] && { climit=-; dlimit=-; }
        goal "$name compress wall / lbzip2 -9" \
            "$(ratio "${cwall_of[$name]}" "${cwall_of[lbzip2 -9]}")" "$climit"
        goal "$name decompress wall / lbzip2 -9" \
            "$(ratio "${dwall_of[$name]}" "${dwall_of[lbzip2 -9]}")" "$dlimit"
        local excess
        excess=$(awk -v a="${size_of[$name]}" -v b="${size_of[Plendrix -T]}" \
            'BEGIN { if (b > 0) printf "%.3f", (a / b - 1) * 100; else printf "-" }')
        goal "$name size above -T's, %" "$excess" 0.3
    done
}

bench_file() {
    local input=$1 size
    size=$(stat -c %s "$input")
    echo
    echo "$(basename "$input"): $size bytes, $(nproc) cores, best of $repeats; load: $(machine_load)"
    printf "%-22s %12s %6s | %7s %8s %7s | %7s %8s %7s\n" "command" "archive" "bpb" \
        "c wall" "c cpu" "c MiB" "d wall" "d cpu" "d MiB"
    local name switches archive
    for switches in "" "-t" "-T"; do
        name="Plendrix ${switches:-default}"
        archive=$out/archive.bsc
        rm -f "$archive" "$out/restored"
        c=$(time_best "$plendrix" e "$input" "$archive" $switches)
        d=$(time_best "$plendrix" d "$archive" "$out/restored" $switches)
        cmp -s "$input" "$out/restored" || d="failed"
        row "$name" "$size" "$archive" "$c" "$d"
    done
    local tool
    for tool in "bzip2 -9" "lbzip2 -9" "pbzip2 -9" "xz -6 -T0" "zstd -19 -T0"; do
        archive=$out/archive.other
        rm -f "$archive"
        c=$(time_best sh -c "$tool -c '$input' > '$archive'")
        d=$(time_best sh -c "$tool -d -c '$archive' > '$out/restored'")
        cmp -s "$input" "$out/restored" || d="failed"
        row "$tool" "$size" "$archive" "$c" "$d"
    done
    echo "load after: $(machine_load)"
    print_goals "$input"
}

on_files_or_corpora bench_file "$@"
