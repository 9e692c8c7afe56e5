#!/bin/sh
# The corpus of each fuzz target is kept as one archive, corpus/TARGET.tar.xz,
# so that the tree shows its source rather than twenty thousand inputs.
#   corpus.sh unpack ARCHIVE DIR   unpacks the inputs into DIR (made anew)
#   corpus.sh pack TARGET [DIR...] folds the inputs of the archive, of
#                                  corpus/TARGET/ when present and of each DIR
#                                  into the archive again; corpus/TARGET/ goes
set -eu
src=$(cd "$(dirname "$0")" && pwd)

# The same inputs always give the same archive bytes.
pack_dir() {
  (cd "$1" && find . -type f | LC_ALL=C sort | sed 's|^\./||' |
    tar --create --no-recursion --owner=0 --group=0 --numeric-owner --mtime=@0 \
        --mode=go-w,u+rw --files-from=- --transform="s|^|$2/|" --xz --file="$3")
}

case ${1:-} in
unpack)
  [ $# = 3 ] || { echo "usage: corpus.sh unpack ARCHIVE DIR" >&2; exit 2; }
  rm -rf "$3"; mkdir -p "$3"
  tar --extract --xz --file="$2" --strip-components=1 --directory="$3"
  ;;
pack)
  [ $# -ge 2 ] || { echo "usage: corpus.sh pack TARGET [DIR...]" >&2; exit 2; }
  t=$2; shift 2
  work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
  [ -f "$src/corpus/$t.tar.xz" ] &&
    tar --extract --xz --file="$src/corpus/$t.tar.xz" --strip-components=1 --directory="$work"
  for d in "$src/corpus/$t" "$@"; do
    [ -d "$d" ] && find "$d" -type f -exec cp -p -t "$work" {} +
  done
  pack_dir "$work" "$t" "$src/corpus/$t.tar.xz.new"
  mv "$src/corpus/$t.tar.xz.new" "$src/corpus/$t.tar.xz"
  rm -rf "$src/corpus/$t"
  echo "$t: $(find "$work" -type f | wc -l) inputs in corpus/$t.tar.xz"
  ;;
*)
  echo "usage: corpus.sh unpack ARCHIVE DIR | pack TARGET [DIR...]" >&2; exit 2
  ;;
esac
