#!/usr/bin/env python3
"""Fails when a source outside foundation/engine_vars.* spells the name of a
variable of the store as a string literal: hosts and engine reach those
variables through the typed accessors of foundation/engine_vars.h.

The names are read from the table in foundation/engine_vars.cc. A literal that
only happens to equal a name (a property of the automation server, a template
variable of the model) is listed with its reason in
tests/engine_var_names_allowed.txt. Tests and the guide are not scanned."""
import os
import re
import sys

import allowed_list

SKIPPED = {"tests", "docs", "build", ".git"}
SUFFIXES = (".cc", ".h", ".cpp", ".hpp")
NAME_ROW = re.compile(r'\{\s*Var::k\w+\s*,\s*"([^"\\]+)"\s*\}')
PREFIX = re.compile(r'kSetvarPrefix\[\]\s*=\s*"([^"\\]+)"')
# Comments, character literals, raw strings and plain strings, in the order a
# scanner meets them; only the plain and raw strings are literals of interest.
TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|\'(?:\\.|[^\'\\\n])*\'|'
                   r'R"([^(\s]*)\((.*?)\)\1"|"((?:\\.|[^"\\\n])*)"', re.S)


def read_names(root):
    with open(os.path.join(root, "foundation", "engine_vars.cc"), encoding="utf-8") as f:
        text = f.read()
    names = set(NAME_ROW.findall(text)) | set(PREFIX.findall(text))
    if len(names) < 2:
        sys.exit("foundation/engine_vars.cc: no table of variable names found")
    return names


def literals(text):
    for m in TOKEN.finditer(text):
        value = m.group(3) if m.group(3) is not None else m.group(2)
        if value is not None:
            yield text.count("\n", 0, m.start()) + 1, value


def main():
    root = sys.argv[1]
    names = read_names(root)
    listed = "tests/engine_var_names_allowed.txt"
    allowed = allowed_list.read(root, listed)
    found = []
    for directory, subfolders, files in os.walk(root):
        if directory == root:
            subfolders[:] = [d for d in subfolders if d not in SKIPPED]
        subfolders.sort()
        for name in sorted(files):
            if not name.endswith(SUFFIXES) or name.startswith("engine_vars."):
                continue
            path = os.path.join(directory, name)
            rel = os.path.relpath(path, root)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            found += [(rel, value, number) for number, value in literals(text) if value in names]
    new, stale = allowed_list.report(
        listed, allowed, found,
        lambda f: f'{f[0]}:{f[2]}: the variable "{f[1]}" is spelled here; use its accessor in '
        "foundation/engine_vars.h")
    print(f"{len(names)} names, {len(found) - new} allowed, {new} spelled, {stale} stale")
    return 1 if new or stale else 0


if __name__ == "__main__":
    sys.exit(main())
