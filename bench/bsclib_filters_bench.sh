#!/bin/bash
# The block-sorting library's detectors on real text and generated tables: filters_bench
# prints what each answers, its time beside compressing the same 12 MiB block, and the size
# it saves. Needs the GCIDE text; the Linux C sources are used when present.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_lib.sh"
prepare bzip2 dict-gcide -- filters_bench || exit 1
build_gcide_corpus
inputs=("$gcide")
[ -s "$linux" ] && inputs+=("$linux")
"$build/bench/bsclib/filters_bench" "${inputs[@]}" "$@"
