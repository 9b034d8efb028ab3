#!/bin/sh
# The main job on the bundled sample, with both tools: compress it, restore it, compare, then
# one batch search over its archive. Runs in a temporary directory; the sample stays as it is.
set -e
build=$(cd "${1:-build}" && pwd)
sample=$(cd "$(dirname "$0")/../samples" && pwd)/sample.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
patterns() { printf '%s\n' 'Moses' 'the LORD' '*Pharaoh*' '  % And God said*'; }

"$build/Selvor" e "$sample" sample.txt.QuickLZ
"$build/Selvor" d sample.txt.QuickLZ sample.restored
cmp "$sample" sample.restored
echo "Restored file is identical to the sample."
echo

printf 'sample.txt.QuickLZ\n' > Selvor.lst
patterns > Selvor.ini
"$build/Selvor" _
echo
echo "Selvor.log holds $(wc -l < Selvor.log) matching lines; the first three:"
head -n 3 Selvor.log
echo

"$build/Plendrix" e "$sample" sample.txt.bsc
"$build/Plendrix" d sample.txt.bsc sample.restored
cmp "$sample" sample.restored
echo "Restored file is identical to the sample."
echo

printf 'sample.txt.bsc\n' > PLENDRIX.lst
patterns > PLENDRIX.ini
"$build/Plendrix" _
cmp Selvor.log PLENDRIX.log
echo
echo "PLENDRIX.log holds the same $(wc -l < PLENDRIX.log) lines as Selvor.log."
