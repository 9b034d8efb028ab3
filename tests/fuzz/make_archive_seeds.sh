#!/bin/sh
# Rewrites the seed corpus of plendrix_archive_fuzz: small archives that Plendrix writes of
# pieces of the sample text with several switch sets, and an empty one.
# Usage: make_archive_seeds.sh PLENDRIX
set -e
plendrix=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
corpus=$root/tests/fuzz/corpus/plendrix_archive_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$corpus"
rm -f "$corpus"/*
head -c 3000 "$root/samples/sample.txt" > "$work/text"
head -c 20 "$root/samples/sample.txt" > "$work/short"
: > "$work/empty"
{ head -c 26000 "$root/samples/sample.txt"; head -c 12000 /dev/zero | tr '\000' 'Z'; } > "$work/mixed"
seed() {  # name, input, switches...
    name=$1 input=$2
    shift 2
    "$plendrix" e "$work/$input" "$corpus/$name" -b1 "$@" > /dev/null
}
seed text-default text
seed text-st3-nolzp text -m0 -p
seed text-st5-preceding text -m2 -cp
seed text-fast-lzp text -f -H10 -M4
seed short-preceding short -cp
seed empty empty
seed mixed-segmented mixed -s
