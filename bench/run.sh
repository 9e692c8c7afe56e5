#!/bin/sh
# Benchmark: vexob over generated models of 1000 and 10000 objects.
# Usage: bench/run.sh BUILD_DIR   (prints wall time, files, lines, peak memory)
set -eu
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
vexob=$(cd "$build" && pwd)/bin/vexob
[ -x "$vexob" ] || { echo "no $vexob: build first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vexo-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# One run: prints "N seconds files lines kbytes".
run_one() {
    n=$1
    dir="$work/n$n"
    python3 "$here/gen_model.py" "$n" "$dir"
    mkdir -p "$dir/out"
    if [ -x /usr/bin/time ]; then
        ( cd "$dir" && /usr/bin/time -f "%e %M" -o time.txt "$vexob" bench.dsm bench.tem out/ /showfiles false /showsummary true /makebak false > log.txt )
        read -r secs kb < "$dir/time.txt"
    else
        start=$(date +%s.%N)
        ( cd "$dir" && "$vexob" bench.dsm bench.tem out/ /showfiles false /showsummary true /makebak false > log.txt )
        secs=$(echo "$(date +%s.%N) - $start" | bc)
        kb="?"
    fi
    files=$(sed -n 's/.*Files: *//p' "$dir/log.txt")
    lines=$(sed -n 's/.*Lines: *//p' "$dir/log.txt")
    echo "$n $secs $files $lines $kb"
}

printf '%8s %10s %8s %10s %12s\n' objects seconds files lines "peak KiB"
small=$(run_one 1000)
large=$(run_one 10000)
for r in "$small" "$large"; do
    set -- $r
    printf '%8s %10s %8s %10s %12s\n' "$1" "$2" "$3" "$4" "$5"
done
set -- $small; t1=$2; m1=$5
set -- $large; t2=$2; m2=$5
awk -v t1="$t1" -v t2="$t2" -v m1="$m1" -v m2="$m2" 'BEGIN {
    tr = (t1 > 0) ? t2 / t1 : 0
    printf "time ratio 10000/1000: %.1f (at most 12 expected)\n", tr
    if (m1 != "?" && m1 > 0) printf "memory ratio 10000/1000: %.1f\n", m2 / m1
    if (tr > 12) { print "growth is worse than linear"; exit 1 }
}'

# XmiConvert's peak memory on a generated 100 MB XMI 1.2 file.
sh "$here/xmi_memory.sh" "$build"
