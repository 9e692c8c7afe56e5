#!/bin/sh
# Runs every fuzz target for the given seconds, several at once, then merges
# the inputs that found new coverage into the corpus archives kept in the tree.
# Usage: run.sh BUILD_DIR SECONDS [TARGET...]
set -eu
build=$(cd "$1" && pwd); seconds=$2; shift 2
src=$(cd "$(dirname "$0")" && pwd)
targets=${*:-"dsm template_load template_exec spj settings expr xmi xml xdsm sections"}
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p "$build/fuzz-work" "$build/fuzz-artifacts"
corpus=$build/fuzz-corpus
for t in $targets; do
  sh "$src/corpus.sh" unpack "$src/corpus/$t.tar.xz" "$corpus/$t"
done

dict_arg() {
  case $1 in template_*) d=template ;; sections) d=template ;; *) d=$1 ;; esac
  [ -f "$src/dict/$d.dict" ] && echo "-dict=$src/dict/$d.dict"
}

run_one() {
  t=$1
  mkdir -p "$build/fuzz-work/$t"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 $(dict_arg "$t") \
    -artifact_prefix="$build/fuzz-artifacts/$t-" \
    "$build/fuzz-work/$t" "$corpus/$t" >"$build/fuzz-work/$t.log" 2>&1
  status=$?
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-work/$t.log" | grep -o '[0-9]*$' | tail -n 1)
  [ -n "$execs" ] || execs=$(grep -o '^#[0-9]*' "$build/fuzz-work/$t.log" | tail -n 1 | tr -d '#')
  echo "$t: exit $status, $execs executions"
  [ "$status" = 0 ] || tail -n 30 "$build/fuzz-work/$t.log"
  return "$status"
}

failed=0
running=0
for t in $targets; do
  run_one "$t" || failed=1 &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait; running=0; fi
done
wait

for t in $targets; do
  rm -rf "$build/fuzz-merged/$t"; mkdir -p "$build/fuzz-merged/$t"
  "$build/fuzz/fuzz_$t" -merge=1 "$build/fuzz-merged/$t" "$build/fuzz-work/$t" "$corpus/$t" \
    >/dev/null 2>&1 || true
  sh "$src/corpus.sh" pack "$t" "$build/fuzz-merged/$t"
done
echo "Corpus in $src/corpus/*.tar.xz; crashes, if any, in $build/fuzz-artifacts."
exit "$failed"
