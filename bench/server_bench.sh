#!/bin/sh
# The automation server against vexob: GenerateExternal on the benchmark
# model, and a model built object by object through IDispatch, then
# generated, at 1000 and 10000 objects.
# Usage: bench/server_bench.sh BUILD_DIR
set -eu
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
vexob=$build/bin/vexob
client=$build/bin/server_bench
lib=$build/bin/libVexoGenServer.so
for f in "$vexob" "$client" "$lib"; do [ -e "$f" ] || { echo "no $f: build first" >&2; exit 1; }; done
work=$(mktemp -d "${TMPDIR:-/tmp}/vexo-server-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

wall() {  # seconds of one command, output to log
    start=$(date +%s.%N)
    "$@" > "$work/log.txt" 2>&1
    echo "$(date +%s.%N) - $start" | bc
}

printf '%8s %10s %12s %12s %12s %12s\n' objects vexob_s external_s ratio built_build_s built_gen_s
for n in 1000 10000; do
    dir=$work/n$n
    python3 "$here/gen_model.py" "$n" "$dir"
    mkdir -p "$dir/a" "$dir/b" "$dir/c"
    tv=$(wall "$vexob" "$dir/bench.dsm" "$dir/bench.tem" "$dir/a/" /nb /showfiles true /showsummary false /makebak false)
    te=$(wall "$client" "$lib" external "$dir/bench.dsm" "$dir/bench.tem" "$dir/b")
    set -- $("$client" "$lib" built "$n" "$dir/bench.tem" "$dir/c" | head -1)
    tb=$2; tg=$4
    diff -r "$dir/a" "$dir/b" > /dev/null || echo "external output differs from vexob at $n" >&2
    ratio=$(echo "scale=2; $te / $tv" | bc)
    printf '%8s %10s %12s %12s %12s %12s\n' "$n" "$tv" "$te" "$ratio" "$tb" "$tg"
done
