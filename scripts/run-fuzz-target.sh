#!/bin/sh
# Runs one libFuzzer target for FUZZ_SECONDS seconds (default 30) on a temporary copy of its
# seed corpus, so the committed corpus never grows by itself. Any crash, leak, sanitizer report
# or input slower than 10 s fails the run; the input that caused it is kept in ARTIFACT_DIR.
# Usage: run-fuzz-target.sh TARGET CORPUS_DIR ARTIFACT_DIR [libFuzzer options...]
set -e
target=$1
corpus=$2
artifacts=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$corpus"/. "$work"/
mkdir -p "$artifacts"
"$target" -max_total_time="${FUZZ_SECONDS:-30}" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$@" "$work"
