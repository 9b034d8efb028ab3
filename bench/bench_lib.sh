# Shared by the benchmark scripts: the release build, the two corpora built from Debian packages
# and small timing helpers. Expects $here (the bench folder); sets $root, $build, $corpus,
# $linux and $gcide.
# Linux 6.1 *.c and *.h files, concatenated in sorted path order and cut at a line end to
# 402,653,184 bytes; the GCIDE dictionary text, 39,952,321 bytes.
root=$(cd "$here/.." && pwd)
build=${BUILD_DIR:-$root/build}
corpus=$here/corpus
limit=402653184
linux=$corpus/linux-6.1-c-h.txt
gcide=$corpus/gcide.txt


# Installs the Debian packages named (beside the build tools) and builds the targets named after
# "--" in the release build.
prepare() {
    local packages=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do packages+=("$1"); shift; done
    shift
    sh "$root/scripts/install-deps.sh" cmake g++ "${packages[@]}" || return 1
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null || return 1
    cmake --build "$build" -j"$(nproc)" --target "$@" >/dev/null
}

# Cuts a file in place to at most $limit bytes, ending after its last LF when it was cut.
cut_at_line_end() {
    local file=$1
    [ "$(stat -c %s "$file")" -le "$limit" ] && return 0
    truncate -s "$limit" "$file"
    local keep
    keep=$(perl -e 'open(F, "<", $ARGV[0]) or die; binmode F; local $/; my $t = <F>;
                    print rindex($t, "\n") + 1' "$file")
    truncate -s "$keep" "$file"
}

# Each builds its corpus when it is missing: the first needs linux-source-6.1, the second
# dict-gcide.
build_linux_corpus() {
    mkdir -p "$corpus"
    [ -s "$linux" ] && return 0
    echo "building $linux"
    local work
    work=$(mktemp -d)
    tar -xJf /usr/src/linux-source-6.1.tar.xz -C "$work" --wildcards '*.c' '*.h'
    (cd "$work" && find . -type f \( -name '*.c' -o -name '*.h' \) -print0 | LC_ALL=C sort -z |
        xargs -0 cat) > "$linux.part"
    rm -rf "$work"
    cut_at_line_end "$linux.part"
    mv "$linux.part" "$linux"
}

build_gcide_corpus() {
    mkdir -p "$corpus"
    [ -s "$gcide" ] && return 0
    echo "building $gcide"
    zcat /usr/share/dictd/gcide.dict.dz > "$gcide.part"
    cut_at_line_end "$gcide.part"
    mv "$gcide.part" "$gcide"
}

build_corpora() {
    build_linux_corpus
    build_gcide_corpus
}

# Scratch files of the benches, outside the corpus folder (which may be shared and read-only).
scratch=${BENCH_SCRATCH:-${TMPDIR:-/tmp}/bench-scratch}
mkdir -p "$scratch"

# Seconds taken by a command. Its output goes to a file, not /dev/null, because grep stops
# at the first match when it sees its output thrown away.
seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >"$scratch/timed-output" || true
    end=$(date +%s.%N)
    echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }'
}

# Timed runs of the search benches: each on one core (BENCH_CPU, default 2), best of REPEAT
# (default 3).
repeat=${REPEAT:-3}
one_core=(taskset -c "${BENCH_CPU:-2}")

best_seconds() {
    local best="" s i
    for ((i = 0; i < repeat; i++)); do
        s=$(seconds "${one_core[@]}" "$@")
        best=$(awk -v a="$best" -v b="$s" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }')
    done
    echo "$best"
}

# Runs a command under GNU time ${REPEATS:-1} times, its output in the caller's folder $out;
# prints "wall cpu peakKiB" of the fastest run, or "failed".
time_best() {
    local report=$out/.time best="" run rep
    for ((rep = 0; rep < ${REPEATS:-1}; rep++)); do
        /usr/bin/time -o "$report" -f "%e %U %S %M" "$@" >"$out/.stdout" 2>"$out/.stderr" ||
            { echo "failed"; return; }
        run=$(awk '{ printf "%.2f %.2f %d", $1, $2 + $3, $4 }' "$report")
        if [ -z "$best" ] || awk -v a="${run%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
            best=$run
        fi
    done
    echo "$best"
}

# The load averages, printed beside every timing.
machine_load() {
    uptime | sed 's/.*load average: //'
}

# Runs the function named first on every file named after it, or on both corpora.
on_files_or_corpora() {
    local run=$1 file
    shift
    if [ $# -gt 0 ]; then
        for file in "$@"; do "$run" "$file"; done
    else
        "$run" "$gcide"
        "$run" "$linux"
    fi
}

# The anchored byte-mode regular expression that matches what a wildcard pattern matches.
wildcard_regex() {
    perl -e '
        my $out = "";
        for my $c (split //, $ARGV[0]) {
            if    ($c eq "*") { $out .= ".*" }
            elsif ($c eq "@") { $out .= ".?" }
            elsif ($c eq "#") { $out .= "." }
            elsif ($c eq "\$") { $out .= "[A-Za-z]" }
            elsif ($c eq "%") { $out .= "[^A-Za-z]" }
            elsif ($c =~ /[A-Za-z0-9 ]/) { $out .= $c }
            else  { $out .= sprintf("\\x%02X", ord $c) }
        }
        print "(?-u)^$out\$"' "$1"
}


# True when a pattern holds one of the five wildcard bytes.
has_wildcard() {
    case "$1" in *[\*@\$#%]*) return 0 ;; esac
    return 1
}
