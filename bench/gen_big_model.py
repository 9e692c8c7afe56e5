#!/usr/bin/env python3
"""Write a large DSM model for timing the model road.

usage: gen_big_model.py N OUTDIR [--per-file K]

OUTDIR/model.dsm holds the first K objects and imports the other files;
the rest go, K objects a file, into sub-folders (pkgI/part.dsm and, for
every third package, pkgI/inner/part.dsm) so that with UseNamespaces the
objects land in namespaces pkgI and pkgI.inner.  Each object has 10
attributes (foreign kinds, refs to an earlier object and to the hub
Obj0, an attribute reference), 5 functions with parameters and return types, a parent, a
few characteristics, two states and an event list.
"""
import os
import sys


def qualified(i, ns_of):
    ns = ns_of[i]
    return f"{ns}.Obj{i}" if ns else f"Obj{i}"


def object_text(i, ns_of):
    me = f"Obj{i}"
    out = []
    parents = ""
    if i > 0:
        parents = f" parent {qualified(i - 1, ns_of)}"
        if i % 7 == 0 and i > 3:
            parents += f" [virtual], {qualified(i // 2, ns_of)}"
    out.append(f"object {me}{parents}")
    ref = qualified(i // 3, ns_of) if i > 0 else me
    # Obj0 is a hub that every object uses twice (a6 and the return of f1).
    hub = "ref Obj0" if i > 0 else "string"
    kinds = ["int", "string", "double", "bool", "Money", "int", hub,
             f"ref {ref}", f"list {ref}", f"{ref}.a0" if i > 0 else "int"]
    for a, kind in enumerate(kinds):
        extra = ""
        if a == 1:
            extra = ' = "none"'
        if a % 4 == 0:
            extra += f' [persist, column = "c{a}_{i}"]'
        out.append(f"  a{a} : {kind}{extra};")
    for f in range(5):
        params = ", ".join(
            f"p{p} : {'int' if p % 2 == 0 else 'string'}"
            + (' = "0"' if p == 2 else "")
            for p in range(f % 4 + 1))
        rtype = " : int" if f % 2 == 0 else (f" : ref {ref}" if f == 3 else " : Obj0")
        chars = " [const]" if f == 1 else ""
        body = " {{\n    return 0;\n  }};" if f == 4 else ";"
        out.append(f"  f{f}({params}){rtype}{chars}{body}")
    out.append("  events : ev_start, ev_stop;")
    out.append("  state Idle ev_start => Running; action : on_idle; end;")
    out.append("  state Running ev_stop => Idle [guard = \"ok\"]; end;")
    out.append(f'end [table = "t{i}", doc = "object {i}"];')
    return "\n".join(out) + "\n"


def main():
    args = sys.argv[1:]
    per_file = 1000
    if "--per-file" in args:
        k = args.index("--per-file")
        per_file = int(args[k + 1])
        del args[k:k + 2]
    if len(args) != 2:
        sys.exit(__doc__)
    n, outdir = int(args[0]), args[1]
    os.makedirs(outdir, exist_ok=True)

    # Object i goes into chunk i // per_file; chunk 0 is the main file.
    chunks = (n + per_file - 1) // per_file
    rel_of = {0: ""}
    ns_by_chunk = {0: ""}
    for c in range(1, chunks):
        pkg = f"pkg{c}"
        if c % 3 == 0:
            rel_of[c] = f"{pkg}/inner/part.dsm"
            ns_by_chunk[c] = f"{pkg}.inner"
        else:
            rel_of[c] = f"{pkg}/part.dsm"
            ns_by_chunk[c] = pkg
    ns_of = [ns_by_chunk[i // per_file] for i in range(n)]

    for c in range(chunks):
        parts = []
        if c == 0:
            parts.append('pragma options (fast, "small");\n')
            parts.append("foreign Money [use_ref];\n")
            parts.append('Int64 = "long long";\n')
            for k in range(1, chunks):
                parts.append(f'import "{rel_of[k]}";\n')
        for i in range(c * per_file, min(n, (c + 1) * per_file)):
            parts.append(object_text(i, ns_of))
        if c == 0:
            parts.append("main_fn(argc : int, argv : string) : int;\n")
            for k in range(min(n, 50)):
                parts.append(f"inst{k} : {qualified(k, ns_of)} (a = \"1\");\n")
        path = os.path.join(outdir, rel_of[c] or "model.dsm")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", newline="\n") as fh:
            fh.write("".join(parts))


if __name__ == "__main__":
    main()
