#!/bin/sh
# The main job on the bundled sample, with both tools: compress it, restore it, compare, then
# one batch search over its archive. Runs in a temporary directory; the sample stays as it is.
# The two tools find the same lines.
set -e
build=$(cd "${1:-build}" && pwd)
sample=$(cd "$(dirname "$0")/../samples" && pwd)/sample.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# tool, archive suffix, batch file stem
demo() {
    "$build/$1" e "$sample" "sample.txt.$2"
    "$build/$1" d "sample.txt.$2" sample.restored
    cmp "$sample" sample.restored
    echo "Restored file is identical to the sample."
    echo
    printf 'sample.txt.%s\n' "$2" > "$3.lst"
    printf '%s\n' 'Moses' 'the LORD' '*Pharaoh*' '  % And God said*' > "$3.ini"
    "$build/$1" _
    echo
    echo "$3.log holds $(wc -l < "$3.log") matching lines; the first three:"
    head -n 3 "$3.log"
    echo
}

demo Selvor QuickLZ Selvor
demo Plendrix bsc PLENDRIX
cmp Selvor.log PLENDRIX.log
echo "Both tools logged the same lines."
