#!/bin/sh
# Benchmark: vexob over generated models (default sizes 1000 and 10000 objects).
# Usage: bench/run.sh BUILD_DIR [N...]
#
# For each N: a first generation into an empty folder, the time `cp -r` takes to copy the
# produced tree (the copy floor), and a regeneration over the existing files with backups
# (one preserved section per file). Prints the figures, then the ratios against the
# targets; exits 1 when an enforced target is missed (the tighter goals are
# printed only).
set -eu
build=${1:-build}
[ $# -gt 0 ] && shift
sizes=${*:-1000 10000}
here=$(cd "$(dirname "$0")" && pwd)
vexob=$(cd "$build" && pwd)/bin/vexob
[ -x "$vexob" ] || { echo "no $vexob: build first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench needs /usr/bin/time" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/vexo-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# Runs vexob in $dir with the given /makebak value; sets secs and kb.
gen() {
    ( cd "$dir" && /usr/bin/time -f "%e %M" -o time.txt "$vexob" bench.dsm bench.tem out/ \
        /showfiles false /showsummary true /makebak "$1" > log.txt 2>&1 ) ||
        { echo "vexob failed for N=$n, see $dir/log.txt" >&2; cat "$dir/log.txt" >&2; exit 1; }
    read -r secs kb < "$dir/time.txt"
}

# One size: prints "N files lines first_s copy_s regen_s first_kib regen_kib".
run_one() {
    n=$1
    dir="$work/n$n"
    python3 "$here/gen_model.py" "$n" "$dir"
    mkdir -p "$dir/out"
    gen false
    first=$secs first_kb=$kb
    files=$(sed -n 's/.*Files: *//p' "$dir/log.txt")
    lines=$(sed -n 's/.*Lines: *//p' "$dir/log.txt")
    /usr/bin/time -f "%e" -o "$dir/copy.txt" cp -r "$dir/out" "$dir/copy"
    read -r copy < "$dir/copy.txt"
    gen true
    regen=$secs regen_kb=$kb
    # The regeneration must write the same files and back every one of them up.
    baks=$(find "$dir/out" -name '*.bk?' | wc -l)
    [ "$baks" -eq "$files" ] || { echo "N=$n: $baks backups for $files files" >&2; exit 1; }
    find "$dir/out" -name '*.bk?' -delete
    diff -r "$dir/copy" "$dir/out" >/dev/null || { echo "N=$n: regeneration changed the output" >&2; exit 1; }
    rm -rf "$dir"
    echo "$n $files $lines $first $copy $regen $first_kb $regen_kb"
}

results=""
for n in $sizes; do
    results="$results$(run_one "$n")
"
done

printf '%8s %7s %9s %9s %8s %9s %10s %10s\n' objects files lines "first s" "copy s" "regen s" \
    "first KiB" "regen KiB"
printf '%s' "$results" | while read -r n files lines first copy regen fk rk; do
    printf '%8s %7s %9s %9s %8s %9s %10s %10s\n' "$n" "$files" "$lines" "$first" "$copy" "$regen" "$fk" "$rk"
done

status=0
printf '%s' "$results" | awk '
function max(a, b) { return a > b ? a : b }
# A missed target fails the bench only when it is enforced; the tighter targets
# of the second speed step are printed as goals.
function check(label, value, limit, enforced) {
    printf "%-44s %7.2f  (target <= %s) %s%s\n", label, value, limit,
        value <= limit ? "met" : "MISSED", enforced ? "" : " (goal)"
    if (enforced && value > limit) missed = 1
}
{ n = $1; first[n] = $4; copy[n] = $5; regen[n] = $6; kib[n] = max($7, $8) }
END {
    if (10000 in first) {
        f = first[10000] / max(copy[10000], 0.01)
        r = regen[10000] / max(first[10000], 0.01)
        k = kib[10000] / 10000
        check("N=10000 first generation / copy floor", f, 1.5, 1)
        check("N=10000 regeneration / first generation", r, 1.5, 1)
        check("N=10000 peak KiB per object", k, 8, 1)
        check("N=10000 first generation / copy floor", f, 1.1, 0)
        check("N=10000 regeneration / first generation", r, 1.25, 0)
        check("N=10000 peak KiB per object", k, 5, 0)
    }
    if ((10000 in first) && (100000 in first)) {
        check("N=100000 / N=10000 first generation time", first[100000] / max(first[10000], 0.01), 11, 1)
        check("N=100000 / N=10000 regeneration time", regen[100000] / max(regen[10000], 0.01), 11, 1)
        check("N=100000 / N=10000 peak memory", kib[100000] / kib[10000], 11, 1)
    }
    exit missed
}' || status=1

# XmiConvert's peak memory on a generated 100 MB XMI 1.2 file.
sh "$here/xmi_memory.sh" "$build"
exit $status
