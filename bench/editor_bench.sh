#!/bin/sh
# The workbench on the benchmark's 10000-object model (gen_model.py): opening
# it in the model editor and running "DSM Correctness", against vexob
# compiling the same model with a template that writes nothing; the time of
# one keystroke; the time of one keystroke in the middle of a single line of
# 3 MB (the model's text with its line ends made blanks), after which Ctrl+S
# must save at once; opening a model of about 50 MB (the benchmark's model
# repeated), coloured as the editor shows it; and Code Generation from the
# model's window with the benchmark's template, once as it is and once with
# a line that gives one warning, whose box is answered as a user would.
# CPU seconds to the millisecond, the minimum and the mean of ROUNDS runs
# each, as the machine may be shared; the targets hold for the minimum.
#
# usage: bench/editor_bench.sh [BUILD_DIR] [N] [ROUNDS]
set -eu
build=${1:-build}
n=${2:-10000}
rounds=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$build" && pwd)/bin
[ -x "$bin/editor_bench" ] || { echo "no $bin/editor_bench: build first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vexo-editor-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
python3 "$here/gen_model.py" "$n" "$work"
printf 'true:x\n' >"$work/none.tem"
# The same template with one warning before its first line.
{ printf '$$SETVAR note pending\n$$EDITVAR note upcase\n'; cat "$work/bench.tem"; } >"$work/warn.tem"
mkdir -p "$work/out" "$work/config"
export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=offscreen

# Each figure collects its rounds' values, separated by blanks.
vexob="" open="" check="" editor="" key="" line="" big="" plain="" warned=""
add() { printf '%s %s' "$1" "$2"; }
sum() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a + b }'; }
min() { printf '%s\n' $1 | awk 'NR == 1 || $1 < m { m = $1 } END { print m }'; }
mean() { printf '%s\n' $1 | awk '{ s += $1 } END { printf "%.3f", s / NR }'; }
fail() { echo "$1" >&2; [ -f "$work/log.txt" ] && cat "$work/log.txt" >&2; exit 1; }

# Runs editor_bench on the model with the template into a fresh folder and
# checks the number of boxes; sets secs.
generate() {
    rm -rf "$work/gen"
    set -- $("$bin/editor_bench" "$work/bench.dsm" gen "$work/$1" "$work/gen" 2>"$work/log.txt") "$2"
    [ $# -eq 3 ] && [ "$2" = "$3" ] || fail "the generation did not run as meant: $*"
    secs=$1
}

i=0
while [ "$i" -lt "$rounds" ]; do
    i=$((i + 1))
    secs=$(cd "$work" && python3 "$here/cpu_time.py" log.txt "$bin/vexob" bench.dsm none.tem out/ \
        /showfiles false /showsummary false) || fail "vexob failed, see its log:"
    vexob=$(add "$vexob" "$secs")
    set -- $("$bin/editor_bench" "$work/bench.dsm" 500 2>/dev/null)
    [ "${4:-}" = ok ] || fail "the check did not compile the model: $*"
    open=$(add "$open" "$1")
    check=$(add "$check" "$2")
    editor=$(add "$editor" "$(sum "$1" "$2")")
    key=$(add "$key" "$3")
    generate bench.tem 0
    plain=$(add "$plain" "$secs")
    generate warn.tem 1
    warned=$(add "$warned" "$secs")
done
rm -rf "$work/gen"

# One line of about 3 MB.
linefile="$work/line.dsm"
python3 - "$work/bench.dsm" "$linefile" <<'PY'
import sys
text = open(sys.argv[1]).read().replace("\n", " ")
while len(text) < 3 * 1024 * 1024:
    text += text
open(sys.argv[2], "w").write(text[: 3 * 1024 * 1024].rsplit(";", 1)[0] + ";\n")
PY
i=0
while [ "$i" -lt "$rounds" ]; do
    i=$((i + 1))
    set -- $("$bin/editor_bench" "$linefile" 10 line 2>"$work/log.txt")
    [ "${4:-}" = - ] || fail "typing into the one-line model failed: $*"
    line=$(add "$line" "$3")
done

# About 50 MB: the benchmark's model again and again.
bigfile="$work/big.dsm"
: >"$bigfile"
while [ "$(wc -c <"$bigfile")" -lt 52428800 ]; do cat "$work/bench.dsm" >>"$bigfile"; done
i=0
while [ "$i" -lt "$rounds" ]; do
    i=$((i + 1))
    set -- $("$bin/editor_bench" "$bigfile" 0 open 2>/dev/null)
    big=$(add "$big" "$1")
done

row() { printf '%-28s %9.3f %9.3f %s\n' "$1" "$(min "$2")" "$(mean "$2")" "${3:-s}"; }
printf 'model: %s objects, %s bytes; %s rounds\n' "$n" "$(wc -c <"$work/bench.dsm")" "$rounds"
printf '%-28s %9s %9s\n' "" min mean
row "vexob compile:" "$vexob"
row "editor open:" "$open"
row "editor DSM check:" "$check"
row "open + check:" "$editor"
printf '%-28s %9.1f %9.1f us  (target <= 1000)\n' "one keystroke:" "$(min "$key")" "$(mean "$key")"
printf '%-28s %9.1f %9.1f us  (target <= 50000)\n' "one keystroke, 3 MB line:" "$(min "$line")" \
    "$(mean "$line")"
row "open $(($(wc -c <"$bigfile") / 1048576)) MB model:" "$big" "s   (target <= 2)"
row "generation:" "$plain"
row "generation, one warning:" "$warned"
awk -v e="$(min "$editor")" -v v="$(min "$vexob")" -v k="$(min "$key")" -v b="$(min "$big")" \
    -v l="$(min "$line")" \
    -v p="$(min "$plain")" -v w="$(min "$warned")" 'BEGIN {
    printf "open + check / vexob:        %9.2f\n", e / (v > 0.001 ? v : 0.001)
    r = w > p ? w / (p > 0.001 ? p : 0.001) : p / (w > 0.001 ? w : 0.001)
    printf "generation, one warning / none: %6.2f  (target <= 1.5 either way) %s\n", r,
        r <= 1.5 ? "met" : "MISSED"
    exit r > 1.5 || k > 1000 || l > 50000 || b > 2
}'
