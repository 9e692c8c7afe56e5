#!/bin/sh
# Fails when a C++ source of the tree differs from what clang-format makes of
# it (the repository's .clang-format). Usage: check_format.sh SOURCE_DIR [CLANG_FORMAT]
set -eu
cd "$1"
tool=${2:-clang-format}
files=$(find platform foundation model importers template project batch converters \
  workbench automation bench tests \
  \( -path tests/e2e/cases -o -path tests/fuzz/corpus -o -path tests/converters/data \) -prune -o \
  -type f \( -name '*.cc' -o -name '*.h' \) -print | LC_ALL=C sort)
# shellcheck disable=SC2086
"$tool" --dry-run --Werror $files
