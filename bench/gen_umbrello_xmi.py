#!/usr/bin/env python3
"""Write an XMI 1.2 export laid out as Umbrello 1.5.8 writes one, for timing XmiConvert.

usage: gen_umbrello_xmi.py N OUTFILE

N classes in folders of 25 below the "Logical View", with interfaces, enumerations,
generalizations, realizations, dependencies and associations between them, the
documentation of each element in a "comment" whose line ends are character
references, and a class diagram per folder whose widgets carry the xmi.id of the
element they show, with association widgets, their floating texts and line paths.
Actors and use cases in the "Use Case View", components and artifacts in the
"Component View", nodes in the "Deployment View" and entities in the "Entity
Relationship Model", each with its diagram; then the list view and the code
generation documents, whose texts hold most of the file's references. Ids are
random 12-letter words, as Umbrello's are, but for the association ends, which
Umbrello 1.5.8 writes with the id "-1" each. N=300 gives a file of about 3.5 MB.
"""
import random
import sys

FLAGS = 'isSpecification="false" isLeaf="false" isRoot="false" isAbstract="false"'
FONT = 'font="Sans Serif,10,-1,5,50,0,0,0,0,0"'
LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
TYPES = ["int", "float", "bool", "string", "double", "long", "char", "unsigned int"]


class Ids:
    def __init__(self):
        self.rng = random.Random(84)
        self.used = set()

    def new(self):
        while True:
            i = "".join(self.rng.choice(LETTERS) for _ in range(12))
            if i not in self.used:
                self.used.add(i)
                return i


