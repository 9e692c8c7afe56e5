#!/bin/sh
# The model editor on the benchmark's 10000-object model (gen_model.py): opening
# it in the workbench and running "DSM Correctness", against vexob compiling the
# same model with a template that writes nothing; the time of one keystroke; and
# opening a model of about 50 MB (the benchmark's model repeated); the model
# is coloured as the editor shows it.
# CPU seconds, the best of ROUNDS runs each, as the machine may be shared.
#
# usage: bench/editor_bench.sh [BUILD_DIR] [N] [ROUNDS]
set -eu
build=${1:-build}
n=${2:-10000}
rounds=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$build" && pwd)/bin
[ -x "$bin/editor_bench" ] || { echo "no $bin/editor_bench: build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench needs /usr/bin/time" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vexo-editor-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
python3 "$here/gen_model.py" "$n" "$work"
printf 'true:x\n' >"$work/none.tem"
mkdir -p "$work/out" "$work/config"
export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen

best_vexob="" best_editor="" best_open="" best_check="" best_key=""
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
i=0
while [ "$i" -lt "$rounds" ]; do
    i=$((i + 1))
    ( cd "$work" && /usr/bin/time -f "%U %S" -o time.txt "$bin/vexob" bench.dsm none.tem out/ \
        /showfiles false /showsummary false >log.txt 2>&1 ) ||
        { echo "vexob failed, see $work/log.txt" >&2; cat "$work/log.txt" >&2; exit 1; }
    read -r user sys <"$work/time.txt"
    best_vexob=$(min "$best_vexob" "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')")
    set -- $("$bin/editor_bench" "$work/bench.dsm" 500 2>/dev/null)
    [ "${4:-}" = ok ] || { echo "the check did not compile the model: $*" >&2; exit 1; }
    best_open=$(min "$best_open" "$1")
    best_check=$(min "$best_check" "$2")
    best_editor=$(min "$best_editor" "$(awk -v a="$1" -v b="$2" 'BEGIN { print a + b }')")
    best_key=$(min "$best_key" "$3")
done

# About 50 MB: the benchmark's model again and again.
big="$work/big.dsm"
: >"$big"
while [ "$(wc -c <"$big")" -lt 52428800 ]; do cat "$work/bench.dsm" >>"$big"; done
best_big=""
i=0
while [ "$i" -lt "$rounds" ]; do
    i=$((i + 1))
    set -- $("$bin/editor_bench" "$big" 0 open 2>/dev/null)
    best_big=$(min "$best_big" "$1")
done

size=$(wc -c <"$work/bench.dsm")
printf 'model: %s objects, %s bytes\n' "$n" "$size"
printf 'vexob compile:        %7.3f s\n' "$best_vexob"
printf 'editor open:          %7.3f s\n' "$best_open"
printf 'editor DSM check:     %7.3f s\n' "$best_check"
printf 'open + check:         %7.3f s\n' "$best_editor"
printf 'one keystroke:        %7.1f us  (target <= 1000)\n' "$best_key"
printf 'open %s MB model:     %7.3f s   (target <= 2)\n' "$(($(wc -c <"$big") / 1048576))" "$best_big"
awk -v e="$best_editor" -v v="$best_vexob" -v k="$best_key" -v b="$best_big" 'BEGIN {
    r = e / (v > 0.01 ? v : 0.01)
    printf "open + check / vexob: %7.2f  (target <= 1.2) %s\n", r, r <= 1.2 ? "met" : "MISSED"
    exit r > 1.2 || k > 1000 || b > 2
}'
