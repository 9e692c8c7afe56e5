#!/bin/sh
# XmiConvert's peak memory on a generated XMI 1.2 file of N classes (default
# 10000, about 100 MB), as a multiple of the file's size.
# Usage: bench/xmi_memory.sh BUILD_DIR [N]
set -eu
build=${1:-build}
n=${2:-10000}
here=$(cd "$(dirname "$0")" && pwd)
convert=$(cd "$build" && pwd)/bin/XmiConvert
[ -x "$convert" ] || { echo "no $convert: build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "XmiConvert memory: /usr/bin/time is missing" >&2; exit 0; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vexo-xmibench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
python3 "$here/gen_xmi.py" "$n" "$work/big.xmi"
bytes=$(wc -c < "$work/big.xmi")
/usr/bin/time -f "%e %M" -o "$work/time.txt" "$convert" "$work/big.xmi" > "$work/out.dsm" 2>/dev/null
read -r secs kb < "$work/time.txt"
awk -v n="$n" -v b="$bytes" -v kb="$kb" -v s="$secs" 'BEGIN {
    ratio = kb * 1024 / b
    printf "XmiConvert: %d classes, %.1f MB in, %.1f s, peak %.1f MB = %.2fx the input (at most 6 expected)\n",
        n, b / 1048576, s, kb / 1024, ratio
}'
