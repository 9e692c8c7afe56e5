#!/bin/sh
# The render-bound job: vexob writing one file of about 12 MB from a model of
# N objects (gen_render_model.py), against the same model with a template that
# opens one empty file. The render is the difference of the two; vexob cannot
# load a model without running a template, so the empty-template run stands
# for the model load and the start-up. Best of ROUNDS runs each (wall time; the
# CPU times are printed beside it, as the machine may be shared); every
# round's output must be the same. The targets are printed, not enforced.
#
# usage: bench/render_bench.sh [BUILD_DIR] [N] [ROUNDS]
set -eu
build=${1:-build}
n=${2:-20000}
rounds=${3:-${ROUNDS:-5}}
here=$(cd "$(dirname "$0")" && pwd)
vexob=$(cd "$build" && pwd)/bin/vexob
[ -x "$vexob" ] || { echo "no $vexob: build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench needs /usr/bin/time" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vexo-render-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
python3 "$here/gen_render_model.py" "$n" "$work"

min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
max() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b > a) ? b : a }'; }

# Runs vexob with template $1 into a fresh out/ folder; sets wall, user, sys
# (seconds) and kib (peak).
run() {
    rm -rf "$work/out" && mkdir "$work/out"
    ( cd "$work" && /usr/bin/time -f "%e %U %S %M" -o time.txt "$vexob" render.dsm "$1" out/ \
        /showfiles false /showsummary false /makebak false >log.txt 2>&1 ) ||
        { echo "vexob failed with $1, see the log:" >&2; cat "$work/log.txt" >&2; exit 1; }
    [ ! -s "$work/log.txt" ] || { echo "vexob reported with $1:" >&2; cat "$work/log.txt" >&2; exit 1; }
    read -r wall user sys kib <"$work/time.txt"
}

wall_all="" user_all="" sys_all="" kib_all=""
wall_load="" user_load="" sys_load="" kib_load=""
i=0
while [ "$i" -lt "$rounds" ]; do
    i=$((i + 1))
    run empty.tem
    if [ ! -f "$work/out/empty.txt" ] || [ -s "$work/out/empty.txt" ]; then
        echo "the empty template did not write one empty file" >&2
        exit 1
    fi
    wall_load=$(min "$wall_load" "$wall") user_load=$(min "$user_load" "$user")
    sys_load=$(min "$sys_load" "$sys") kib_load=$(max "$kib_load" "$kib")
    run render.tem
    wall_all=$(min "$wall_all" "$wall") user_all=$(min "$user_all" "$user")
    sys_all=$(min "$sys_all" "$sys") kib_all=$(max "$kib_all" "$kib")
    if [ "$i" -eq 1 ]; then
        mv "$work/out/render.txt" "$work/first.txt"
    else
        cmp -s "$work/first.txt" "$work/out/render.txt" ||
            { echo "round $i wrote other output than round 1" >&2; exit 1; }
    fi
done

printf 'render-bound job: %s objects, model %s bytes, output %s bytes, best of %s\n' \
    "$n" "$(wc -c <"$work/render.dsm")" "$(wc -c <"$work/first.txt")" "$rounds"
printf '%-40s %7s %7s %7s %10s\n' "" "wall s" "user s" "sys s" "peak KiB"
printf '%-40s %7.2f %7.2f %7.2f %10s\n' "whole run" "$wall_all" "$user_all" "$sys_all" "$kib_all"
printf '%-40s %7.2f %7.2f %7.2f %10s\n' "empty template (model load + start-up)" \
    "$wall_load" "$user_load" "$sys_load" "$kib_load"
awk -v a="$wall_all" -v l="$wall_load" -v ua="$user_all" -v ul="$user_load" \
    -v sa="$sys_all" -v sl="$sys_load" 'BEGIN {
    printf "%-40s %7.2f %7.2f %7.2f\n", "render (whole run - empty template)", a - l, ua - ul, sa - sl
}'
# The targets of the speed work: printed, never failing the bench. Times are wall
# seconds of the best round; the peak is the whole run's, in KiB (95 MB, the peak
# before the third speed step).
awk -v a="$wall_all" -v l="$wall_load" -v k="$kib_all" 'BEGIN {
    check("render-bound job, whole run s", a, 0.4, "%.2f",
          "the load and the render below")
    check("render-bound job, render s", a - l, 0.2, "%.2f",
          "writing the lines and publishing each element'"'"'s variables")
    check("render-bound job, model load + start-up s", l, 0.12, "%.2f",
          "parsing 7.3 MB into 620,000 elements and the kernel zeroing their fresh pages")
    check("render-bound job, peak KiB", k, 95100, "%.0f", "the elements of the model")
    if (missed) print "(where the time of a missed target goes: docs/performance.md, Rendering)"
}
function check(label, value, limit, form, why) {
    printf "%-44s " form "  (target <= %s) ", label, value, limit
    if (value <= limit) print "met"
    else {
        printf "MISSED by " form ": %s\n", value - limit, why
        missed = 1
    }
}'
