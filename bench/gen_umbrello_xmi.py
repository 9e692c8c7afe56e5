#!/usr/bin/env python3
"""Write an XMI 1.2 export laid out as Umbrello writes one, for timing XmiConvert.

usage: gen_umbrello_xmi.py N OUTFILE

N classes in folders of 50 below the "Logical View" model, each with 6
attributes typed by Umbrello's data types or an earlier class, 4 operations
with parameters and a generalization, and one class diagram per folder whose
widgets carry the xmi.id of the class they show, as Umbrello's do, followed
by the list view. N=1300 gives a file of about 3.5 MB.
"""
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    n, path = int(sys.argv[1]), sys.argv[2]
    flags = 'isSpecification="false" isAbstract="false" isLeaf="false" isRoot="false"'
    types = ["int", "float", "bool", "string", "double", "long"]
    with open(path, "w", encoding="utf-8") as f:
        w = f.write
        w('<?xml version="1.0" encoding="UTF-8"?>\n')
        w('<XMI xmlns:UML="http://schema.omg.org/spec/UML/1.4" verified="false" '
          'timestamp="2026-01-01T00:00:00" xmi.version="1.2">\n')
        w(' <XMI.header>\n  <XMI.documentation>\n'
          '   <XMI.exporter>umbrello uml modeller http://umbrello.kde.org</XMI.exporter>\n'
          '   <XMI.exporterVersion>1.6.9</XMI.exporterVersion>\n'
          '   <XMI.exporterEncoding>UnicodeUTF8</XMI.exporterEncoding>\n'
          '  </XMI.documentation>\n'
          '  <XMI.metamodel xmi.name="UML" href="UML.xml" xmi.version="1.4"/>\n'
          ' </XMI.header>\n <XMI.content>\n')
        w(f'  <UML:Model {flags} xmi.id="m1" name="UML Model">\n')
        w('   <UML:Namespace.ownedElement>\n')
        w(f'    <UML:Stereotype visibility="public" {flags} namespace="m1" xmi.id="folder" '
          'name="folder"/>\n')
        w(f'    <UML:Model stereotype="folder" visibility="public" {flags} namespace="m1" '
          'xmi.id="Logical View" name="Logical View">\n')
        w('     <UML:Namespace.ownedElement>\n')
        w(f'      <UML:Package stereotype="folder" visibility="public" {flags} '
          'namespace="Logical View" xmi.id="Datatypes" name="Datatypes">\n')
        w('       <UML:Namespace.ownedElement>\n')
        for t in types:
            w(f'        <UML:DataType visibility="public" {flags} namespace="Datatypes" '
              f'xmi.id="dt_{t}" name="{t}"/>\n')
        w('       </UML:Namespace.ownedElement>\n      </UML:Package>\n')
        folders = (n + 49) // 50
        for p in range(folders):
            first, last = p * 50, min(n, p * 50 + 50)
            w(f'      <UML:Package stereotype="folder" visibility="public" {flags} '
              f'namespace="Logical View" xmi.id="pk{p}" name="folder{p}">\n')
            w('       <UML:Namespace.ownedElement>\n')
            for c in range(first, last):
                w(f'        <UML:Class visibility="public" {flags} namespace="pk{p}" '
                  f'xmi.id="c{c}" name="Class{c}">\n')
                if c:
                    w('         <UML:GeneralizableElement.generalization>\n'
                      f'          <UML:Generalization xmi.idref="g{c}"/>\n'
                      '         </UML:GeneralizableElement.generalization>\n')
                w('         <UML:Classifier.feature>\n')
                for a in range(6):
                    t = f"c{c - 1}" if c and a == 5 else "dt_" + types[a]
                    w(f'          <UML:Attribute visibility="private" isSpecification="false" '
                      f'xmi.id="c{c}a{a}" type="{t}" name="m_attr{a}" '
                      f'comment="The attribute {a} of class {c}."/>\n')
                for o in range(4):
                    w(f'          <UML:Operation visibility="public" isSpecification="false" '
                      f'isQuery="false" isAbstract="false" isLeaf="false" xmi.id="c{c}o{o}" '
                      f'name="operation{o}">\n')
                    w('           <UML:BehavioralFeature.parameter>\n')
                    w(f'            <UML:Parameter kind="return" xmi.id="c{c}o{o}r" '
                      'type="dt_bool"/>\n')
                    w(f'            <UML:Parameter visibility="private" isSpecification="false" '
                      f'xmi.id="c{c}o{o}p" value="" type="dt_int" name="value"/>\n')
                    w('           </UML:BehavioralFeature.parameter>\n')
                    w('          </UML:Operation>\n')
                w('         </UML:Classifier.feature>\n        </UML:Class>\n')
                if c:
                    w(f'        <UML:Generalization isSpecification="false" child="c{c}" '
                      f'visibility="public" namespace="pk{p}" xmi.id="g{c}" '
                      f'parent="c{c - 1}" discriminator="" name=""/>\n')
            w('       </UML:Namespace.ownedElement>\n')
            w('       <XMI.extension xmi.extender="umbrello">\n        <diagrams>\n')
            w(f'         <diagram showopsig="1" linecolor="#ff0000" snapx="10" showattribassocs="1" '
              f'snapy="10" linewidth="0" showattsig="1" showpackage="1" showstereotype="1" '
              f'name="diagram{p}" font="Sans Serif,9,-1,5,50,0,0,0,0,0" canvasheight="800" '
              f'canvaswidth="1000" localid="-1" snapcsgrid="0" showgrid="0" showops="1" '
              f'griddotcolor="#d3d3d3" backgroundcolor="#ffffff" usefillcolor="1" '
              f'fillcolor="#ffffc0" zoom="100" xmi.id="dg{p}" documentation="" showscope="1" '
              f'snapgrid="0" showatts="1" type="1">\n')
            w('          <widgets>\n')
            for c in range(first, last):
                w(f'           <classwidget linecolor="#ff0000" usesdiagramfillcolor="0" '
                  f'linewidth="0" showoperations="1" usesdiagramusefillcolor="0" '
                  f'showpubliconly="0" showpackage="1" x="{(c % 10) * 120}" '
                  f'showattsigs="601" showstereotype="1" y="{(c % 50) // 10 * 150}" '
                  f'showattributes="1" font="Sans Serif,9,-1,5,50,0,0,0,0,0" localid="-1" '
                  f'width="110" isinstance="0" usefillcolor="1" fillcolor="#ffffc0" '
                  f'xmi.id="c{c}" showscope="1" height="140" showopsigs="601"/>\n')
            w('          </widgets>\n          <messages/>\n          <associations>\n')
            for c in range(max(first, 1), last):
                w(f'           <assocwidget indexa="1" indexb="1" widgetaid="c{c}" '
                  f'widgetbid="c{c - 1}" totalcounta="2" totalcountb="2" xmi.id="g{c}" '
                  f'type="500" linecolor="none" linewidth="none" usesdiagramfillcolor="1">\n'
                  f'            <linepath><startpoint startx="0" starty="0"/>'
                  f'<endpoint endx="0" endy="0"/></linepath>\n'
                  '           </assocwidget>\n')
            w('          </associations>\n         </diagram>\n        </diagrams>\n'
              '       </XMI.extension>\n')
            w('      </UML:Package>\n')
        w('     </UML:Namespace.ownedElement>\n    </UML:Model>\n')
        w('   </UML:Namespace.ownedElement>\n  </UML:Model>\n </XMI.content>\n')
        w(' <XMI.extensions xmi.extender="umbrello">\n'
          '  <docsettings viewid="dg0" documentation="" uniqueid="zz"/>\n  <listview>\n'
          '   <listitem open="1" type="800" id="Views">\n'
          '    <listitem open="1" type="801" id="Logical View">\n')
        for c in range(n):
            w(f'     <listitem open="0" type="813" id="c{c}"/>\n')
        w('    </listitem>\n   </listitem>\n  </listview>\n </XMI.extensions>\n</XMI>\n')


if __name__ == "__main__":
    main()
