#!/bin/sh
# Benchmark: vexob on models whose members all have one foreign type (6 `int`
# attributes per object, `foreign int [is_builtin];` declared), as every model built
# through the automation server has for its language's built-in types. Compiling
# binds each member to the definition twice; the cost must grow with the model.
# Usage: bench/foreign_bench.sh BUILD_DIR [N...]   (default sizes 10000 and 100000)
# Prints the best wall time of three runs and its peak memory per size; exits 1 when
# the largest size costs more than 11 times the time or memory of the smallest, for a
# tenfold model.
set -eu
build=${1:-build}
[ $# -gt 0 ] && shift
sizes=${*:-10000 100000}
vexob=$(cd "$build" && pwd)/bin/vexob
[ -x "$vexob" ] || { echo "no $vexob: build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench needs /usr/bin/time" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vexo-foreign-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# One line per object, so that the model's size is its only difference.
printf '.each_object\n:<obj.name>\n.end\n' >"$work/t.tem"
results=""
for n in $sizes; do
    python3 - "$n" "$work/m$n.dsm" <<'EOF'
import sys
n, path = int(sys.argv[1]), sys.argv[2]
with open(path, "w") as out:
    out.write("foreign int [is_builtin];\n")
    for i in range(n):
        out.write("object O%d a0 : int; a1 : int; a2 : int; a3 : int; a4 : int; a5 : int; end;\n" % i)
EOF
    mkdir -p "$work/out$n"
    # The best of three runs: the machine's other work only ever adds time.
    best=""
    for run in 1 2 3; do
        /usr/bin/time -f '%e %M' -o "$work/time.txt" "$vexob" "$work/m$n.dsm" "$work/t.tem" \
            "$work/out$n/" /showfiles false /showsummary false >"$work/log.txt" 2>&1 ||
            { echo "vexob failed for N=$n:" >&2; cat "$work/log.txt" >&2; exit 1; }
        read -r secs kb <"$work/time.txt"
        best=$(echo "$best $secs $kb" | awk 'NF == 2 || $1 <= $3 { print $1, $2; next } { print $3, $4 }')
    done
    results="$results$n $best
"
    rm -rf "$work/m$n.dsm" "$work/out$n"
done

printf '%8s %8s %10s\n' objects "time s" "peak KiB"
printf '%s' "$results" | while read -r n secs kb; do printf '%8s %8s %10s\n' "$n" "$secs" "$kb"; done
printf '%s' "$results" | awk '
function max(a, b) { return a > b ? a : b }
function check(label, value) {
    printf "%-48s %7.2f  (target <= 11) %s\n", label, value, value <= 11 ? "met" : "MISSED"
    if (value > 11) missed = 1
}
NR == 1 { n0 = $1; t0 = $2; k0 = $3 }
{ n1 = $1; t1 = $2; k1 = $3 }
END {
    if (NR < 2 || n1 != 10 * n0) exit 0
    check("foreign members N=" n1 " / N=" n0 " time", t1 / max(t0, 0.01))
    check("foreign members N=" n1 " / N=" n0 " peak memory", k1 / max(k0, 1))
    exit missed
}'
