#!/bin/sh
# Generates the example model into a folder (out/ by default). The folder is
# kept between runs: edits between UID markers survive the next generation.
# Usage: examples/demo.sh <directory of vexob> [output folder]
set -e
bin=$1
out=${2:-out}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
"$bin/vexob" "$here/shop.dsm" "$here/shop.tem" "$out/" /rstrip /showfiles false
echo "Generated into $out/:"
ls "$out"
