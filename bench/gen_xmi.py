#!/usr/bin/env python3
"""Write a large XMI 1.2 model for measuring XmiConvert's memory.

usage: gen_xmi.py N OUTFILE [--attrs K]

N classes in packages of 100, each with K attributes (default 20) typed
by a data type or by an earlier class, 6 operations with parameters, tagged
values, a generalization to the previous class and an association to it.
About 10 KB per class: N=10000 gives a file of about 100 MB.
"""
import sys


def main():
    args = sys.argv[1:]
    attrs = 20
    if "--attrs" in args:
        i = args.index("--attrs")
        attrs = int(args[i + 1])
        del args[i:i + 2]
    if len(args) != 2:
        sys.exit(__doc__)
    n, path = int(args[0]), args[1]
    with open(path, "w", encoding="utf-8") as f:
        w = f.write
        w("<?xml version = '1.0' encoding = 'UTF-8' ?>\n")
        w("<XMI xmi.version = '1.2' xmlns:UML = 'org.omg.xmi.namespace.UML'>\n")
        w("  <XMI.header><XMI.documentation><XMI.exporter>bench</XMI.exporter>"
          "</XMI.documentation></XMI.header>\n  <XMI.content>\n")
        w("    <UML:Model xmi.id = 'model' name = 'bench'>\n      <UML:Namespace.ownedElement>\n")
        w("        <UML:DataType xmi.id = 'dt_int' name = 'int'/>\n")
        w("        <UML:DataType xmi.id = 'dt_str' name = 'String'/>\n")
        for c in range(n):
            if c % 100 == 0:
                if c:
                    w("          </UML:Namespace.ownedElement>\n        </UML:Package>\n")
                w(f"        <UML:Package xmi.id = 'pkg{c // 100}' name = 'pkg{c // 100}'>\n"
                  "          <UML:Namespace.ownedElement>\n")
            w(f"            <UML:Class xmi.id = 'c{c}' name = 'Class{c}' visibility = 'public'"
              " isAbstract = 'false'>\n")
            w("              <UML:ModelElement.taggedValue>\n")
            w(f"                <UML:TaggedValue tag = 'documentation' value = 'Class number {c}'/>\n")
            w(f"                <UML:TaggedValue tag = 'ea_guid' value = '{{0000-{c:08d}}}'/>\n")
            w("              </UML:ModelElement.taggedValue>\n")
            w("              <UML:Classifier.feature>\n")
            for a in range(attrs):
                ref = f"c{c - 1}" if c and a % 5 == 4 else ("dt_int" if a % 2 else "dt_str")
                tag = "UML:Class" if ref.startswith("c") else "UML:DataType"
                w(f"                <UML:Attribute xmi.id = 'c{c}a{a}' name = 'attr{a}'"
                  " visibility = 'private' changeability = 'changeable'>\n"
                  "                  <UML:StructuralFeature.type>\n"
                  f"                    <{tag} xmi.idref = '{ref}'/>\n"
                  "                  </UML:StructuralFeature.type>\n"
                  "                </UML:Attribute>\n")
            for o in range(6):
                w(f"                <UML:Operation xmi.id = 'c{c}o{o}' name = 'op{o}' visibility = 'public'>\n"
                  "                  <UML:BehavioralFeature.parameter>\n"
                  f"                    <UML:Parameter xmi.id = 'c{c}o{o}r' name = 'return' kind = 'return'>"
                  "<UML:Parameter.type><UML:DataType xmi.idref = 'dt_int'/></UML:Parameter.type>"
                  "</UML:Parameter>\n"
                  f"                    <UML:Parameter xmi.id = 'c{c}o{o}p' name = 'arg' kind = 'in'>"
                  "<UML:Parameter.type><UML:DataType xmi.idref = 'dt_str'/></UML:Parameter.type>"
                  "</UML:Parameter>\n"
                  "                  </UML:BehavioralFeature.parameter>\n"
                  "                </UML:Operation>\n")
            w("              </UML:Classifier.feature>\n            </UML:Class>\n")
            if c:
                w(f"            <UML:Generalization xmi.id = 'g{c}' child = 'c{c}' parent = 'c{c - 1}'/>\n")
                w(f"            <UML:Association xmi.id = 'as{c}' name = ''>\n"
                  "              <UML:Association.connection>\n"
                  f"                <UML:AssociationEnd xmi.id = 'as{c}e1' multiplicity = '1' type = 'c{c}'/>\n"
                  f"                <UML:AssociationEnd xmi.id = 'as{c}e2' multiplicity = '0..*' type = 'c{c - 1}'/>\n"
                  "              </UML:Association.connection>\n"
                  "            </UML:Association>\n")
        w("          </UML:Namespace.ownedElement>\n        </UML:Package>\n")
        w("      </UML:Namespace.ownedElement>\n    </UML:Model>\n  </XMI.content>\n</XMI>\n")


if __name__ == "__main__":
    main()
