#!/bin/bash
# Search engine benchmark on two corpora built from Debian packages: the *.c and *.h files of
# the Linux 6.1 sources (concatenated in sorted path order, cut at a line end to 402,653,184
# bytes) and the GCIDE dictionary text. Prints, per pattern, our count and time next to
# ripgrep and grep on the same file; then a set of hostile wildcard patterns (many '*' and '@',
# up to 255 bytes) over a generated text of lines near 960 bytes, each beside '*' alone and rg.
# Corpora are kept in bench/corpus/ and built once.
#
# Exact patterns: ours counts every occurrence, overlapping ones too; rg -c and grep -c count
# matching lines, rg --count-matches non-overlapping matches. Wildcard patterns: ours counts
# matching lines (lines over 960 bytes are never tested); rg gets the equivalent anchored
# byte-mode regular expression. Our times leave out loading the file; rg and grep read it
# from the page cache. Every timed run is pinned to one core (BENCH_CPU, default 2) and each
# time is the best of REPEAT runs (default 3), ours each in a fresh process. With BEFORE_BUILD
# set to the build folder of an earlier version, its search_bench runs beside ours on the same
# patterns (on the hostile set each run cut off after HOSTILE_BEFORE_LIMIT seconds, default
# 60).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.sh"
prepare linux-source-6.1 dict-gcide ripgrep grep xz-utils util-linux -- search_bench
bench=$build/bench/search/search_bench
before=${BEFORE_BUILD:+$BEFORE_BUILD/bench/search/search_bench}
build_corpora

# search_bench's lines "kind<TAB>count<TAB>seconds<TAB>pattern" for every pattern, in $repeat
# runs of a fresh process each: the memory one process gets can make all its passes over the
# whole corpus a third slower. Prints one line per pattern with the best time.
best_of_bench() {
    local program=$1 file=$2
    shift 2
    local i
    for ((i = 0; i < repeat; i++)); do
        "${one_core[@]}" "$program" "$file" "$@"
    done | awk -F'\t' '
        /^#/ { next }
        !($4 in best) { order[++n] = $4; count[$4] = $2; kind[$4] = $1; best[$4] = $3 }
        $3 + 0 < best[$4] + 0 { best[$4] = $3 }
        END { for (i = 1; i <= n; i++) printf "%s\t%s\t%s\t%s\n", kind[order[i]], count[order[i]], best[order[i]], order[i] }'
}

# The earlier version's time per pattern, or "-".
declare -A before_s
time_before() {
    before_s=()
    [ -n "$before" ] || return 0
    local kind count secs pattern
    while IFS=$'\t' read -r kind count secs pattern; do
        before_s[$pattern]=$secs
    done < <(best_of_bench "$before" "$@")
}

row() {
    printf '%-40s | %12s %7s %8s | %12s %7s | %12s %7s | %12s %7s\n' "$@"
}

run_corpus() {
    local file=$1
    shift
    echo
    echo "== $(basename "$file"): $(stat -c %s "$file") bytes, load: $(cut -d' ' -f1-3 /proc/loadavg)"
    row pattern "ours" "s" "before s" "rg -c" "s" "rg matches" "s" "grep -c" "s"
    time_before "$file" "$@"
    local kind count secs pattern
    while IFS=$'\t' read -r kind count secs pattern; do
        local was=${before_s[$pattern]:--}
        if has_wildcard "$pattern"; then
            local regex
            regex=$(wildcard_regex "$pattern")
            row "$pattern" "$count lines" "$secs" "$was" \
                "$(rg -a -c -i -e "$regex" "$file" || echo 0)" \
                "$(best_seconds rg -a -c -i -e "$regex" "$file")" - - - -
        else
            row "${pattern:0:40}" "$count occ" "$secs" "$was" \
                "$(rg -a -c -F -e "$pattern" "$file" || echo 0)" \
                "$(best_seconds rg -a -c -F -e "$pattern" "$file")" \
                "$(rg -a --count-matches -F -e "$pattern" "$file" || echo 0)" \
                "$(best_seconds rg -a --count-matches -F -e "$pattern" "$file")" \
                "$(grep -a -c -F -e "$pattern" "$file" || true)" \
                "$(best_seconds grep -a -c -F -e "$pattern" "$file")"
        fi
    done < <(best_of_bench "$bench" "$file" "$@")
    rm -f "$scratch/timed-output"
}

