#!/bin/bash
# Search engine benchmark on two corpora built from Debian packages: the *.c and *.h files of
# the Linux 6.1 sources (concatenated in sorted path order, cut at a line end to 402,653,184
# bytes) and the GCIDE dictionary text. Prints, per pattern, our count and time next to
# ripgrep and grep on the same file. Corpora are kept in bench/corpus/ and built once.
#
# Exact patterns: ours counts every occurrence, overlapping ones too; rg -c and grep -c count
# matching lines, rg --count-matches non-overlapping matches. Wildcard patterns: ours counts
# matching lines (lines over 960 bytes are never tested); rg gets the equivalent anchored
# byte-mode regular expression. Our times leave out loading the file; rg and grep read it
# from the page cache.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.sh"
prepare linux-source-6.1 dict-gcide ripgrep grep xz-utils -- search_bench
bench=$build/bench/search/search_bench
build_corpora


run_corpus() {
    local file=$1
    shift
    echo
    echo "== $(basename "$file"): $(stat -c %s "$file") bytes"
    printf '%-40s | %12s %7s | %12s %7s | %12s %7s | %12s %7s\n' pattern \
        "ours" "s" "rg -c" "s" "rg matches" "s" "grep -c" "s"
    local line pattern ours ours_s
    while IFS=$'\t' read -r kind count secs pattern; do
        [[ $kind == "#"* ]] && continue
        ours="$count"
        ours_s="$secs"
        if has_wildcard "$pattern"; then
            local regex rg_count rg_s
            regex=$(wildcard_regex "$pattern")
            rg_count=$(rg -a -c -i -e "$regex" "$file" || echo 0)
            rg_s=$(seconds rg -a -c -i -e "$regex" "$file")
            printf '%-40s | %12s %7s | %12s %7s | %12s %7s | %12s %7s\n' "$pattern" \
                "$ours lines" "$ours_s" "$rg_count" "$rg_s" "-" "-" "-" "-"
        else
            local rg_count rg_s rgm_count rgm_s grep_count grep_s
            rg_count=$(rg -a -c -F -e "$pattern" "$file" || echo 0)
            rg_s=$(seconds rg -a -c -F -e "$pattern" "$file")
            rgm_count=$(rg -a --count-matches -F -e "$pattern" "$file" || echo 0)
            rgm_s=$(seconds rg -a --count-matches -F -e "$pattern" "$file")
            grep_count=$(grep -a -c -F -e "$pattern" "$file" || true)
            grep_s=$(seconds grep -a -c -F -e "$pattern" "$file")
            printf '%-40s | %12s %7s | %12s %7s | %12s %7s | %12s %7s\n' "${pattern:0:40}" \
                "$ours occ" "$ours_s" "$rg_count" "$rg_s" "$rgm_count" "$rgm_s" \
                "$grep_count" "$grep_s"
        fi
    done < <("$bench" "$file" "$@")
    rm -f "$corpus/.timed-output"
}

long_line='SOC15_REG_GOLDEN_VALUE(GC, 0, mmRLC_SPM_SE_SAMPLEDELAY_IND_DATA, 0xFFFFFFFF, 0x12),'

run_corpus "$linux" \
    mutex_lock int '{' 'EXPORT_SYMBOL_GPL' "$long_line" \
    '*mutex_lock(*' '#define $$$*' '*@' '*spin_lock*unlock*' '*static*int*(*,*)*{*' \
    '*@@@@@@@@x' '*a*a*a*a*a*a*a*b' '*@*@*@*@*x'

run_corpus "$gcide" \
    the Webster 'e' 'Syn.' \
    '*Syn.*' '$$$$*' '*@' '%%%%*' '*a*e*i*o*u*' '*@@@@@@@@x'
