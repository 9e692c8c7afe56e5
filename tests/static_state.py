#!/usr/bin/env python3
"""Lists the changeable function-local statics and namespace-scope variables of
the sources and fails on one that tests/static_state_allowed.txt does not name.

Engine state belongs to the engine object; a new process-wide variable needs a
reason in the allowed list. The scan is by lines and follows the house style
(no indented namespace bodies, one declaration a line)."""
import os
import re
import sys

import allowed_list

FOLDERS = ["platform", "foundation", "importers", "model", "template", "project",
           "batch", "converters", "automation", "workbench"]
NOT_A_DECLARATION = re.compile(
    r"^\s*(static_assert|return|using|typedef|friend|class|struct|enum|namespace|template|"
    r"case|goto|delete|throw|if|for|while|else|do|switch|public|private|protected|#)\b")
CONSTANT = re.compile(r"\bconstexpr\b|^\s*(?:static\s+|inline\s+|thread_local\s+)*const\b|"
                      r"\*\s*const\s+\w+\s*[=;{]")
LOCAL_STATIC = re.compile(r"^\s+(?:static|thread_local)\s+(.*?)\b([A-Za-z_]\w*)\s*(?:=|;|\{|\[)")
NAMESPACE_VARIABLE = re.compile(
    r"^(?:static\s+|thread_local\s+|inline\s+|constinit\s+)*(?!extern\b)"
    r"([A-Za-z_][\w:<>, *&]*?[\w>*&])\s+\**&?([A-Za-z_]\w*)\s*(?:=[^=].*|\{.*\}|\[.*\].*)?;\s*$")
OPENS_NAMESPACE = re.compile(r'^\s*(?:inline\s+)?(?:namespace\b|extern\s+"C")')


def scan_file(path, rel):
    found = []
    depth = 0  # braces of blocks, classes and functions; namespaces do not count
    stack = []
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            code = line.split("//")[0].rstrip()
            if code and not NOT_A_DECLARATION.match(code) and not CONSTANT.search(code):
                if depth == 0:
                    m = NAMESPACE_VARIABLE.match(code)
                    if m and "(" not in m.group(1):
                        found.append((rel, m.group(2), number))
                else:
                    m = LOCAL_STATIC.match(code)
                    if m and "(" not in m.group(1):
                        found.append((rel, m.group(2), number))
            opens_namespace = OPENS_NAMESPACE.match(code) is not None
            for ch in code:
                if ch == "{":
                    is_namespace = opens_namespace and depth == 0
                    stack.append(is_namespace)
                    if not is_namespace:
                        depth += 1
                elif ch == "}" and stack:
                    if not stack.pop():
                        depth -= 1
    return found


def main():
    root = sys.argv[1]
    listed = "tests/static_state_allowed.txt"
    allowed = allowed_list.read(root, listed)
    found = []
    for folder in FOLDERS:
        for directory, subfolders, files in os.walk(os.path.join(root, folder)):
            subfolders.sort()
            for name in sorted(files):
                if name.endswith((".cc", ".h")):
                    path = os.path.join(directory, name)
                    found += scan_file(path, os.path.relpath(path, root))
    new, stale = allowed_list.report(
        listed, allowed, found,
        lambda f: f"{f[0]}:{f[2]}: changeable process-wide variable '{f[1]}' is not in "
        "tests/static_state_allowed.txt")
    print(f"{len(found) - new} allowed, {new} new, {stale} stale")
    return 1 if new or stale else 0


if __name__ == "__main__":
    sys.exit(main())