# 20,000 lines of 955 to 962 bytes (those over 960 are never tested), in turn: all 'a'; drawn
# from "aaaaaaab"; runs of 60 to 119 'a' between "bb". Three lines in four end in 'c', the
# others in 'b'. The hostile patterns' early parts keep matching for long on all of them, and
# the lines of 'a' alone are the worst case of a backtracking matcher.
hostile_text() {
    perl -e 'srand(17);
        for my $i (1 .. 20000) {
            my $n = 955 + int(rand(8));
            my $s = "";
            if ($i % 3 == 0) {
                $s = "a" x ($n - 1);
            } elsif ($i % 3 == 1) {
                my @c = split //, "aaaaaaab";
                $s .= $c[int(rand(@c))] while length($s) < $n - 1;
            } else {
                while (length($s) < $n - 1) { $s .= "a" x (60 + int(rand(60))); $s .= "bb"; }
                $s = substr($s, 0, $n - 1);
            }
            print $s, ($i % 4 ? "c" : "b"), "\n";
        }'
}

repeated() {
    perl -e 'print $ARGV[1] x $ARGV[0], $ARGV[2] // ""' "$@"
}

run_hostile() {
    local text limit=${HOSTILE_BEFORE_LIMIT:-60}
    text=$scratch/hostile.txt
    hostile_text > "$text"
    local patterns=(
        "$(repeated 125 '*a' '*b*c')"
        "$(repeated 127 '*a' 'b')"
        "$(repeated 127 '*@' 'c')"
        "$(repeated 84 '*a@' 'c')"
        "@$(repeated 124 '*@')*a*b"
        "$(repeated 63 '*a@@')*c"
        "*$(repeated 127 'a@')"
        "*$(repeated 126 'a@')*c"
        "*$(repeated 62 '$@')*$(repeated 62 '%@')*c"
    )
    echo
    echo "== hostile patterns: $(wc -l < "$text") lines of 955-962 bytes, load: $(cut -d' ' -f1-3 /proc/loadavg)"
    printf '%-44s %4s | %10s %7s %8s %9s | %10s %7s\n' pattern bytes lines s "x '*'" \
        "before s" "rg -c" s
    local kind count secs pattern star="" i
    while IFS=$'\t' read -r kind count secs pattern; do
        [ -z "$star" ] && star=$secs
        local regex shown=$pattern was=-
        regex=$(wildcard_regex "$pattern")
        [ ${#shown} -gt 44 ] && shown="${shown:0:41}..."
        if [ -n "$before" ]; then
            # The best of $repeat runs, each cut off after $limit seconds: an earlier matcher may
            # take minutes; the first run cut off ends the tries.
            was=$(for ((i = 0; i < repeat; i++)); do
                      timeout "$limit" "${one_core[@]}" "$before" "$text" "$pattern" |
                          cut -s -f3 || break
                  done | sort -g | head -n 1) || true
            was=${was:->$limit}
        fi
        printf '%-44s %4s | %10s %7s %8s %9s | %10s %7s\n' "$shown" "${#pattern}" "$count" \
            "$secs" "$(awk -v a="$secs" -v b="$star" 'BEGIN { printf "%.1f", a / b }')" "$was" \
            "$(rg -a -c -i -e "$regex" "$text" || echo 0)" \
            "$(best_seconds rg -a -c -i -e "$regex" "$text")"
    done < <(best_of_bench "$bench" "$text" '*' "${patterns[@]}")
    echo "(rg counts lines over 960 bytes too)"
    rm -f "$text" "$scratch/timed-output"
}

long_line='SOC15_REG_GOLDEN_VALUE(GC, 0, mmRLC_SPM_SE_SAMPLEDELAY_IND_DATA, 0xFFFFFFFF, 0x12),'

run_corpus "$linux" \
    mutex_lock int '{' 'EXPORT_SYMBOL_GPL' "$long_line" \
    '*mutex_lock(*' '#define $$$*' '*@' '*spin_lock*unlock*' '*static*int*(*,*)*{*' \
    '*@@@@@@@@x' '*a*a*a*a*a*a*a*b' '*@*@*@*@*x'

run_corpus "$gcide" \
    the Webster 'e' 'Syn.' \
    '*Syn.*' '$$$$*' '*@' '%%%%*' '*a*e*i*o*u*' '*@@@@@@@@x'

run_hostile
