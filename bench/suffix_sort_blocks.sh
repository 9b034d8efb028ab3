#!/bin/bash
# The parallel suffix sorter against libdivsufsort beyond the first block: suffix_sort_bench on
# every 4th 12 MiB block of the Linux C corpus (0 to 28) and on the three full GCIDE blocks,
# raw and after LZP. BLOCKS="0 4 ..." picks other Linux blocks.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.sh"
prepare -- suffix_sort_bench || exit 1
bench=$build/bench/bsclib/suffix_sort_bench
echo "load before: $(machine_load)"
run() {
    "$bench" --block "$2" "$1" | tail -n +"$header"
    header=3
}
header=1  # the first run prints the column heads
for block in ${BLOCKS:-0 4 8 12 16 20 24 28}; do run "$linux" "$block"; done
for block in 0 1 2; do run "$gcide" "$block"; done
echo "load after: $(machine_load)"
