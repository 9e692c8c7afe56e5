#!/usr/bin/env python3
"""Fails when the automation guide, docs/automation.md, does not name a text or
a failure code with which the server refuses a call.

The refusals are read from the sources: every top-level function of
automation/*.cc and platform/com/{dispatch,object}.cc that calls SetMemberError
or RefuseArgument, and the functions Describe and Takes of dispatch.cc, which
word what a caller gave and what a member takes. Every string literal of those
functions must stand in the guide (blanks and line breaks count as one blank),
and so must every failure code they name (DISP_E_..., E_...)."""
import os
import re
import sys

SOURCES = ["platform/com/dispatch.cc", "platform/com/object.cc"]
WORDING = re.compile(r"^std::string (Describe|Takes)\(")
REFUSES = re.compile(r"\b(SetMemberError|RefuseArgument)\(")
CODE = re.compile(r"\b(?:DISP_E|CO_E|CLASS_E|TYPE_E|E)_[A-Z]+(?:_[A-Z]+)*\b")
# Comments, character literals and plain strings, in the order a scanner meets them.
TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|\'(?:\\.|[^\'\\\n])*\'|"((?:\\.|[^"\\\n])*)"', re.S)


def functions(text):
    """The top-level blocks of a source in the house style: from a line that
    starts in the first column to the brace that closes the one it opens."""
    block, depth = None, 0
    for line in text.split("\n"):
        if block is None:
            if not re.match(r"[A-Za-z]", line) or line.startswith(("namespace", "using")):
                continue
            block, depth = [], 0
        block.append(line)
        code = TOKEN.sub(" ", line)
        depth += code.count("{") - code.count("}")
        if depth == 0 and (code.rstrip().endswith(("}", "};", ";"))):
            yield "\n".join(block)
            block = None


def squeeze(text):
    return " ".join(text.split())


def main():
    root = sys.argv[1]
    paths = SOURCES + sorted(
        os.path.join("automation", f)
        for f in os.listdir(os.path.join(root, "automation"))
        if f.endswith(".cc"))
    texts, codes = {}, {}
    wording = 0
    for rel in paths:
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            source = f.read()
        for block in functions(source):
            is_wording = WORDING.match(block) is not None
            if not is_wording and not REFUSES.search(block):
                continue
            wording += is_wording
            for m in TOKEN.finditer(block):
                if m.group(1) is not None and squeeze(m.group(1)):
                    texts.setdefault(squeeze(m.group(1)), rel)
            for code in CODE.findall(TOKEN.sub(" ", block)):
                codes.setdefault(code, rel)
    if wording != 2 or not texts or not codes:
        sys.exit("no refusals found: Describe and Takes of platform/com/dispatch.cc are gone")
    with open(os.path.join(root, "docs", "automation.md"), encoding="utf-8") as f:
        guide = squeeze(f.read())
    missing = 0
    for text, rel in sorted(texts.items()):
        if text not in guide:
            print(f'{rel}: the refusal text "{text}" is not in docs/automation.md')
            missing += 1
    for code, rel in sorted(codes.items()):
        if not re.search(r"\b" + code + r"\b", guide):
            print(f"{rel}: the refusal code {code} is not in docs/automation.md")
            missing += 1
    print(f"{len(texts)} texts and {len(codes)} codes of refusals, {missing} not in the guide")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
