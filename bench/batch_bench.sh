#!/bin/bash
# Whole batch runs, `Selvor _` and `Plendrix _`, over a list of archives of the corpora: the
# Linux sources split at line ends into parts of 100 MB, and the GCIDE text. Standard output is
# line-buffered and every line time-stamped as it arrives, so the decoding time of each archive
# (from its "Decompressing" line to its first pattern line) and the time of each pattern (from
# its "searching" line to its count) come out separately; each is the best of REPEAT runs
# (default 3). With BEFORE_BUILD set to the build folder of an earlier version, its tools run
# the same batch in the same session beside ours, and the two logs must be byte for byte the
# same. Next to each pattern: ripgrep on the uncompressed file, pinned to one core, best of
# REPEAT. Archives and split parts are kept in the scratch folder (BENCH_SCRATCH).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.sh"
prepare linux-source-6.1 dict-gcide ripgrep coreutils xz-utils util-linux -- Selvor Plendrix
build_corpora

batch=$scratch/batch
mkdir -p "$batch"
cd "$batch"
if [ ! -s linux-part-ad ]; then
    split -C 100000000 -a 2 "$linux" linux-part-
fi
[ -s gcide.txt ] || cp "$gcide" gcide.txt
texts=(linux-part-a? gcide.txt)

patterns=(mutex_lock the 'EXPORT_SYMBOL_GPL' '*mutex_lock(*' '#define $$$*' '*@' '*Syn.*'
          '*spin_lock*unlock*' '*static*int*(*,*)*{*')

builds=()
labels=()
if [ -n "${BEFORE_BUILD:-}" ]; then
    builds+=("$BEFORE_BUILD")
    labels+=(before)
fi
builds+=("$build")
labels+=(after)

# Archives written once by our build; the formats are the same for both builds.
compress_texts() {
    local tool=$1 stem=$2 extension=$3 text s
    echo "== compressing ${#texts[@]} texts with $tool e"
    : > "$stem.lst"
    for text in "${texts[@]}"; do
        if [ ! -s "$text.$extension" ]; then
            s=$(seconds "$build/$tool" e "$text" "$text.$extension")
            printf '%-16s %11s bytes -> %11s bytes  %6.3f s\n' "$text" "$(stat -c %s "$text")" \
                "$(stat -c %s "$text.$extension")" "$s"
        fi
        printf '%s\n' "$text.$extension" >> "$stem.lst"
    done
    printf '%s\n' "${patterns[@]}" > "$stem.ini"
}

# One whole run; prints "archive<TAB>pattern<TAB>hits<TAB>seconds" per archive and pattern
# (pattern "(decoding)" for the decoding step) and "(whole run)" last.
timed_run() {
    local program=$1 stamped=$scratch/batch-stamped start
    start=$EPOCHREALTIME
    stdbuf -oL "$program" _ | while IFS= read -r line; do
        printf '%s\t%s\n' "$EPOCHREALTIME" "$line"
    done > "$stamped"
    awk -F'\t' -v start="$start" '
        /\tDecompressing / { archive = $2; sub(/^Decompressing \047/, "", archive);
                             sub(/\047 \.\.\.$/, "", archive); begun = $1; decoding = 1; next }
        /searching with / { if (decoding) { printf "%s\t(decoding)\t-\t%.3f\n", archive, $1 - begun;
                                             decoding = 0 }
                            pattern = $2; sub(/^[^\047]*\047/, "", pattern);
                            sub(/\047 \.\.\.$/, "", pattern); begun = $1; next }
        /_totalhits: / { hits = $2; sub(/^.*: /, "", hits);
                         printf "%s\t%s\t%s\t%.3f\n", archive, pattern, hits, $1 - begun }
        END { printf "(whole run)\t-\t-\t%.3f\n", $1 - start }
    ' "$stamped"
    rm -f "$stamped"
}

# The best of $repeat runs of each build; fills best[label|archive|pattern] and hits[...].
declare -A best hits
run_builds() {
    local tool=$1 stem=$2 i b archive pattern count secs key
    for ((b = 0; b < ${#builds[@]}; b++)); do
        for ((i = 0; i < repeat; i++)); do
            while IFS=$'\t' read -r archive pattern count secs; do
                key="${labels[b]}|$archive|$pattern"
                hits[$key]=$count
                if [ -z "${best[$key]:-}" ] || awk -v a="$secs" -v b="${best[$key]}" 'BEGIN { exit !(a < b) }'; then
                    best[$key]=$secs
                fi
            done < <(timed_run "${builds[b]}/$tool")
        done
        cp "$stem.log" "$scratch/$stem.${labels[b]}.log"
    done
    if [ ${#builds[@]} -gt 1 ]; then
        if cmp -s "$scratch/$stem.before.log" "$scratch/$stem.after.log"; then
            echo "$stem.log: the same $(stat -c %s "$scratch/$stem.after.log") bytes before and after"
        else
            echo "$stem.log: DIFFERS between before and after"
        fi
    fi
    rm -f "$scratch/$stem".*.log
}

print_table() {
    local tool=$1 extension=$2 text archive pattern key before after rg_s
    echo
    echo "== $tool _ over ${#texts[@]} archives, best of $repeat, load: $(cut -d' ' -f1-3 /proc/loadavg)"
    printf '%-16s %-24s %10s %8s %8s | %8s\n' archive pattern hits "before s" "after s" "rg s"
    for text in "${texts[@]}" "(whole run)"; do
        archive=$text
        [ "$text" != "(whole run)" ] && archive="$text.$extension"
        for pattern in "(decoding)" "${patterns[@]}" -; do
            key="$archive|$pattern"
            [ -n "${best[after|$key]:-}" ] || continue
            before=${best[before|$key]:--}
            after=${best[after|$key]}
            rg_s=-
            if [ "$pattern" != "(decoding)" ] && [ "$pattern" != - ]; then
                if has_wildcard "$pattern"; then
                    rg_s=$(best_seconds rg -a -c -i -e "$(wildcard_regex "$pattern")" "$text")
                else
                    rg_s=$(best_seconds rg -a --count-matches -F -e "$pattern" "$text")
                fi
                if [ -n "${hits[before|$key]:-}" ] && [ "${hits[before|$key]}" != "${hits[after|$key]}" ]; then
                    after="$after (hits differ: ${hits[before|$key]})"
                fi
            fi
            printf '%-16s %-24s %10s %8s %8s | %8s\n' "$text" "${pattern:0:24}" \
                "${hits[after|$key]}" "$before" "$after" "$rg_s"
        done
    done
}

for edition in "Selvor Selvor QuickLZ" "Plendrix PLENDRIX bsc"; do
    read -r tool stem extension <<< "$edition"
    best=()
    hits=()
    compress_texts "$tool" "$stem" "$extension"
    run_builds "$tool" "$stem"
    print_table "$tool" "$extension"
done
echo "(exact patterns: ours counts overlapping occurrences, rg non-overlapping matches;"
echo " wildcard patterns: matching lines; the tools pass over lines of more than 960 bytes)"
rm -f "$scratch/timed-output"
