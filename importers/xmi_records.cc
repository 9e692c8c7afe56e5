/*
 * Keeps the XMI importer's records and lookup tables in one ImporterState, either the one
 * installed by UseImporterState or a program-wide one made on first use. Every field is reached
 * through theImporterState, so a single switch redirects them all. The New functions hand out raw
 * pointers to records owned by the state's containers, and ResetXmiImport frees those records
 * together with the tables that point at them. The remaining functions are stateless helpers over
 * TinyXML elements, in which a wanted "UML:" tag also matches its unprefixed form, plus name
 * mappings for cardinalities and aggregation kinds.
 */
#include "importers/xmi_records.h"

#include <memory>
#include <new>
#include <utility>

#include "importers/importer_state.h"

namespace imp {

namespace {

// The part of the current engine; null: the program's own.
ImporterState* current = nullptr;

// Built on the first call and never deleted here, so references to it stay usable for the life of
// the process.
ImporterState& ProgramState() {
    static ImporterState* state = new ImporterState;
    return *state;
}

}  // namespace

// Every accessor below comes through here, so after UseImporterState(nullptr) they all read the
// program-wide state again.
ImporterState& theImporterState() { return current ? *current : ProgramState(); }

// Only swaps the pointer: the state passed in is neither reset nor copied, and this code never
// deletes it.
void UseImporterState(ImporterState* state) { current = state; }

// Destroying the old object also destroys the records it owns, so record pointers taken from it
// are dead afterwards.
void ResetImporterState(ImporterState& state) {
    // Rebuilt in place, so references handed out earlier stay valid.
    state.~ImporterState();
    new (&state) ImporterState;
}

DsmObject* NewDsmObject() {
    auto& list = theImporterState().objects;
    // The record lives on the heap behind a unique_ptr, so the returned pointer survives the
    // vector growing and stays valid until the list is cleared.
    list.push_back(std::make_unique<DsmObject>());
    return list.back().get();
}

DsmAttr* NewDsmAttr() {
    auto record = std::make_unique<DsmAttr>();
    // The address is taken before the move, which leaves record empty; that address is then the
    // key that DiscardDsmAttr erases by.
    DsmAttr* raw = record.get();
    theImporterState().attrs.emplace(raw, std::move(record));
    return raw;
}

DsmOperation* NewDsmOperation() {
    auto& list = theImporterState().operations;
    list.push_back(std::make_unique<DsmOperation>());
    return list.back().get();
}

DsmParam* NewDsmParam() {
    auto& list = theImporterState().params;
    list.push_back(std::make_unique<DsmParam>());
    return list.back().get();
}

// Erasing the key destroys the owned record; an address not in the table erases nothing.
void DiscardDsmAttr(DsmAttr* attr) { theImporterState().attrs.erase(attr); }

// Each generated accessor returns a reference into whichever state theImporterState picks at call
// time; a reference kept across UseImporterState still points into the earlier state.
#define IMP_STATE(type, name, init) \
    type& name() { return theImporterState().name; }

IMP_STATE(std::set<std::string>, omittedTags, )
IMP_STATE(std::vector<DsmObject*>, importedObjects, )
IMP_STATE(string_map<DsmObject*>, objectById, )
IMP_STATE(string_map<DsmObject*>, interfaceByQName, )
IMP_STATE(string_map<DsmObject*>, classByQName, )
IMP_STATE(string_map<DsmAttr*>, srcEndByAssocId, )
IMP_STATE(string_map<DsmAttr*>, destEndByAssocId, )
IMP_STATE(string_map<DsmAttr*>, attributeById, )
IMP_STATE(string_map<DsmOperation*>, operationById, )
IMP_STATE(string_map<DsmParam*>, paramById, )
IMP_STATE(string_map<TextPair>, multiplicityById, )
IMP_STATE(string_map<std::string>, typeNameById, )
IMP_STATE(string_map<std::string>, tagDefNameById, )
IMP_STATE(string_map<std::string>, stereotypeNameById, )
IMP_STATE(std::string, importedModelName, )
IMP_STATE(std::string, importError, )
IMP_STATE(bool, keepFalseValues, = false)
IMP_STATE(bool, sourceOnlyRelations, = false)
IMP_STATE(bool, isXmi10, = false)
IMP_STATE(bool, isXmi11, = false)
IMP_STATE(bool, isXmi12, = false)
IMP_STATE(int32_t, anonymousNameCounter, = 1)
using UnnamedCounts = ImporterState::UnnamedCounts;
IMP_STATE(UnnamedCounts, unnamedObjectCounts, )

#undef IMP_STATE

void ResetXmiImport() {
    // Clearing the four record lists destroys every record; importedObjects and the tables keep
    // raw pointers into them, so they are emptied in this same call.
    ImporterState& state = theImporterState();
    state.objects.clear();
    state.attrs.clear();
    state.operations.clear();
    state.params.clear();
    importedObjects().clear();
    importedModelName().clear();
    importError().clear();
    objectById().Clear();
    interfaceByQName().Clear();
    classByQName().Clear();
    srcEndByAssocId().Clear();
    destEndByAssocId().Clear();
    attributeById().Clear();
    operationById().Clear();
    paramById().Clear();
    multiplicityById().Clear();
    typeNameById().Clear();
    tagDefNameById().Clear();
    stereotypeNameById().Clear();
    unnamedObjectCounts().clear();
    // idTargets is emptied and marked as not yet read, as at the start of an import.
    state.idTargets.clear();
    state.idTargetsRead = false;
}

// "UML:Class" gives "Class"; "Class", and any text shorter than the prefix, comes back unchanged
// because substr clamps its length.
std::string_view XmiTagKey(std::string_view tag) {
    constexpr std::string_view kPrefix = "UML:";
    return tag.substr(0, kPrefix.size()) == kPrefix ? tag.substr(kPrefix.size()) : tag;
}

// Matches one way only: tag "Class" with wanted "UML:Class" passes 5 < 9 and strips to "Class", so
// true; tag "UML:Class" with wanted "Class" fails both tests. When wanted has no prefix, the
// second test can never hold.
bool XmiTagIs(std::string_view tag, std::string_view wanted) {
    return tag == wanted || (tag.size() < wanted.size() && XmiTagKey(wanted) == tag);
}

const TiXmlElement* XmiChild(const TiXmlNode* node, std::string_view wanted) {
    if (!node) return nullptr;
    for (const TiXmlElement* e = node->FirstChildElement(); e; e = e->NextSiblingElement())
        if (XmiTagIs(e->ValueStr(), wanted)) return e;
    return nullptr;
}

// Leading comment nodes are skipped; the value of a text node is its text, but for an element it
// is the tag name.
std::string FirstChildValue(const TiXmlNode* node) {
    const TiXmlNode* first = node ? node->FirstChild() : nullptr;
    while (first && first->ToComment()) first = first->NextSibling();
    return first ? first->ValueStr() : std::string();
}

// element is dereferenced at once and must not be null, unlike in IsXmiHref. An empty "xmi.id"
// counts as absent, so xmi.id="" with xmi.idref="c1" is a reference.
bool IsXmiReference(const TiXmlElement* element) {
    const char* id = element->Attribute("xmi.id");
    if (id && *id) return false;
    const char* ref = element->Attribute("xmi.idref");
    return (ref && *ref) || IsXmiHref(element);
}

bool IsXmiHref(const TiXmlElement* element) {
    const char* href = element ? element->Attribute("href") : nullptr;
    return href && *href;
}

// Starts at the first "XMI.extension" child and tests every later sibling too, so extensions with
// other elements between them are still searched; the first one holding a "referentPath" gives the
// result.
std::string ReferentPath(const TiXmlElement* element) {
    for (const TiXmlElement* extension = XmiChild(element, "XMI.extension"); extension;
         extension = extension->NextSiblingElement())
        if (XmiTagIs(extension->ValueStr(), "XMI.extension"))
            if (const TiXmlElement* path = XmiChild(extension, "referentPath"))
                return AttrText(path, "xmi.value");
    return std::string();
}

// "datatype::Long" gives "Long"; "a::b::c" gives "c".
std::string LastPathPart(const std::string& path) {
    const auto at = path.rfind("::");
    return at == std::string::npos ? path : path.substr(at + 2);
}

void CollectXmiElements(const TiXmlNode* node, std::string_view tag, XmiElementList& list,
                        bool recurse) {
    if (!node) return;
    for (const TiXmlElement* element = node->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        // Each element is listed before its own descendants, so the list follows document order.
        if (XmiTagIs(element->ValueStr(), tag)) list.push_back(element);
        if (recurse) CollectXmiElements(element, tag, list, true);
    }
}

XmiElementList CollectXmi(const TiXmlNode* node, std::initializer_list<std::string_view> tags) {
    XmiElementList list;
    // Tags are collected one after another, so with {"UML:Class", "Class"} an element written
    // "Class" matches both and is listed twice.
    for (std::string_view tag : tags) CollectXmiElements(node, tag, list, true);
    return list;
}

std::string ChildText(const TiXmlElement* element, std::string_view tag) {
    std::string result;
    if (!element) return result;
    for (const TiXmlElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (!XmiTagIs(e->ValueStr(), tag)) continue;
        const TiXmlNode* first = e->FirstChild();
        while (first && first->ToComment()) first = first->NextSibling();
        if (first) result = first->ValueStr();
    }
    return result;
}

std::string ChildXmiValue(const TiXmlElement* element, std::string_view tag) {
    const TiXmlElement* e = XmiChild(element, tag);
    return e ? AttrText(e, "xmi.value") : std::string();
}

// "java.lang.String" gives "String".
std::string LastNameComponent(const std::string& text) {
    auto pos = text.rfind('.');
    return pos == std::string::npos ? text : text.substr(pos + 1);
}

DsmAttr* FindAttributeByNameAndType(const DsmObject* object, const DsmObject* typeObject,
                                    const std::string& name) {
    if (!object || !typeObject) return nullptr;
    for (DsmAttr* attr : object->attributes)
        if (attr->name == name && attr->type == typeObject->name) return attr;
    return nullptr;
}

// Exact pairs are tried first: ("1", "*") gives "OneOrMore". With an empty upper, lower is read as
// a whole range: "0..*" gives "ZeroOrMore", and an unknown one such as "2..5" is returned as it
// is. Otherwise ("2", "*") gives "range_2_to_many" and ("2", "5") gives "range_2_to_5".
std::string CardinalityName(const std::string& lower, const std::string& upper) {
    struct Row {
        const char* lower;
        const char* upper;
        const char* result;
    };
    static constexpr Row kPairs[] = {
        {"0", "1", "ZeroOrOne"},  {"1", "1", "One"},        {"0", "-1", "ZeroOrMore"},
        {"0", "*", "ZeroOrMore"}, {"*", "*", "ZeroOrMore"}, {"1", "-1", "OneOrMore"},
        {"1", "*", "OneOrMore"},
    };
    for (const Row& row : kPairs)
        if (lower == row.lower && upper == row.upper) return row.result;
    if (upper.empty()) {
        static constexpr Row kRanges[] = {
            {"0..1", "", "ZeroOrOne"},   {"1", "", "One"},           {"1..1", "", "One"},
            {"0..-1", "", "ZeroOrMore"}, {"0..*", "", "ZeroOrMore"}, {"1..-1", "", "OneOrMore"},
            {"1..*", "", "OneOrMore"},
        };
        for (const Row& row : kRanges)
            if (lower == row.lower) return row.result;
        return lower;
    }
    if (upper == "-1" || upper == "*") return "range_" + lower + "_to_many";
    return "range_" + lower + "_to_" + upper;
}

// Any other kind, the empty one included, gives "aggregation".
std::string AggregationRelType(const std::string& kind) {
    if (kind == "composite" || kind == "composition" || kind == "aggregationByValue")
        return "aggregationByValue";
    return "aggregation";
}

}  // namespace imp
