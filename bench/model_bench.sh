#!/bin/sh
# Time vexob on generated models of growing size: wall time and peak memory.
#
# usage: bench/model_bench.sh [VEXOB] [N...]
#   VEXOB defaults to build/bin/vexob; N defaults to 1000 10000 50000.
# Models are cached under ${BENCH_DIR:-/tmp/vexo-model-bench}/N/.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
vexob=${1:-$here/../build/bin/vexob}
[ $# -gt 0 ] && shift
sizes=${*:-1000 10000 50000}
work=${BENCH_DIR:-/tmp/vexo-model-bench}
mkdir -p "$work"
printf 'true:x\n' >"$work/t.tem"

printf '%8s %10s %12s\n' N wall_s peak_kb
for n in $sizes; do
    dir=$work/$n
    [ -f "$dir/model.dsm" ] || python3 "$here/gen_big_model.py" "$n" "$dir"
    rm -rf "$work/out" && mkdir -p "$work/out"
    /usr/bin/time -f '%e %M' -o "$work/time.txt" \
        "$vexob" "$dir/model.dsm" "$work/t.tem" "$work/out/" \
        /usenamespaces true /showsummary false /showfiles false >"$work/log.txt" 2>&1 ||
        { echo "vexob failed for N=$n, see $work/log.txt" >&2; exit 1; }
    read -r wall peak <"$work/time.txt"
    printf '%8s %10s %12s\n' "$n" "$wall" "$peak"
done
