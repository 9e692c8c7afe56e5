#!/usr/bin/env python3
"""Writes a benchmark model of N objects and its template into a folder.

Each object has 10 attributes, 5 functions with parameters, a few
characteristics and a small state machine; the template writes a header and
a source file per object with loops, conditions and one preserved section
per file."""
import os
import sys

KINDS = ["int", "double", "string", "bool", "long"]

TEMPLATE = """\
# Benchmark template: a header and a source file per object.
.each_object
.file <obj.name>.h
:// <obj.name>.h - module <obj.module>
:class <obj.name> {
:public:
.each_function
.if <ftn.has_return>
:    <rtype.kind> <ftn.name>();
.else
:    void <ftn.name>();
.end
.each_parameter
:    //   <param.name> : <param.kind>
.end
.end
.each_attribute
.if <attr.has_init>
:    <attr.kind> <attr.name> = <attr.init_val>;
.else
:    <attr.kind> <attr.name>;
.end
.end
:// BEGIN-UID. <obj.name>.members
:<literal.<obj.name>.members|    // members of <obj.name>>
:// END-UID. <obj.name>.members
.if <obj.has_states>
:    enum class State {
.each_state
:        <state.name>,
.end
:    };
.end
:};
.file <obj.name>.cpp
:#include "<obj.name>.h"
.each_function
:
:void <obj.name>::<ftn.name>() {
:    // body of <ftn.name>
:}
.end
:
:// BEGIN-UID. <obj.name>.impl
:<literal.<obj.name>.impl|// more code of <obj.name>>
:// END-UID. <obj.name>.impl
.each_state
.each_transition
:// <state.name> --<tx.event>--> <tx.target_state>
.end
.end
.end
"""


def model_text(n):
    out = []
    for i in range(n):
        out.append(f"object Obj{i}\n")
        for a in range(10):
            init = f' = "{a}"' if a % 3 == 0 else ""
            out.append(f"    attr{a} : {KINDS[a % len(KINDS)]}{init};\n")
        for f in range(5):
            ret = " : int" if f % 2 == 0 else ""
            out.append(f"    func{f} (p{f} : int, q{f} : string){ret};\n")
        out.append("    state Idle\n        start => Running;\n    end;\n")
        out.append("    state Running\n        stop => Idle;\n        fail => Broken;\n    end;\n")
        out.append("    state Broken end;\n")
        out.append(f'end [module="m{i % 17}", owner="team{i % 5}", level="{i % 3}"];\n')
    return "".join(out)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen_model.py N OUTDIR")
    n, folder = int(sys.argv[1]), sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "bench.dsm"), "w", newline="\n") as f:
        f.write(model_text(n))
    with open(os.path.join(folder, "bench.tem"), "w", newline="\n") as f:
        f.write(TEMPLATE)


if __name__ == "__main__":
    main()