def doc(what, n):
    return (f"The {what} {n}.&#xa;It keeps &quot;its&quot; state &amp; checks it&#xa;"
            f"(&lt;= {n % 7} times &gt; 0).")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    n, path = int(sys.argv[1]), sys.argv[2]
    ids = Ids()
    rng = random.Random(1)
    out = []
    w = out.append
    w('<?xml version="1.0" encoding="UTF-8"?>\n')
    w('<XMI xmlns:UML="http://schema.omg.org/spec/UML/1.3" verified="false" '
      'timestamp="2009-03-14T10:21:07" xmi.version="1.2" >\n')
    w(' <XMI.header>\n  <XMI.documentation>\n'
      '   <XMI.exporter>umbrello uml modeller http://uml.sf.net</XMI.exporter>\n'
      '   <XMI.exporterVersion>1.5.8</XMI.exporterVersion>\n'
      '   <XMI.exporterEncoding>UnicodeUTF8</XMI.exporterEncoding>\n'
      '  </XMI.documentation>\n'
      '  <XMI.metamodel xmi.name="UML" href="UML.xml" xmi.version="1.3" />\n'
      ' </XMI.header>\n <XMI.content>\n')
    model = "m1"
    w(f'  <UML:Model {FLAGS} xmi.id="{model}" name="UML Model" >\n')
    w('   <UML:Namespace.ownedElement>\n')
    stereo = {s: ids.new() for s in ["folder", "datatype", "enum", "interface", "realize"]}
    stereo["folder"] = "folder"
    for s, i in stereo.items():
        w(f'    <UML:Stereotype visibility="public" {FLAGS} namespace="{model}" '
          f'xmi.id="{i}" name="{s}" />\n')

    def view(name, body):
        w(f'    <UML:Model stereotype="folder" visibility="public" {FLAGS} '
          f'namespace="{model}" xmi.id="{name}" name="{name}" >\n')
        w('     <UML:Namespace.ownedElement>\n')
        body()
        w('     </UML:Namespace.ownedElement>\n')

    def diagram(kind, name, widgets, assocs):
        w(f'       <diagram showopsig="1" linecolor="#ff0000" snapx="10" showattribassocs="1" '
          f'snapy="10" linewidth="0" showattsig="1" isopen="1" showpackage="1" '
          f'showpubliconly="0" showstereotype="1" name="{name}" {FONT} canvasheight="1320" '
          f'canvaswidth="1680" localid="" snapcsgrid="0" showgrid="0" showops="1" '
          f'griddotcolor="#000000" backgroundcolor="#ffffff" usefillcolor="1" '
          f'fillcolor="#ffffc0" zoom="100" xmi.id="{ids.new()}" documentation="" '
          f'showscope="1" snapgrid="0" showatts="1" type="{kind}" >\n')
        w('        <widgets>\n')
        for k, (tag, i) in enumerate(widgets):
            x, y = (k % 8) * 200 + 20, (k // 8) * 180 + 20
            extra = ' text="Keep this in mind:&#xa;it is &quot;read&quot; first."' \
                if tag == "notewidget" else ""
            w(f'         <{tag} usesdiagramfillcolor="0" width="{150 + k % 40}" '
              f'showattsigs="601" x="{x}" fillcolor="#ffffc0" y="{y}" drawascircle="0" '
              f'showopsigs="601" linewidth="none" {FONT} height="{90 + k % 60}" '
              f'linecolor="#ff0000" usesdiagramlinecolor="0" showpubliconly="0" '
              f'showattributes="1" isinstance="0" xmi.id="{i}" showoperations="1" '
              f'showpackage="0" showscope="1" usefillcolor="1" showstereotype="0"{extra} />\n')
        w('        </widgets>\n        <messages/>\n        <associations>\n')
        for a, b, kind in assocs:
            w(f'         <assocwidget totalcounta="2" indexa="1" visibilityB="200" '
              f'totalcountb="2" indexb="1" linewidth="none" widgetbid="{b}" widgetaid="{a}" '
              f'roleBdoc="" documentation="" roleAdoc="" type="{kind}" changeabilityA="900" '
              f'changeabilityB="900" linecolor="none" visibilityA="200" >\n')
            if kind in (510, 501):
                for role, text in ((701, "0..*"), (702, "1")):
                    w(f'          <floatingtext usesdiagramfillcolor="1" width="{len(text) * 8}" '
                      f'x="{rng.randrange(1600)}" fillcolor="none" y="{rng.randrange(1300)}" '
                      f'linewidth="none" posttext="" role="{role}" height="20" linecolor="none" '
                      f'pretext="" usesdiagramlinecolor="1" isinstance="0" xmi.id="{ids.new()}" '
                      f'text="{text}" usefillcolor="1" />\n')
            w('          <linepath>\n'
              f'           <startpoint startx="{rng.randrange(1600)}" '
              f'starty="{rng.randrange(1300)}" />\n')
            if rng.randrange(3) == 0:
                w(f'           <point x="{rng.randrange(1600)}" y="{rng.randrange(1300)}" />\n')
            w(f'           <endpoint endx="{rng.randrange(1600)}" endy="{rng.randrange(1300)}" />\n'
              '          </linepath>\n         </assocwidget>\n')
        w('        </associations>\n       </diagram>\n')

    def extension(diagrams):
        w('     <XMI.extension xmi.extender="umbrello" >\n      <diagrams>\n')
        for d in diagrams:
            diagram(*d)
        w('      </diagrams>\n     </XMI.extension>\n')

    types = {t: ids.new() for t in TYPES}
    classes = []  # (id, name, attribute ids, operation ids)
    diagrams = []

    def logical():
        w('      <UML:Package stereotype="folder" visibility="public" '
          f'{FLAGS} namespace="Logical View" xmi.id="Datatypes" name="Datatypes" >\n')
        w('       <UML:Namespace.ownedElement>\n')
        for t, i in types.items():
            w(f'        <UML:DataType stereotype="{stereo["datatype"]}" visibility="public" '
              f'{FLAGS} namespace="Datatypes" xmi.id="{i}" name="{t}" />\n')
        w('       </UML:Namespace.ownedElement>\n      </UML:Package>\n')
        for p in range((n + 24) // 25):
            pk = ids.new()
            first, last = p * 25, min(n, p * 25 + 25)
            w(f'      <UML:Package visibility="public" {FLAGS} namespace="Logical View" '
              f'xmi.id="{pk}" name="package{p}" >\n')
            w('       <UML:Namespace.ownedElement>\n')
            widgets, assocs, mine = [], [], []
            iface = ids.new()
            w(f'        <UML:Interface stereotype="{stereo["interface"]}" visibility="public" '
              f'{FLAGS} namespace="{pk}" xmi.id="{iface}" comment="{doc("interface", p)}" '
              f'name="Service{p}" >\n         <UML:Classifier.feature>\n')
            for o in range(3):
                w(f'          <UML:Operation isSpecification="false" isLeaf="false" '
                  f'visibility="public" isQuery="false" xmi.id="{ids.new()}" isRoot="false" '
                  f'isAbstract="true" name="serve{o}" >\n'
                  '           <UML:BehavioralFeature.parameter>\n'
                  f'            <UML:Parameter kind="return" xmi.id="{ids.new()}" '
                  f'type="{types["bool"]}" />\n'
                  '           </UML:BehavioralFeature.parameter>\n          </UML:Operation>\n')
            w('         </UML:Classifier.feature>\n        </UML:Interface>\n')
            widgets.append(("interfacewidget", iface))
            enum = ids.new()
            w(f'        <UML:Enumeration stereotype="{stereo["enum"]}" visibility="public" '
              f'{FLAGS} namespace="{pk}" xmi.id="{enum}" name="Kind{p}" >\n')
            for lit in ("NONE", "FIRST", "SECOND", "LAST"):
                w(f'         <UML:EnumerationLiteral {FLAGS} visibility="public" '
                  f'namespace="{enum}" xmi.id="{ids.new()}" name="{lit}" />\n')
            w('        </UML:Enumeration>\n')
            widgets.append(("enumwidget", enum))
            for c in range(first, last):
                cid = ids.new()
                parent = classes[-1][0] if c > first else None
                gen = ids.new() if parent else None
                w(f'        <UML:Class visibility="public" {FLAGS} namespace="{pk}" '
                  f'xmi.id="{cid}" comment="{doc("class", c)}" name="Class{c}" >\n')
                if gen:
                    w('         <UML:GeneralizableElement.generalization>\n'
                      f'          <UML:Generalization xmi.idref="{gen}" />\n'
                      '         </UML:GeneralizableElement.generalization>\n')
                w('         <UML:Classifier.feature>\n')
                attrs, ops = [], []
                for a in range(5):
                    aid = ids.new()
                    attrs.append(aid)
                    t = types[TYPES[(c + a) % len(TYPES)]]
                    init = f' initialValue="{a}"' if a % 2 else ""
                    w(f'          <UML:Attribute comment="{doc("attribute", a)}" '
                      f'isSpecification="false" visibility="private" xmi.id="{aid}" '
                      f'type="{t}"{init} name="m_attr{a}" />\n')
                for o in range(4):
                    oid = ids.new()
                    ops.append(oid)
                    w(f'          <UML:Operation comment="Does step {o}.&#xa;@return done" '
                      f'isSpecification="false" isLeaf="false" visibility="public" '
                      f'isQuery="false" xmi.id="{oid}" isRoot="false" isAbstract="false" '
                      f'name="operation{o}" >\n'
                      '           <UML:BehavioralFeature.parameter>\n'
                      f'            <UML:Parameter kind="return" xmi.id="{ids.new()}" '
                      f'type="{types["bool"]}" />\n'
                      f'            <UML:Parameter comment="" isSpecification="false" '
                      f'visibility="private" xmi.id="{ids.new()}" value="0" '
                      f'type="{types["int"]}" name="value" />\n'
                      '           </UML:BehavioralFeature.parameter>\n          </UML:Operation>\n')
                w('         </UML:Classifier.feature>\n        </UML:Class>\n')
                if gen:
                    w(f'        <UML:Generalization isSpecification="false" child="{cid}" '
                      f'visibility="public" namespace="{pk}" xmi.id="{gen}" parent="{parent}" '
                      'discriminator="" name="" />\n')
                    assocs.append((cid, parent, 500))
                if c % 3 == 0:
                    w(f'        <UML:Abstraction isSpecification="false" visibility="public" '
                      f'namespace="{pk}" xmi.id="{ids.new()}" client="{cid}" name="" '
                      f'supplier="{iface}" />\n')
                    assocs.append((cid, iface, 511))
                if c % 4 == 1:
                    w(f'        <UML:Dependency isSpecification="false" visibility="public" '
                      f'namespace="{pk}" xmi.id="{ids.new()}" client="{cid}" name="" '
                      f'supplier="{enum}" />\n')
                    assocs.append((cid, enum, 502))
                if parent and c % 2 == 0:
                    w(f'        <UML:Association isSpecification="false" visibility="public" '
                      f'namespace="{pk}" xmi.id="{ids.new()}" name="" >\n'
                      '         <UML:Association.connection>\n'
                      f'          <UML:AssociationEnd isSpecification="false" '
                      f'visibility="public" changeability="changeable" isNavigable="false" '
                      'xmi.id="-1" ' f'type="{cid}" name="" aggregation="composite" '
                      'multiplicity="1" />\n'
                      f'          <UML:AssociationEnd isSpecification="false" '
                      f'visibility="private" changeability="changeable" isNavigable="true" '
                      'xmi.id="-1" ' f'type="{parent}" name="m_part" '
                      'aggregation="none" multiplicity="0..*" />\n'
                      '         </UML:Association.connection>\n        </UML:Association>\n')
                    assocs.append((cid, parent, 510))
                classes.append((cid, f"Class{c}", attrs, ops))
                mine.append(cid)
                widgets.append(("classwidget", cid))
            widgets.append(("notewidget", ids.new()))
            w('       </UML:Namespace.ownedElement>\n      </UML:Package>\n')
            diagrams.append((1, f"class diagram {p}", widgets, assocs))
            widgets = []
        extension(diagrams)

    view("Logical View", logical)
    w('    </UML:Model>\n')

    def kinds(view_name, element, widget, count, kind):
        def body():
            made = []
            for k in range(count):
                i = ids.new()
                made.append((widget, i))
                w(f'      <UML:{element} visibility="public" {FLAGS} namespace="{view_name}" '
                  f'xmi.id="{i}" comment="{doc(element.lower(), k)}" name="{element}{k}" />\n')
            assocs = [(made[k][1], made[k - 1][1], 503) for k in range(1, count)]
            for a, b, _ in assocs:
                w(f'      <UML:Association isSpecification="false" visibility="public" '
                  f'namespace="{view_name}" xmi.id="{ids.new()}" name="" >\n'
                  '       <UML:Association.connection>\n'
                  f'        <UML:AssociationEnd isSpecification="false" visibility="public" '
                  f'changeability="changeable" isNavigable="true" xmi.id="-1" '
                  f'type="{a}" name="" aggregation="none" />\n'
                  f'        <UML:AssociationEnd isSpecification="false" visibility="public" '
                  f'changeability="changeable" isNavigable="true" xmi.id="-1" '
                  f'type="{b}" name="" aggregation="none" />\n'
                  '       </UML:Association.connection>\n      </UML:Association>\n')
            extension([(kind, f"{view_name} diagram", made, assocs)])
        view(view_name, body)
        w('    </UML:Model>\n')

    def use_cases():
        made = []
        for k in range(n // 10):
            for element, widget in (("Actor", "actorwidget"), ("UseCase", "usecasewidget")):
                i = ids.new()
                made.append((widget, i))
                w(f'      <UML:{element} visibility="public" {FLAGS} namespace="Use Case View" '
                  f'xmi.id="{i}" comment="{doc(element.lower(), k)}" name="{element}{k}" />\n')
        extension([(2, "use cases", made,
                    [(made[k][1], made[k + 1][1], 503) for k in range(0, len(made) - 1, 2)])])

    view("Use Case View", use_cases)
    w('    </UML:Model>\n')
    kinds("Component View", "Component", "componentwidget", n // 20, 508)
    kinds("Deployment View", "Node", "nodewidget", n // 40, 508)

    def entities():
        made = []
        for k in range(n // 20):
            i = ids.new()
            made.append(("entitywidget", i))
            w(f'      <UML:Entity visibility="public" {FLAGS} namespace="Entity Relationship '
              f'Model" xmi.id="{i}" name="Table{k}" >\n')
            for col in range(3):
                w(f'       <UML:EntityAttribute allow_null="0" comment="" '
                  f'isSpecification="false" visibility="public" xmi.id="{ids.new()}" '
                  f'type="{types["int"]}" auto_increment="{int(col == 0)}" '
                  f'dbindex_type="{1101 + col}" name="column{col}" values="" attributes="" />\n')
            w('      </UML:Entity>\n')
        extension([(8, "entities", made, [])])

    view("Entity Relationship Model", entities)
    w('    </UML:Model>\n')
    w('   </UML:Namespace.ownedElement>\n  </UML:Model>\n </XMI.content>\n')

    w(' <XMI.extensions xmi.extender="umbrello" >\n'
      f'  <docsettings viewid="{ids.new()}" documentation="" uniqueid="{ids.new()}" />\n'
      '  <listview>\n   <listitem open="1" type="800" label="Views" >\n'
      '    <listitem open="1" type="801" id="Logical View" >\n')
    for cid, _, attrs, ops in classes:
        w(f'     <listitem open="0" type="813" id="{cid}" >\n')
        for a in attrs:
            w(f'      <listitem open="0" type="814" id="{a}" />\n')
        for o in ops:
            w(f'      <listitem open="0" type="815" id="{o}" />\n')
        w('     </listitem>\n')
    w('    </listitem>\n   </listitem>\n  </listview>\n')
    w('  <codegeneration>\n   <codegenerator language="C++" >\n')
    for cid, name, attrs, ops in classes:
        lower = name.lower()
        w(f'    <classifiercodedocument writeOutCode="true" package="" fileExt=".cpp" '
          f'fileName="{lower}" id="{ids.new()}" parent_class="{cid}" >\n     <textblocks>\n')
        w(f'      <codeblockwithcomments tag="includes" canDelete="false" indentLevel="0" '
          f'text="#include &quot;{lower}.h&quot;&#xa;" writeOutText="true" >\n'
          '       <header>\n        <codecomment tag="" canDelete="false" indentLevel="0" '
          'text="" writeOutText="false" />\n       </header>\n      </codeblockwithcomments>\n')
        w(f'      <hierarchicalcodeblock parent_id="{cid}" tag="operationsBlock" '
          'canDelete="false" indentLevel="0" text="" writeOutText="true" >\n       <textblocks>\n')
        for o in ops:
            w(f'        <codeoperation parent_id="{o}" tag="operation_{o}" canDelete="false" '
              'indentLevel="1" text="" writeOutText="true" >\n         <header>\n'
              '          <cppcodedocumentation tag="" canDelete="false" indentLevel="1" '
              'text="&#xa;@return bool&#xa;@param  value &#xa;" writeOutText="true" />\n'
              '         </header>\n        </codeoperation>\n')
        for a in attrs:
            w(f'        <ccfdeclarationcodeblock parent_id="{a}" tag="tblock_{a}" '
              f'canDelete="false" indentLevel="1" role_id="-1" text="int m_{a};" '
              'writeOutText="false" >\n         <header>\n'
              '          <cppcodedocumentation tag="" canDelete="false" indentLevel="1" '
              'text="The field&#xa;&lt;b&gt;kept&lt;/b&gt; &amp; read" writeOutText="false" />\n'
              '         </header>\n        </ccfdeclarationcodeblock>\n')
        w('       </textblocks>\n      </hierarchicalcodeblock>\n     </textblocks>\n'
          '    </classifiercodedocument>\n')
    w('   </codegenerator>\n  </codegeneration>\n </XMI.extensions>\n</XMI>\n')
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(out))


if __name__ == "__main__":
    main()
