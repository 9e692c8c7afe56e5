#!/usr/bin/env python3
"""Writes the render-bound benchmark into a folder: a model of N objects and
two templates.

Each object has 10 attributes of the kinds int, string, bool, double, long in
turn and 5 functions of 3 parameters. render.tem writes one file with many
short lines per object: a three-way condition per attribute, a second loop
over the attributes, the functions with their parameters joined by a
separator and the attribute names joined by a separator. empty.tem opens one
file and writes nothing, so its run is the model's load and the start-up.
render.json holds the same objects for the other template engines the bench
compares against (bench/peers)."""
import json
import os
import sys

KINDS = ["int", "string", "bool", "double", "long"]
PARAM_LIST = [("p0", "int"), ("p1", "string"), ("p2", "double")]
PARAMS = ", ".join(f"{name} : {kind}" for name, kind in PARAM_LIST)

TEMPLATE = """\
# Render-bound benchmark: one file, many short lines per object.
.file render.txt
.each_object
:struct <obj.name> {
.each_attribute
.if <attr.kind=int>
:  int <attr.name> = 0;
.elsif <attr.kind=string>
:  std::string <attr.name>;
.else
:  <attr.kind> <attr.name>{};
.end
.end
.each_attribute
:  // <attr.name>: <attr.kind>
.end
.each_function
:  void <ftn.name>(\\
.each_parameter
.separator
:, \\
.end
:<param.kind> <param.name>\\
.end
:);
.end
:  // fields: \\
.each_attribute
.separator
:, \\
.end
:<attr.name>\\
.end
:
:};
.end
"""

EMPTY_TEMPLATE = ".file empty.txt\n"


def model_text(n):
    out = []
    for i in range(n):
        out.append(f"object Obj{i}\n")
        for a in range(10):
            out.append(f"  a{a} : {KINDS[a % len(KINDS)]};\n")
        for f in range(5):
            out.append(f"  f{f}({PARAMS});\n")
        out.append("end;\n")
    return "".join(out)


def model_json(n):
    params = [{"name": name, "kind": kind} for name, kind in PARAM_LIST]
    objects = [{"name": f"Obj{i}",
                "attrs": [{"name": f"a{a}", "kind": KINDS[a % len(KINDS)]} for a in range(10)],
                "ftns": [{"name": f"f{f}", "params": params} for f in range(5)]}
               for i in range(n)]
    return json.dumps({"objects": objects}, separators=(",", ":"))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen_render_model.py N OUTDIR")
    n, folder = int(sys.argv[1]), sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    for name, text in (("render.dsm", model_text(n)), ("render.tem", TEMPLATE),
                       ("empty.tem", EMPTY_TEMPLATE), ("render.json", model_json(n))):
        with open(os.path.join(folder, name), "w", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
