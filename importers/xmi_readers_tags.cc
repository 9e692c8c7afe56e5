// Name tables, generalizations, stereotypes, tagged values and the common
// element properties of the XMI importer.
#include <cctype>
#include <set>
#include <unordered_map>
#include <utility>

#include "importers/xmi_import.h"
#include "importers/xmi_readers.h"

namespace imp {

namespace {

// Callers test the result for null, so an id missing from the object table counts as no end at
// all.
DsmObject* ObjectAt(const std::string& id) { return objectById().Lookup(id); }

/// One side of a generalization or dependency: nested, else given by the
/// attributes (a realization's, the UML 1.3 one, then the UML 1.4 one). A side
/// given by a reference into another file without a path leaves the
/// reference in `unnamed`; one with a path leaves the path in `referent`.
DsmObject* RelationEnd(const TiXmlElement* relation,
                       std::initializer_list<std::string_view> sideTags, bool realization,
                       const char* realizationAttr, const char* plainAttr, const char* uml14Attr,
                       std::string& unnamed, std::string& referent) {
    // A side counts as nested only when exactly one side element matches. With zero or several,
    // the code falls through to the attribute form below.
    XmiElementList side = CollectXmi(relation, sideTags);
    if (side.size() == 1) {
        XmiElementList refs = CollectXmi(
            side[0], {"Foundation.Core.GeneralizableElement", "Foundation.Core.Class",
                      "Foundation.Core.Interface", "UML:Class", "UML:Interface",
                      "UML:GeneralizableElement", "UML:Classifier", "UML:AssociationClass"});
        // A nested side that names zero or several classes yields no end. It does not fall back to
        // the attributes.
        if (refs.size() != 1) return nullptr;
        // A local reference resolves straight through its xmi.idref. Only an href into another
        // file goes through ReferencedClass.
        if (!IsXmiHref(refs[0])) return ObjectAt(AttrText(refs[0], "xmi.idref"));
        DsmObject* referenced = ReferencedClass(refs[0]);
        // `unnamed` is filled only when the href cannot be resolved, but `referent` is filled
        // either way. ReadGeneralizations relies on this to recognise a resolved profile
        // reference.
        if (!referenced) unnamed = AttrText(refs[0], "href");
        referent = ReferentPath(refs[0]);
        return referenced;
    }
    // The attribute order is the realization attribute (only for realizations), then the plain
    // one, then the UML 1.4 one. For example, a realization with client="c1" and child="c2" ends
    // at c1 whenever c1 is a known object.
    DsmObject* end = realization ? ObjectAt(AttrText(relation, realizationAttr)) : nullptr;
    if (!end) end = ObjectAt(AttrText(relation, plainAttr));
    return end ? end : ObjectAt(AttrText(relation, uml14Attr));
}

/// One side of an XMI 1.0 abstraction.
DsmObject* DependencyEnd(const TiXmlElement* abstraction, std::string_view sideTag) {
    // The XMI 1.0 form allows only a nested side holding a single ModelElement reference by
    // xmi.idref. Any other shape gives null.
    XmiElementList side = CollectXmi(abstraction, {sideTag});
    if (side.size() != 1) return nullptr;
    XmiElementList refs = CollectXmi(side[0], {"Foundation.Core.ModelElement"});
    return refs.size() == 1 ? ObjectAt(AttrText(refs[0], "xmi.idref")) : nullptr;
}

/// "generalization \"g1\"": the element's kind as its tag names it, and its XMI id.
std::string RelationText(const TiXmlElement* relation) {
    // For tag "Foundation.Core.Generalization" with xmi.id "g1", everything up to the last '.' is
    // erased, leaving "Generalization". Lowercasing then gives "generalization \"g1\"". A tag
    // without '.' or ':' gives npos, and npos + 1 wraps to 0, so nothing is erased.
    std::string kind = relation->ValueStr();
    kind.erase(0, kind.find_last_of(".:") + 1);
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string id = AttrText(relation, "xmi.id");
    if (id.empty()) return kind + " without an id";
    return kind + " \"" + CommentText(id) + "\"";
}

/// A parent link, unless it names the child itself, which no class can descend from.
void AddParent(DsmObject* child, DsmObject* parent, const TiXmlElement* relation) {
    // A self link is not stored but recorded in the child's notes, so the import keeps a trace of
    // it.
    if (parent == child) {
        child->notes += "-- The parent of \"" + CommentText(child->name) +
                        "\" is the class itself (the " + RelationText(relation) +
                        "): it is left out." + std::string(kXmiLineEnd);
        return;
    }
    // parents and parentSources grow together, so index i in one matches index i in the other.
    // NoteParentCycles reads parentSources[link] by the parent's index.
    child->parents.push_back(parent);
    child->parentSources.push_back(RelationText(relation));
}

// An unknown id gives an empty name, which AssociationClassName treats as no association class.
std::string QualifiedNameOf(const std::string& id) {
    DsmObject* object = ObjectAt(id);
    return object ? object->name : std::string();
}

// One property read from an element: xmiName is tried as a child element and then as an attribute,
// and key is the characteristic name it is stored under.
struct PropertyRow {
    const char* xmiName;
    const char* key;
};

// The XMI 1.0 qualified names come first, then the short attribute names, and both rows of a pair
// map to one key. An element carrying both forms therefore sets the same key twice, short form
// last.
constexpr PropertyRow kPropertyRows[] = {
    {"Foundation.Core.GeneralizableElement.isLeaf", "is_leaf"},
    {"Foundation.Core.GeneralizableElement.isAbstract", "is_abstract"},
    {"Foundation.Core.ModelElement.visibility", "visibility"},
    {"Foundation.Core.StructuralFeature.changeability", "changeability"},
    {"Foundation.Core.Parameter.kind", "kind"},
    {"documentation", "documentation"},
    {"isLeaf", "is_leaf"},
    {"isAbstract", "is_abstract"},
    {"visibility", "visibility"},
    {"changeability", "changeability"},
    {"kind", "kind"},
};

}  // namespace

// The walk starts at the parent and prepends each enclosing package name, so the outermost package
// ends up first. For an element in package B inside package A, the prefix becomes "B." and then
// "A.B.". A package with no name adds "null.", and a null element gives "".
std::string XmiPackagePrefix(const TiXmlElement* element) {
    std::string prefix;
    for (const TiXmlNode* node = element ? element->Parent() : nullptr; node;
         node = node->Parent()) {
        const TiXmlElement* ancestor = node->ToElement();
        // Non-element ancestors such as the document node are passed over.
        if (!ancestor) continue;
        const std::string& tag = ancestor->ValueStr();
        if (tag != "Model_Management.Package" && !XmiTagIs(tag, "UML:Package")) continue;
        std::string name = AttrText(ancestor, "name");
        if (name.empty()) name = ChildText(ancestor, "Foundation.Core.ModelElement.name");
        if (name.empty()) name = "null";
        prefix = name + "." + prefix;
    }
    return prefix;
}

// Only an ASCII capital is lowered, so "Entity" becomes "entity". Empty text and a non-ASCII first
// byte are left unchanged.
std::string LowerFirst(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

void ReadTagDefinitions(const XmiElementList& elements) {
    for (const TiXmlElement* e : elements) {
        // A definition is recorded only when it has both an id and a name; the name comes from the
        // name attribute, else from tagType.
        std::string name = AttrText(e, "name");
        if (name.empty()) name = AttrText(e, "tagType");
        std::string id = AttrText(e, "xmi.id");
        if (!name.empty() && !id.empty()) tagDefNameById()[id] = name;
    }
}

void ReadXmi11Stereotypes(const XmiElementList& elements) {
    for (const TiXmlElement* e : elements) {
        std::string name = AttrText(e, "name");
        std::string id = AttrText(e, "xmi.id");
        if (!name.empty() && !id.empty()) stereotypeNameById()[id] = name;
    }
}

void ReadXmi10Names(const XmiElementList& elements) {
    for (const TiXmlElement* e : elements) {
        // In XMI 1.0 the name element sits inside the element it names, so the id is taken from
        // the parent. The name itself is the first child node's text.
        const TiXmlNode* parent = e->Parent();
        std::string id = AttrText(parent ? parent->ToElement() : nullptr, "xmi.id");
        // An element without a name gets none: its id is no name.
        const TiXmlNode* text = e->FirstChild();
        if (id.empty() || !text) continue;
        typeNameById()[id] = text->ValueStr();
    }
}

void ReadXmi11TypeNames(const XmiElementList& elements) {
    for (const TiXmlElement* e : elements) {
        std::string name = AttrText(e, "name");
        std::string id = AttrText(e, "xmi.id");
        // The package prefix makes the type name qualified: a class "Order" in package "shop" is
        // recorded as "shop.Order".
        if (!name.empty() && !id.empty()) typeNameById()[id] = XmiPackagePrefix(e) + name;
    }
}

void ReadXmi10Multiplicities(const XmiElementList& elements) {
    for (const TiXmlElement* e : elements) {
        std::string id = AttrText(e, "xmi.id");
        if (id.empty()) continue;
        XmiElementList lower = CollectXmi(e, {"Foundation.Data_Types.MultiplicityRange.lower"});
        XmiElementList upper = CollectXmi(e, {"Foundation.Data_Types.MultiplicityRange.upper"});
        // A range is stored only when there is exactly one lower and exactly one upper, as the
        // pair of their first child values.
        if (lower.size() == 1 && upper.size() == 1)
            multiplicityById()[id] = TextPair(FirstChildValue(lower[0]), FirstChildValue(upper[0]));
    }
}

bool IsRealization(const TiXmlElement* element) {
    std::string stereotype;
    // When a stereotype holder exists, only the stereotype decides; the ea_type tagged value is
    // then not consulted.
    if (const TiXmlNode* holder = XmiChild(element, "UML:ModelElement.stereotype")) {
        if (const TiXmlElement* s = XmiChild(holder, "UML:Stereotype")) {
            stereotype = AttrText(s, "name");
            if (stereotype.empty())
                stereotype = stereotypeNameById().Lookup(AttrText(s, "xmi.idref"));
        }
    } else {
        for (const TiXmlElement* tv :
             CollectXmi(XmiChild(element, "UML:ModelElement.taggedValue"), {"UML:TaggedValue"})) {
            if (AttrText(tv, "tag") == "ea_type" && AttrText(tv, "value") == "Realisation") {
                stereotype = "realize";
                break;
            }
        }
    }
    return stereotype == "realize";
}

void ReadGeneralizations(const XmiElementList& elements) {
    for (const TiXmlElement* g : elements) {
        // Elements that merely refer to a generalization defined elsewhere are skipped, so each
        // link is read once.
        if (IsXmiReference(g)) continue;
        bool realization = IsRealization(g);
        // UML 1.1 names the sides subtype and supertype.
        std::string unnamedChild;
        std::string unnamedParent;
        std::string childPath;
        std::string parentPath;
        // Dependency client and supplier are among the side tags because realizations arrive here
        // with generalizations. RelationEnd picks the realization attributes only when
        // `realization` is set.
        DsmObject* child =
            RelationEnd(g,
                        {"Foundation.Core.Generalization.child", "UML:Generalization.child",
                         "Foundation.Core.Generalization.subtype", "UML:Generalization.subtype",
                         "UML:Dependency.client"},
                        realization, "client", "subtype", "child", unnamedChild, childPath);
        DsmObject* parent =
            RelationEnd(g,
                        {"Foundation.Core.Generalization.parent", "UML:Generalization.parent",
                         "Foundation.Core.Generalization.supertype", "UML:Generalization.supertype",
                         "UML:Dependency.supplier"},
                        realization, "supplier", "supertype", "parent", unnamedParent, parentPath);
        // An equal parent reached through a path is a different class of the same name. An equal
        // parent without a path goes to AddParent, which records the self link instead. If the
        // child is unresolved, nothing is noted, since there is no object to hold the note.
        if (child && parent == child && !parentPath.empty())
            // A profile class of the same name ("profile::Entity" above "Entity") is
            // another class, not this one: taking it would make the class its own parent.
            child->notes += "-- The parent of \"" + CommentText(child->name) +
                            "\" is the profile reference \"" + CommentText(parentPath) +
                            "\", which would name the class itself: it is left out." +
                            std::string(kXmiLineEnd);
        else if (child && parent)
            AddParent(child, parent, g);
        else if (child && !unnamedParent.empty())
            child->notes += "-- The parent of \"" + CommentText(child->name) +
                            "\" has no name, only the reference \"" + CommentText(unnamedParent) +
                            "\": it is left out." + std::string(kXmiLineEnd);
    }
}

// An XMI 1.0 abstraction becomes a parent link from client to supplier. It is dropped without a
// note when either side does not resolve.
void ReadXmi10Abstractions(const XmiElementList& elements) {
    for (const TiXmlElement* a : elements) {
        DsmObject* client = DependencyEnd(a, "Foundation.Core.Dependency.client");
        DsmObject* supplier = DependencyEnd(a, "Foundation.Core.Dependency.supplier");
        if (client && supplier) AddParent(client, supplier, a);
    }
}

void NoteParentCycles() {
    // Depth first without recursion: a chain of parents may be long.
    enum : uint8_t { kUnseen, kOnPath, kDone };
    struct Step {
        DsmObject* object;
        // next is the index of the parent to follow next. While a step is on the path, next - 1 is
        // the link currently being followed, which `note` reads.
        size_t next;
    };
    std::unordered_map<const DsmObject*, uint8_t> state;
    std::set<std::pair<const DsmObject*, size_t>> noted;  // the links noted: object, index
    std::vector<Step> path;
    auto note = [&](size_t from, DsmObject* returnsTo) {
        std::string cycle;
        for (size_t i = from; i < path.size(); ++i)
            cycle += "\"" + CommentText(path[i].object->name) + "\" -> ";
        cycle += "\"" + CommentText(returnsTo->name) + "\"";
        // For a chain A -> B -> C -> A, the path holds A, B and C, and C's link back to A is
        // kOnPath. From is 0, the cycle text is "A" -> "B" -> "C" -> "A", and each of A, B and C
        // gets a note on its own link.
        for (size_t i = from; i < path.size(); ++i) {
            DsmObject* child = path[i].object;
            const size_t link = path[i].next - 1;
            // A link of two cycles is noted once.
            if (!noted.insert({child, link}).second) continue;
            child->notes += "-- The " + child->parentSources[link] + " makes \"" +
                            CommentText(child->parents[link]->name) + "\" the parent of \"" +
                            CommentText(child->name) + "\" in the cycle " + cycle + "." +
                            std::string(kXmiLineEnd);
        }
    };
    for (DsmObject* start : importedObjects()) {
        if (state[start] != kUnseen) continue;
        path.push_back({start, 0});
        state[start] = kOnPath;
        while (!path.empty()) {
            // step is a reference into path. It is not used after push_back, which may move path's
            // storage.
            Step& step = path.back();
            // Once every parent has been followed, the object is finished and leaves the path.
            if (step.next == step.object->parents.size()) {
                state[step.object] = kDone;
                path.pop_back();
                continue;
            }
            DsmObject* parent = step.object->parents[step.next++];
            uint8_t& seen = state[parent];
            if (seen == kOnPath) {
                // The parent is kOnPath, so it is somewhere on the path and the search stops
                // inside it.
                size_t from = 0;
                while (path[from].object != parent) ++from;
                note(from, parent);
            } else if (seen == kUnseen) {
                seen = kOnPath;
                path.push_back({parent, 0});
            }
        }
    }
}

void ReadStereotypes(const XmiElementList& elements) {
    for (const TiXmlElement* s : elements) {
        std::string name = ChildText(s, "Foundation.Core.ModelElement.name");
        if (name.empty()) name = AttrText(s, "name");
        // Each referenced id is looked up in a fixed order: objects, attributes, operations,
        // association ends, then parameters. The first table that knows the id takes the
        // stereotype.
        for (const TiXmlElement* ref : CollectXmi(s, {"Foundation.Core.ModelElement"})) {
            std::string r = AttrText(ref, "xmi.idref");
            if (r.empty()) continue;
            if (DsmObject* o = objectById().Lookup(r)) {
                SetCharacteristic(o, "stereotype", name);
            } else if (DsmAttr* a = attributeById().Lookup(r)) {
                SetCharacteristic(a, "stereotype", name);
            } else if (DsmOperation* op = operationById().Lookup(r)) {
                SetCharacteristic(op, "stereotype", name);
            } else {
                DsmAttr* src = srcEndByAssocId().Lookup(r);
                DsmAttr* dest = destEndByAssocId().Lookup(r);
                if (src) SetCharacteristic(src, "stereotype", name);
                if (dest) SetCharacteristic(dest, "stereotype", name);
                // An association id can match both ends, and both take the stereotype. Parameters
                // are tried only when neither end matches.
                if (!src && !dest)
                    if (DsmParam* p = paramById().Lookup(r))
                        SetCharacteristic(p, "stereotype", name);
            }
        }
    }
}

void ReadTaggedValues(const XmiElementList& elements) {
    for (const TiXmlElement* t : elements) {
        std::string tag = ChildText(t, "Foundation.Extension_Mechanisms.TaggedValue.tag");
        if (tag.empty()) tag = AttrText(t, "tag");
        std::string value = ChildText(t, "Foundation.Extension_Mechanisms.TaggedValue.value");
        if (value.empty()) value = AttrText(t, "value");
        // NormaliseTagName may rewrite or clear the tag, so the empty check comes after it. An
        // empty value becomes "true" only after normalising.
        NormaliseTagName(tag, value);
        if (tag.empty()) continue;
        tag = DsmIdentifier(tag);
        if (value.empty()) value = "true";

        XmiElementList targets = CollectXmi(t, {"Foundation.Core.ModelElement"});
        // In the attribute form the tagged value itself carries the target in modelElement. It is
        // added as a target, and its id is then read from that attribute.
        if (!AttrText(t, "modelElement").empty()) targets.push_back(t);
        for (const TiXmlElement* target : targets) {
            std::string r = AttrText(target, "xmi.idref");
            if (r.empty()) r = AttrText(target, "modelElement");
            if (r.empty()) continue;
            if (DsmObject* o = objectById().Lookup(r)) {
                SetCharacteristic(o, tag, value);
            } else if (DsmAttr* a = attributeById().Lookup(r)) {
                SetCharacteristic(a, tag, value);
            } else if (DsmOperation* op = operationById().Lookup(r)) {
                SetCharacteristic(op, tag, value);
            } else {
                DsmAttr* src = srcEndByAssocId().Lookup(r);
                DsmAttr* dest = destEndByAssocId().Lookup(r);
                if (src) {
                    // A rel_type value containing "aggregation" marks the source end as
                    // aggregator, unless dest_is_aggregation is already on it. This check runs
                    // before rel_type itself is stored on the ends.
                    if (tag == "rel_type" && value.find("aggregation") != std::string::npos &&
                        !HasCharacteristic(src, "dest_is_aggregation"))
                        SetFlag(src, "is_aggregator");
                    SetCharacteristic(src, tag, value);
                    if (dest) SetCharacteristic(dest, tag, value);
                } else if (dest) {
                    SetCharacteristic(dest, tag, value);
                } else if (DsmParam* p = paramById().Lookup(r)) {
                    SetCharacteristic(p, tag, value);
                }
            }
        }
    }
}

template <XmiRecord R>
void ReadStereotypesAndTags(R& record, const TiXmlElement* element) {
    // A missing stereotype holder gives no stereotypes to visit. A stereotype that resolves to no
    // name is skipped.
    for (const TiXmlElement* s :
         CollectXmi(XmiChild(element, "UML:ModelElement.stereotype"), {"UML:Stereotype"})) {
        std::string name = AttrText(s, "name");
        if (name.empty()) {
            std::string ref = AttrText(s, "xmi.idref");
            if (!ref.empty()) name = stereotypeNameById().Lookup(ref);
        }
        if (!name.empty()) SetCharacteristic(record, "stereotype", name);
    }

    const TiXmlNode* container = XmiChild(element, "UML:ModelElement.taggedValue");
    // Without a taggedValue holder, tagged values directly under the element are read instead.
    if (!container) container = element;
    for (const TiXmlElement* tv : CollectXmi(container, {"UML:TaggedValue"})) {
        std::string value = AttrText(tv, "dataValue");
        if (value.empty()) value = FirstChildValue(XmiChild(tv, "UML:TaggedValue.dataValue"));
        XmiElementList defs = CollectXmi(tv, {"UML:TagDefinition"});
        // The value is kept only when the tagged value refers to exactly one tag definition by
        // xmi.idref.
        if (defs.size() != 1) continue;
        std::string ref = AttrText(defs[0], "xmi.idref");
        if (ref.empty()) continue;
        std::string name = tagDefNameById().Lookup(ref);
        // Spaces and dots become underscores before DsmIdentifier, so "db column.name" becomes
        // "db_column_name".
        for (char& c : name)
            if (c == ' ' || c == '.') c = '_';
        SetCharacteristic(record, DsmIdentifier(name), value);
    }
}

template <XmiRecord R>
void ReadXmiProperties(const TiXmlElement* element, R& record, const std::string& prefix) {
    // UML 1.3+ stereotypes and tags are read first. Then one of two tagged value forms is read:
    // the XMI 1.0 holder when present, else the tag/value attributes.
    ReadStereotypesAndTags(record, element);

    if (const TiXmlNode* holder = XmiChild(element, "Foundation.Core.ModelElement.taggedValue")) {
        // Each tag element stands for one tagged value. Its parent holds both the tag and the
        // value, and a missing value counts as "true".
        for (const TiXmlElement* tagElement :
             CollectXmi(holder, {"Foundation.Extension_Mechanisms.TaggedValue.tag"})) {
            const TiXmlNode* parent = tagElement->Parent();
            const TiXmlElement* tv = parent ? parent->ToElement() : nullptr;
            std::string name = ChildText(tv, "Foundation.Extension_Mechanisms.TaggedValue.tag");
            std::string value = ChildText(tv, "Foundation.Extension_Mechanisms.TaggedValue.value");
            if (value.empty()) value = "true";
            NormaliseTagName(name, value);
            if (!name.empty()) SetCharacteristic(record, DsmIdentifier(name), value);
        }
    } else {
        for (const TiXmlElement* tv :
             CollectXmi(XmiChild(element, "UML:ModelElement.taggedValue"), {"UML:TaggedValue"})) {
            std::string name = AttrText(tv, "tag");
            std::string value = AttrText(tv, "value");
            NormaliseTagName(name, value);
            // Only this attribute form puts `prefix` in front of the tag name; the XMI 1.0 form
            // above stores tags without it.
            if (!name.empty()) SetCharacteristic(record, DsmIdentifier(prefix + name), value);
        }
    }

    // Each row is read as a child value first, then as an attribute of the same name. With an
    // empty prefix, isAbstract="true" is stored as is_abstract.
    for (const PropertyRow& row : kPropertyRows) {
        std::string value = ChildXmiValue(element, row.xmiName);
        if (value.empty()) value = AttrText(element, row.xmiName);
        if (value.empty()) continue;
        std::string name = prefix + row.key;
        NormaliseTagName(name, value);
        if (!name.empty()) SetCharacteristic(record, name, value);
    }
}

// The templates are defined only in this file, so these are the only record types other files can
// call them with.
template void ReadStereotypesAndTags(DsmObject&, const TiXmlElement*);
template void ReadStereotypesAndTags(DsmAttr&, const TiXmlElement*);
template void ReadStereotypesAndTags(DsmOperation&, const TiXmlElement*);
template void ReadStereotypesAndTags(DsmParam&, const TiXmlElement*);
template void ReadXmiProperties(const TiXmlElement*, DsmObject&, const std::string&);
template void ReadXmiProperties(const TiXmlElement*, DsmAttr&, const std::string&);
template void ReadXmiProperties(const TiXmlElement*, DsmOperation&, const std::string&);
template void ReadXmiProperties(const TiXmlElement*, DsmParam&, const std::string&);

std::string AssociationClassName(const TiXmlElement* association) {
    std::string result;
    XmiElementList tvs = CollectXmi(association, {"UML:TaggedValue"});
    // In the UML 1.4 form, the tagged value's type must be a tag definition named
    // "associationclass". Its data value is a class id. If several match, the last one wins.
    for (const TiXmlElement* tv : tvs) {
        const TiXmlElement* def =
            XmiChild(XmiChild(tv, "UML:TaggedValue.type"), "UML:TagDefinition");
        if (tagDefNameById().Lookup(AttrText(def, "xmi.idref")) == "associationclass")
            result = QualifiedNameOf(FirstChildValue(XmiChild(tv, "UML:TaggedValue.dataValue")));
    }
    // The tag/value attribute form is tried only when the first form gave no name, including when
    // it matched an id that names no object.
    if (result.empty())
        for (const TiXmlElement* tv : tvs)
            if (AttrText(tv, "tag") == "associationclass")
                result = QualifiedNameOf(AttrText(tv, "value"));
    return result;
}

}  // namespace imp
