#!/bin/bash
# Whole `Selvor _` runs over a list of archives of the corpora: the Linux sources split at line
# ends into parts of 100 MB, and the GCIDE text. Standard output is line-buffered and
# every line time-stamped as it arrives, so the decoding time of each archive (from its
# "Decompressing" line to its first pattern line) and the time of each pattern (from its
# "searching" line to its count) come out separately. Next to each: ripgrep on the
# uncompressed file, with the same pattern.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.sh"
prepare linux-source-6.1 dict-gcide ripgrep coreutils xz-utils -- Selvor
selvor=$build/Selvor
build_corpora

batch=$corpus/batch
mkdir -p "$batch"
cd "$batch"
if [ ! -s linux-part-ad ]; then
    split -C 100000000 -a 2 "$linux" linux-part-
fi
cp -f "$gcide" gcide.txt
texts=(linux-part-a? gcide.txt)

echo "== compressing ${#texts[@]} texts with Selvor e"
: > Selvor.lst
for text in "${texts[@]}"; do
    s=$(seconds "$selvor" e "$text" "$text.QuickLZ")
    printf '%-16s %11s bytes -> %11s bytes  %6.3f s\n' "$text" "$(stat -c %s "$text")" \
        "$(stat -c %s "$text.QuickLZ")" "$s"
    printf '%s\n' "$text.QuickLZ" >> Selvor.lst
done

patterns=(mutex_lock the 'EXPORT_SYMBOL_GPL' '*mutex_lock(*' '#define $$$*' '*@' '*Syn.*')
printf '%s\n' "${patterns[@]}" > Selvor.ini

# Every output line with the time it arrived.
stamped=$corpus/.batch-stamped
stdbuf -oL "$selvor" _ | while IFS= read -r line; do
    printf '%s\t%s\n' "$EPOCHREALTIME" "$line"
done > "$stamped"
tail -n 1 "$stamped" | cut -f2-

echo
echo "== Selvor _ over ${#texts[@]} archives: decoding, then each pattern, beside rg"
printf '%-20s %-22s %10s %8s | %10s %8s\n' archive pattern hits s "rg hits" "rg s"
awk -F'\t' '
    /\tDecompressing / { archive = $2; sub(/^Decompressing \047/, "", archive);
                         sub(/\047 \.\.\.$/, "", archive); start = $1; decoding = 1; next }
    /searching with / { if (decoding) { printf "%s\t(decoding)\t-\t%.3f\n", archive, $1 - start;
                                         decoding = 0 }
                        pattern = $2; sub(/^[^\047]*\047/, "", pattern); sub(/\047 \.\.\.$/, "", pattern);
                        begun = $1; next }
    /_totalhits: / { hits = $2; sub(/^.*: /, "", hits);
                     printf "%s\t%s\t%s\t%.3f\n", archive, pattern, hits, $1 - begun }
' "$stamped" | while IFS=$'\t' read -r archive pattern hits secs; do
    text=${archive%.QuickLZ}
    if [ "$pattern" = "(decoding)" ]; then
        printf '%-20s %-22s %10s %8s | %10s %8s\n' "$text" "$pattern" - "$secs" - -
    elif has_wildcard "$pattern"; then
        regex=$(wildcard_regex "$pattern")
        rg_hits=$(rg -a -c -i -e "$regex" "$text" || echo 0)
        printf '%-20s %-22s %10s %8s | %10s %8s\n' "$text" "$pattern" "$hits" "$secs" \
            "$rg_hits" "$(seconds rg -a -c -i -e "$regex" "$text")"
    else
        rg_hits=$(rg -a --count-matches -F -e "$pattern" "$text" || echo 0)
        printf '%-20s %-22s %10s %8s | %10s %8s\n' "$text" "$pattern" "$hits" "$secs" \
            "$rg_hits" "$(seconds rg -a --count-matches -F -e "$pattern" "$text")"
    fi
done
echo "(exact patterns: ours counts overlapping occurrences, rg non-overlapping matches;"
echo " wildcard patterns: matching lines; Selvor passes over lines of more than 960 bytes)"
rm -f "$stamped" "$corpus/.timed-output"
