#!/bin/sh
# The render-bound job: one file of about 12 MB from a model of N objects
# (gen_render_model.py), written by vexob and, in the same interleaved rounds,
# by other template engines on the same data and by a generator written by hand
# for this job (bench/peers): Jinja2 and Mako (Debian's python3-jinja2 and
# python3-mako), Handlebars (npm, run with the machine's node) and ctemplate
# (Debian's libctemplate-dev, through a small C++ driver). The peers read the
# same objects as JSON (written with the model, before the rounds) and parse
# it inside their timed run, as vexob parses its model; the floor reads the
# model file itself. Each round runs every program once, in turn, so a machine
# that slows down slows them all; the figures are the medians of the rounds
# and the targets are ratios of those medians, never absolute seconds. Every
# output must be vexob's, byte for byte. vexob also runs a template that opens
# one empty file: that run stands for the model's load and the start-up.
# A peer that is missing is installed where the bench may (root or sudo;
# handlebars with npm into BUILD_DIR/bench-peers), else skipped with a line
# that says so. The targets are printed, not enforced.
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
peers=$(cd "$build" && pwd)/bench-peers
mkdir -p "$peers"
work=$(mktemp -d "${TMPDIR:-/tmp}/vexo-render-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
python3 "$here/gen_render_model.py" "$n" "$work"

# Debian packages, installed only as root or with sudo; apt's index is
# refreshed once.
if [ "$(id -u)" = 0 ]; then sudo=""; elif command -v sudo >/dev/null 2>&1; then sudo=sudo; else sudo=none; fi
updated=""
apt_install() {
    [ "$sudo" != none ] && command -v apt-get >/dev/null 2>&1 || return 1
    if [ -z "$updated" ]; then
        $sudo apt-get update -qq >/dev/null 2>&1 || true
        updated=1
    fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$@" >/dev/null 2>&1
}

# The programs of a round, in order, each with the command it runs in $work.
names="vexob empty"
cmd_vexob="\"$vexob\" render.dsm render.tem out/ /showfiles false /showsummary false /makebak false"
cmd_empty="\"$vexob\" render.dsm empty.tem out/ /showfiles false /showsummary false /makebak false"
skip() { echo "skipped $1: $2"; }

py=python3
[ -x /usr/bin/python3 ] && py=/usr/bin/python3
for engine in jinja2 mako; do
    "$py" -c "import $engine" 2>/dev/null || apt_install "python3-$engine" || true
    if "$py" -c "import $engine" 2>/dev/null; then
        names="$names $engine"
        eval "cmd_$engine=\"\\\"\$py\\\" \\\"\$here/peers/render_$engine.py\\\" render.json out/render.txt\""
    else
        skip "$engine" "python3-$engine cannot be installed"
    fi
done

command -v node >/dev/null 2>&1 || apt_install nodejs npm || true
if ! command -v node >/dev/null 2>&1; then
    skip handlebars "node cannot be installed"
else
    if [ ! -f "$peers/npm/node_modules/handlebars/package.json" ]; then
        command -v npm >/dev/null 2>&1 || apt_install npm || true
        command -v npm >/dev/null 2>&1 &&
            npm install --prefix "$peers/npm" --no-audit --no-fund --silent handlebars@4 >/dev/null 2>&1 || true
    fi
    if [ -f "$peers/npm/node_modules/handlebars/package.json" ]; then
        names="$names handlebars"
        cmd_handlebars="node \"$here/peers/render_handlebars.js\" \"$peers/npm/node_modules\" render.json out/render.txt"
    else
        skip handlebars "npm cannot install the handlebars package"
    fi
fi

pkg-config --exists libctemplate_nothreads 2>/dev/null || apt_install libctemplate-dev || true
if ! pkg-config --exists libctemplate_nothreads 2>/dev/null; then
    skip ctemplate "libctemplate-dev cannot be installed"
elif ! g++ -O2 -std=c++17 -o "$peers/render_ctemplate" "$here/peers/render_ctemplate.cc" \
        $(pkg-config --cflags --libs libctemplate_nothreads) 2>"$work/cc.txt"; then
    skip ctemplate "its driver does not compile: $(head -1 "$work/cc.txt")"
else
    names="$names ctemplate"
    cmd_ctemplate="\"$peers/render_ctemplate\" \"$here/peers/render.tpl\" render.json out/render.txt"
fi

if g++ -O2 -std=c++17 -o "$peers/render_floor" "$here/peers/render_floor.cc" 2>"$work/cc.txt"; then
    names="$names floor"
    cmd_floor="\"$peers/render_floor\" render.dsm out/render.txt"
else
    skip floor "the hand-written generator does not compile: $(head -1 "$work/cc.txt")"
fi

# Runs program $1 into a fresh out/ folder and appends "name wall user sys kib"
# to $work/times.txt; wall is taken around the process in nanoseconds.
run() {
    eval "cmd=\$cmd_$1"
    rm -rf "$work/out" && mkdir "$work/out"
    start=$(date +%s%N)
    ( cd "$work" && eval "/usr/bin/time -f '%U %S %M' -o time.txt $cmd" >log.txt 2>&1 ) ||
        { echo "$1 failed, see the log:" >&2; cat "$work/log.txt" >&2; exit 1; }
    end=$(date +%s%N)
    [ ! -s "$work/log.txt" ] || { echo "$1 reported:" >&2; cat "$work/log.txt" >&2; exit 1; }
    read -r user sys kib <"$work/time.txt"
    echo "$1 $(((end - start) / 1000)) $user $sys $kib" >>"$work/times.txt"
}

i=0
while [ "$i" -lt "$rounds" ]; do
    i=$((i + 1))
    for name in $names; do
        run "$name"
        if [ "$name" = empty ]; then
            [ -f "$work/out/empty.txt" ] && [ ! -s "$work/out/empty.txt" ] ||
                { echo "the empty template did not write one empty file" >&2; exit 1; }
        elif [ ! -f "$work/expected.txt" ]; then
            mv "$work/out/render.txt" "$work/expected.txt"
        else
            cmp -s "$work/expected.txt" "$work/out/render.txt" ||
                { echo "$name in round $i wrote other output than vexob in round 1" >&2; exit 1; }
        fi
    done
done

printf 'render-bound job: %s objects, model %s bytes, output %s bytes, median of %s interleaved rounds\n' \
    "$n" "$(wc -c <"$work/render.dsm")" "$(wc -c <"$work/expected.txt")" "$rounds"
# The targets: vexob at least 4.5 times as fast as every peer end to end, at a
# lower peak than every peer, and at most 4 times the hand-written floor.
sort -k1,1 -k2,2n "$work/times.txt" | awk -v names="$names" '
function median(list, count,    k, m, t, sorted) {
    split(list, sorted, " ")
    for (k = 2; k <= count; k++)
        for (m = k; m > 1 && sorted[m - 1] + 0 > sorted[m] + 0; m--) {
            t = sorted[m]; sorted[m] = sorted[m - 1]; sorted[m - 1] = t
        }
    return count % 2 ? sorted[(count + 1) / 2] : (sorted[count / 2] + sorted[count / 2 + 1]) / 2
}
{
    c[$1]++; w[$1] = w[$1] " " $2 / 1e6; u[$1] = u[$1] " " $3; s[$1] = s[$1] " " $4
    t[$1] = t[$1] " " $3 + $4; k[$1] = k[$1] " " $5
}
END {
    label["vexob"] = "vexob"; label["empty"] = "vexob, empty template (load + start-up)"
    label["jinja2"] = "Jinja2"; label["mako"] = "Mako"; label["handlebars"] = "Handlebars (node)"
    label["ctemplate"] = "ctemplate"; label["floor"] = "hand-written generator (floor)"
    count = split(names, order, " ")
    printf "%-40s %7s %7s %7s %10s %15s\n", "", "wall s", "user s", "sys s", "peak KiB", "wall min-max"
    for (j = 1; j <= count; j++) {
        p = order[j]
        split(w[p], all, " ")
        lo = hi = all[1]
        for (x in all) { if (all[x] + 0 < lo + 0) lo = all[x]; if (all[x] + 0 > hi + 0) hi = all[x] }
        W[p] = median(w[p], c[p]); K[p] = median(k[p], c[p]); T[p] = median(t[p], c[p])
        printf "%-40s %7.3f %7.2f %7.2f %10d %7.3f-%.3f\n", label[p], W[p], median(u[p], c[p]),
            median(s[p], c[p]), K[p], lo, hi
    }
    printf "%-40s %7.3f\n", "vexob render (vexob - empty template)", W["vexob"] - W["empty"]
    for (j = 1; j <= count; j++) {
        p = order[j]
        if (p == "vexob" || p == "empty" || p == "floor") continue
        check(label[p] " / vexob, wall", W[p] / W["vexob"], ">=", 4.5, T[p] / T["vexob"])
        check("vexob / " label[p] ", peak", K["vexob"] / K[p], "<", 1, "")
    }
    if ("floor" in W) check("vexob / floor, wall", W["vexob"] / W["floor"], "<=", 4, T["vexob"] / T["floor"])
    if (missed) print "(where the time goes: docs/performance.md, Rendering)"
}
# cpu: the same ratio of user + sys seconds, which a busy machine disturbs less.
function check(what, value, op, limit, cpu,    ok) {
    ok = op == ">=" ? value >= limit : op == "<" ? value < limit : value <= limit
    printf "%-44s %7.2f  (target %s %s) ", what, value, op, limit
    if (cpu == "") print ok ? "met" : "MISSED"
    else printf "%-6s  cpu %.2f\n", ok ? "met" : "MISSED", cpu
    if (!ok) missed = 1
}'
