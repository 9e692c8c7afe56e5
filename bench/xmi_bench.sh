#!/bin/sh
# Benchmark: XmiConvert on an export laid out as Umbrello 1.5.8 writes one (N classes,
# default 300, about 3.5 MB, with every element kind Umbrello writes, its diagrams,
# list view and code generation documents), whose diagram widgets repeat the ids of
# the elements they show and whose association ends all have the id "-1".
# Usage: bench/xmi_bench.sh BUILD_DIR [BASELINE_BUILD_DIR] [N]
# Prints the best wall time of five runs and its peak memory. With a baseline (the
# last release's build) it prints both and the ratios, each target (at most 1.10
# times the baseline's time and memory) as met or MISSED.
set -eu
build=${1:-build}
baseline=${2:-}
n=${3:-300}
here=$(cd "$(dirname "$0")" && pwd)
convert=$(cd "$build" && pwd)/bin/XmiConvert
[ -x "$convert" ] || { echo "no $convert: build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench needs /usr/bin/time" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vexo-xmi-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
python3 "$here/gen_umbrello_xmi.py" "$n" "$work/umbrello.xmi"
bytes=$(wc -c <"$work/umbrello.xmi")

# The best of five runs of one XmiConvert: prints "seconds KiB".
best_of() {
    best=""
    for run in 1 2 3 4 5; do
        /usr/bin/time -f '%e %M' -o "$work/time.txt" "$1" "$work/umbrello.xmi" \
            >"$work/out.dsm" 2>"$work/err.txt" ||
            { echo "$1 failed:" >&2; cat "$work/err.txt" >&2; exit 1; }
        read -r secs kb <"$work/time.txt"
        best=$(echo "$best $secs $kb" | awk 'NF == 2 || $1 <= $3 { print $1, $2; next } { print $3, $4 }')
    done
    echo "$best"
}

mine=$(best_of "$convert")
notes=$(grep -c '^-- Two elements' "$work/out.dsm" || true)
echo "$mine" | awk -v n="$n" -v b="$bytes" -v notes="$notes" '{
    printf "XmiConvert, Umbrello-like export of %d classes (%.1f MB): %.2f s, peak %.1f MB, %d repeated-id notes\n",
        n, b / 1048576, $1, $2 / 1024, notes }'
[ -n "$baseline" ] || exit 0
base_convert=$(cd "$baseline" && pwd)/bin/XmiConvert
[ -x "$base_convert" ] || { echo "no $base_convert" >&2; exit 1; }
base=$(best_of "$base_convert")
echo "$mine $base" | awk '
function max(a, b) { return a > b ? a : b }
function check(label, value) {
    printf "%-44s %5.2f  (target <= 1.10) %s\n", label, value, value <= 1.10 ? "met" : "MISSED"
}
{
    printf "baseline: %.2f s, peak %.1f MB\n", $3, $4 / 1024
    check("XmiConvert time against the baseline", $1 / max($3, 0.01))
    check("XmiConvert peak memory against the baseline", $2 / max($4, 1))
}'
