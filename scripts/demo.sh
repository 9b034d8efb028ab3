#!/bin/sh
# The main job on the bundled sample: compress it, restore it, compare, then one batch search
# over its archive. Runs in a temporary directory; the sample stays as it is.
set -e
build=$(cd "${1:-build}" && pwd)
sample=$(cd "$(dirname "$0")/../samples" && pwd)/sample.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$build/Selvor" e "$sample" sample.txt.QuickLZ
"$build/Selvor" d sample.txt.QuickLZ sample.restored
cmp "$sample" sample.restored
echo "Restored file is identical to the sample."
echo

printf 'sample.txt.QuickLZ\n' > Selvor.lst
printf '%s\n' 'Moses' 'the LORD' '*Pharaoh*' '  % And God said*' > Selvor.ini
"$build/Selvor" _
echo
echo "Selvor.log holds $(wc -l < Selvor.log) matching lines; the first three:"
head -n 3 Selvor.log
