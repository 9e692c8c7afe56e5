#include "importers/xmi_import.h"

#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "importers/xmi_readers.h"
#include "importers/xmi_writer.h"

namespace imp {

namespace {

constexpr std::string_view kFixedOmittedTags[] = {
    "ea_ntype",     "ea_stype",     "gentype",       "style",
    "tagged",       "version",      "complexity",    "phase",
    "status",       "date_created", "date_modified", "ea_type",
    "position",     "ordered",      "lowerBound",    "upperBound",
    "style",        "styleex",      "containment",   "derived",
    "is_final",     "headStyle",    "lineStyle",     "linemode",
    "privatedata5", "rt",           "seqno",         "virtualInheritance"};

constexpr std::string_view kModelTags[] = {"Model_Management.Model", "UML:Model",
                                           "Model_Management.Package", "UML:Package"};

const std::string kBadHeader =
    "*** Unexpected header structure - please use XMI 1.0/1.1 for UML 1.3 schema, without an "
    "in-line DTD";
const char kNoModel[] =
    "*** Model / TopLevel package not found please use XMI 1.0/1.1 for UML 1.3 schema, without "
    "an in-line DTD";

/// Empties records and tables however the import ends.
struct ImportResetGuard {
    ImportResetGuard() { ResetXmiImport(); }
    ~ImportResetGuard() { ResetXmiImport(); }
    ImportResetGuard(const ImportResetGuard&) = delete;
    ImportResetGuard& operator=(const ImportResetGuard&) = delete;
};

/// Where a content walk looks for the elements of a tag.
enum class Region { kRoot, kContent, kModel };

/// The elements of the tags that the content walks read, found in one walk
/// of the document, each list in document order.
class XmiElementIndex {
public:
    XmiElementIndex(std::initializer_list<std::pair<std::string_view, Region>> tags) {
        for (const auto& [tag, region] : tags)
            slots_.emplace(XmiTagKey(tag), Slot{region, XmiTagKey(tag).size() != tag.size(), {}});
    }

    void Build(const TiXmlElement* root, const TiXmlElement* content, const TiXmlElement* model) {
        content_ = content;
        model_ = model;
        Walk(root, Region::kRoot);
    }

    /// The elements of the given tags, one tag after the other.
    XmiElementList Get(std::initializer_list<std::string_view> tags) const {
        XmiElementList list;
        for (std::string_view tag : tags) {
            auto it = slots_.find(XmiTagKey(tag));
            if (it != slots_.end())
                list.insert(list.end(), it->second.elements.begin(), it->second.elements.end());
        }
        return list;
    }

private:
    struct Slot {
        Region region;
        bool prefixed;  // wanted as "UML:..."
        XmiElementList elements;
    };

    void Walk(const TiXmlElement* node, Region region) {
        for (const TiXmlElement* e = node->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const std::string& tag = e->ValueStr();
            const std::string_view key = XmiTagKey(tag);
            auto it = slots_.find(key);
            // A tag wanted without the prefix matches only as written.
            if (it != slots_.end() && it->second.region <= region &&
                (it->second.prefixed || key.size() == tag.size()))
                it->second.elements.push_back(e);
            Region inner = region;
            if (e == content_) inner = Region::kContent;
            if (e == model_) inner = Region::kModel;
            Walk(e, inner);
        }
    }

    std::unordered_map<std::string_view, Slot> slots_;
    const TiXmlElement* content_ = nullptr;
    const TiXmlElement* model_ = nullptr;
};

bool IsXmiClassTag(std::string_view tag) {
    for (std::string_view t : {"UML:Class", "UML:AssociationClass", "Foundation.Core.Class",
                               "Foundation.Core.AssociationClass"})
        if (XmiTagIs(tag, t)) return true;
    return false;
}

/// `the UML:Class "Order" (line 12)`, for a note.
std::string DescribedElement(const TiXmlElement* e, int line) {
    std::string text = "the " + e->ValueStr();
    std::string name = AttrText(e, "name");
    if (name.empty()) name = ChildText(e, "Foundation.Core.ModelElement.name");
    if (!name.empty()) text += " \"" + name + "\"";
    if (line > 0) text += " (line " + std::to_string(line) + ")";
    return CommentText(text);
}

/// Where a reference finds an element by its "xmi.id"; a tagged value looks for
/// classifiers, attributes, operations and parameters alike.
enum class IdTable {
    kNone,
    kElement,
    kMultiplicity,
    kTagDefinition,
    kStereotype,
    kAssociation,
    kRelation
};

// The id tables of the elements of IdTable::kElement, by the order in which the
// references read them: a type reads objects, then type names; a tagged value objects,
// attributes, operations, then parameters. The first table that holds the id decides.
enum IdLookup : unsigned {
    kObjects = 1,
    kTypeNames = 2,
    kAttributes = 4,
    kOperations = 8,
    kParameters = 16,
};
constexpr unsigned kTypeReference[] = {kObjects, kTypeNames};
constexpr unsigned kTaggedValueReference[] = {kObjects, kAttributes, kOperations, kParameters};

struct IdTableRow {
    std::string_view tag;  // as XmiTagKey gives it: "Class" for "UML:Class" and "Class"
    IdTable table;
    unsigned lookups = 0;  // for kElement: the tables the element is entered in
};

/// The elements the importer reads by their id; the others (a tool's diagram
/// widgets, which repeat the id of the element they show) no reference finds.
constexpr IdTableRow kIdTables[] = {
    {"Class", IdTable::kElement, kObjects | kTypeNames},
    {"AssociationClass", IdTable::kElement, kObjects | kTypeNames},
    {"Interface", IdTable::kElement, kObjects | kTypeNames},
    {"DataType", IdTable::kElement, kTypeNames},
    {"Enumeration", IdTable::kElement, kTypeNames},
    {"Actor", IdTable::kElement, kTypeNames},
    {"EAStub", IdTable::kElement, kObjects | kTypeNames},
    {"Foundation.Core.Class", IdTable::kElement, kObjects | kTypeNames},
    {"Foundation.Core.AssociationClass", IdTable::kElement, kObjects | kTypeNames},
    {"Foundation.Core.Interface", IdTable::kElement, kObjects | kTypeNames},
    {"Foundation.Core.DataType", IdTable::kElement, kTypeNames},
    {"Attribute", IdTable::kElement, kAttributes},
    {"Foundation.Core.Attribute", IdTable::kElement, kAttributes},
    {"Operation", IdTable::kElement, kOperations},
    {"Foundation.Core.Operation", IdTable::kElement, kOperations},
    {"Parameter", IdTable::kElement, kParameters},
    {"Foundation.Core.Parameter", IdTable::kElement, kParameters},
    {"Foundation.Data_Types.Multiplicity", IdTable::kMultiplicity},
    {"TagDefinition", IdTable::kTagDefinition},
    {"Stereotype", IdTable::kStereotype},
    {"Foundation.Extension_Mechanisms.Stereotype", IdTable::kStereotype},
    {"Association", IdTable::kAssociation},
    {"AssociationEnd", IdTable::kAssociation},
    {"Foundation.Core.Association", IdTable::kAssociation},
    {"Foundation.Core.AssociationEnd", IdTable::kAssociation},
    {"Generalization", IdTable::kRelation},
    {"Abstraction", IdTable::kRelation},
    {"Dependency", IdTable::kRelation},
    {"Foundation.Core.Generalization", IdTable::kRelation},
    {"Foundation.Core.Abstraction", IdTable::kRelation},
};

const IdTableRow* IdRowOf(std::string_view tag) {
    const std::string_view key = XmiTagKey(tag);
    for (const IdTableRow& row : kIdTables)
        if (row.tag == key) return &row;
    return nullptr;
}

/// What the references find of two elements of different tags and one id: the
/// end of the note.
const char* WhatReferencesFind(const TiXmlElement* first, const TiXmlElement* second) {
    const IdTableRow* a = IdRowOf(first->ValueStr());
    const IdTableRow* b = IdRowOf(second->ValueStr());
    const char* kEither = "; a reference to the id may find either.";
    if (!a || !b || a->lookups == 0 || b->lookups == 0) return kEither;
    bool findsFirst = false;
    bool findsSecond = false;
    for (const auto& chain : {std::span<const unsigned>(kTypeReference),
                              std::span<const unsigned>(kTaggedValueReference)}) {
        for (const unsigned table : chain) {
            const bool inFirst = (a->lookups & table) != 0;
            const bool inSecond = (b->lookups & table) != 0;
            // One table holding both keeps the one its reader enters last.
            if (inFirst && inSecond) return kEither;
            findsFirst = findsFirst || inFirst;
            findsSecond = findsSecond || inSecond;
            if (inFirst || inSecond) break;
        }
    }
    if (findsFirst && findsSecond) return kEither;
    return findsFirst ? "; a reference to the id finds the first."
                      : "; a reference to the id finds the second.";
}

IdTable IdTableOf(std::string_view tag) {
    const IdTableRow* row = IdRowOf(tag);
    return row ? row->table : IdTable::kNone;
}

/// A "--" line for each element whose "xmi.id" an element before it in the same
/// table has: the tables that references go through keep the later one.
std::string RepeatedIdNotes(const TiXmlElement* root, const ElementStarts& starts,
                            const std::string& path, os::FileSystem& fs) {
    struct Seen {
        const TiXmlElement* element;
        size_t ordinal;
    };
    struct Key {
        std::string_view id;  // the texts stay in the tree
        IdTable table;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<std::string_view>()(k.id) ^ static_cast<size_t>(k.table);
        }
    };
    std::unordered_map<Key, Seen, KeyHash> first;
    std::vector<std::pair<Seen, Seen>> repeats;
    size_t ordinal = 0;
    std::vector<const TiXmlElement*> pending{root};
    while (!pending.empty()) {
        const TiXmlElement* e = pending.back();
        pending.pop_back();
        const Seen here{e, ordinal++};
        if (const char* id = e->Attribute("xmi.id"); id && *id) {
            if (const IdTable table = IdTableOf(e->ValueStr()); table != IdTable::kNone) {
                auto [it, fresh] = first.try_emplace(Key{id, table}, here);
                if (!fresh) repeats.emplace_back(it->second, here);
            }
        }
        const size_t before = pending.size();
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            pending.push_back(c);
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(before), pending.end());
    }
    if (repeats.empty()) return std::string();
    // The loading's lines are taken where its start tags are the tree's elements, as in
    // any file the parser reads as it is written; else the file is read again for them.
    bool trusted = starts.lines.size() == ordinal;
    std::vector<size_t> ordinals;
    for (const auto& [a, b] : repeats)
        for (const Seen& s : {a, b}) {
            ordinals.push_back(s.ordinal);
            trusted = trusted && starts.names[s.ordinal] == ElementNameHash(s.element->ValueStr());
        }
    std::vector<int> lines;
    if (trusted)
        for (size_t o : ordinals) lines.push_back(starts.lines[o]);
    else
        lines = ElementLines(path, fs, ordinals);
    std::string notes;
    for (size_t i = 0; i < repeats.size(); ++i) {
        const TiXmlElement* a = repeats[i].first.element;
        const TiXmlElement* b = repeats[i].second.element;
        notes += "-- Two elements have the xmi.id \"" + CommentText(AttrText(a, "xmi.id")) +
                 "\": " + DescribedElement(a, lines[2 * i]) + " and " +
                 DescribedElement(b, lines[2 * i + 1]);
        if (a->ValueStr() != b->ValueStr())
            notes += WhatReferencesFind(a, b);
        else if (IsXmiClassTag(a->ValueStr()))
            notes +=
                "; the attributes and operations of both are read into the second, which a "
                "reference to the id finds.";
        else
            notes += "; a reference to the id finds the second.";
        notes += kXmiLineEnd;
    }
    return notes;
}

/// Whether a tag is one of the XMI 1.x layouts of UML: "UML:Class", or a long
/// name such as "Foundation.Core.Class"; XMI's own "XMI.extension" is neither.
bool IsStandardUmlTag(std::string_view tag) {
    if (tag.substr(0, 4) == "UML:") return true;
    return tag.find('.') != std::string_view::npos && tag.substr(0, 4) != "XMI.";
}

bool HasId(const TiXmlElement* e) { return e->Attribute("xmi.id") || e->Attribute("XMI.id"); }

/// The first element below `model` (its tag, for the message), when no element
/// below it has a tag of a standard layout; null when one has, or none is there.
const TiXmlElement* OnlyForeignElements(const TiXmlElement* model) {
    const TiXmlElement* first = nullptr;
    std::vector<const TiXmlElement*> pending{model};
    while (!pending.empty()) {
        const TiXmlElement* e = pending.back();
        pending.pop_back();
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            if (IsStandardUmlTag(c->ValueStr())) return nullptr;
            // An element with an id (Argo/UML's "XMI.id") shows the layout best.
            if (!first || (!HasId(first) && HasId(c))) first = c;
            pending.push_back(c);
        }
    }
    return first;
}

/// The refusal of a document that gave no object because its model is written
/// in another layout (Argo/UML 0.7's "<Class XMI.id=...>"); "" otherwise.
std::string NoReadableElement(const TiXmlElement* root, const std::string& path,
                              os::FileSystem& fs) {
    const TiXmlElement* content = XmiChild(root, "XMI.content");
    const TiXmlElement* model = nullptr;
    for (std::string_view tag : kModelTags)
        if ((model = XmiChild(content, tag))) break;
    const TiXmlElement* foreign = model ? OnlyForeignElements(model) : nullptr;
    if (!foreign) return std::string();
    return "*** The file " + path + " holds no element that can be read: its <" +
           model->ValueStr() + "> element" + ElementPlace(path, fs, model->ValueStr()) +
           " holds <" + foreign->ValueStr() +
           "> and the like, not the UML elements of XMI 1.0, 1.1 or 1.2 (<UML:Class>, "
           "<Foundation.Core.Class>), so the file holds no model.";
}

}  // namespace

bool& XmiKeepFalse() { return keepFalseValues(); }
bool& XmiSourceOnlyRelations() { return sourceOnlyRelations(); }

ImportResult ImportXmiFile(const std::string& path, os::FileSystem& fs, std::ostream& out,
                           std::string excludedTags) {
    return ConvertXmiFile(path, fs, out, std::move(excludedTags));
}

void BuildOmittedTagSet(const std::string& excludedTags) {
    auto& tags = omittedTags();
    if (excludedTags.empty()) {
        for (std::string_view tag : kFixedOmittedTags) tags.emplace(tag);
        return;
    }
    std::string::size_type start = 0;
    while (start <= excludedTags.size()) {
        auto comma = excludedTags.find(',', start);
        if (comma == std::string::npos) comma = excludedTags.size();
        if (comma > start) tags.insert(excludedTags.substr(start, comma - start));
        start = comma + 1;
    }
}

ImportResult ConvertXmiFile(const std::string& path, os::FileSystem& fs, std::ostream& out,
                            std::string excludedTags) {
    BuildOmittedTagSet(excludedTags);
    importError().clear();
    ImportResetGuard reset;
    ImportResult result;
    TiXmlDocument doc;
    ElementStarts starts;
    if (!LoadImportDocument(doc, path, fs, out, result, &starts)) return result;
    const TiXmlElement* root = doc.RootElement();
    std::string repeatedIds;
    if (!root) {
        importError() = "Error: The file " + path + " does not contain correct XML syntax";
    } else {
        // Before the reading, which frees the features it is done with.
        repeatedIds = RepeatedIdNotes(root, starts, path, fs);
        ReadXmiDocument(root);
        if (importError().empty() && importedObjects().empty())
            importError() = NoReadableElement(root, path, fs);
    }
    if (importError() == kBadHeader) {
        // An XMI 1.x document (or one without a version) that only lacks its header.
        const std::string version = AttrText(root, "xmi.version");
        importError() = "*** The file " + path + " has no XMI.header: an XMI " +
                        (version.empty() ? std::string("1.x") : version) +
                        " document holds one in its XMI element" +
                        ElementPlace(path, fs, root->ValueStr()) + ".";
    } else if (importError() == kNoModel) {
        // Nothing to find a model in: say so, and where, rather than point at the schema.
        const TiXmlElement* content = XmiChild(root, "XMI.content");
        if (!content)
            importError() = "*** The file " + path + " is not a UML model: its " +
                            root->ValueStr() + " element" +
                            ElementPlace(path, fs, root->ValueStr()) +
                            " has no XMI.content, so the file holds no model.";
        else if (!content->FirstChildElement())
            importError() = "*** The file " + path + " is not a UML model: its XMI.content" +
                            ElementPlace(path, fs, content->ValueStr()) +
                            " is empty, so the file holds no model.";
    }
    // The records hold copies of all they need: the tree can go before the text is written.
    doc.Clear();
    if (!importError().empty()) {
        result.converted = false;
        result.reason = CommentText(importError());
        return result;
    }
    out << repeatedIds;
    WriteImportedModel(out);
    return result;
}

namespace {

/// What a document without an XMI 1.x header holds instead, for the message.
std::string FoundInstead(const TiXmlElement* root) {
    std::string version = AttrText(root, "xmi:version");
    if (version.empty()) {
        version = AttrText(root, "xmi.version");
        if (version.compare(0, 2, "1.") == 0) version.clear();
    }
    if (!version.empty()) return " (found XMI version " + version + ")";
    if (root->ValueStr() != "XMI") return " (found the root element <" + root->ValueStr() + ">)";
    return std::string();
}

}  // namespace

void ReadXmiDocument(const TiXmlElement* root) {
    if (!XmiChild(root, "XMI.header")) {
        importError() = kBadHeader + FoundInstead(root);
        return;
    }
    const std::string version = AttrText(root, "xmi.version");
    isXmi10() = version == "1.0";
    isXmi11() = version == "1.1";
    isXmi12() = version == "1.2";

    const TiXmlElement* content = XmiChild(root, "XMI.content");
    const TiXmlElement* model = nullptr;
    for (std::string_view tag : kModelTags)
        if ((model = XmiChild(content, tag))) break;
    if (!model) {
        importError() = kNoModel;
        return;
    }
    importedModelName() = ChildText(model, "Foundation.Core.ModelElement.name");
    if (importedModelName().empty()) importedModelName() = AttrText(model, "name");

    if (isXmi10()) {
        std::cerr << "-- Converting an XMI v1.0 file..." << kXmiLineEnd << std::flush;
        ReadXmi10Content(content, model);
    } else if (isXmi11() || isXmi12()) {
        std::cerr << (isXmi11() ? "-- Converting an XMI v1.1 file..."
                                : "-- Converting an XMI v1.2 file...")
                  << kXmiLineEnd << std::flush;
        ReadXmi11Content(content, model);
    }
}

void ReadXmi10Content(const TiXmlElement* content, const TiXmlElement* model) {
    XmiElementIndex index({{"UML:TagDefinition", Region::kContent},
                           {"Foundation.Core.ModelElement.name", Region::kModel},
                           {"Foundation.Core.Interface", Region::kModel},
                           {"Foundation.Core.Class", Region::kModel},
                           {"Foundation.Core.AssociationClass", Region::kModel},
                           {"Foundation.Data_Types.Multiplicity", Region::kModel},
                           {"Foundation.Core.Association", Region::kModel},
                           {"Foundation.Core.AssociationEnd", Region::kModel},
                           {"Foundation.Extension_Mechanisms.Stereotype", Region::kModel},
                           {"Foundation.Core.Generalization", Region::kModel},
                           {"Foundation.Core.Abstraction", Region::kModel},
                           {"Foundation.Extension_Mechanisms.TaggedValue", Region::kContent}});
    index.Build(content->Parent()->ToElement(), content, model);
    ReadTagDefinitions(index.Get({"UML:TagDefinition"}));
    ReadXmi10Names(index.Get({"Foundation.Core.ModelElement.name"}));
    ReadXmiInterfaces(index.Get({"Foundation.Core.Interface"}));
    ReadXmiClasses(index.Get({"Foundation.Core.Class", "Foundation.Core.AssociationClass"}));
    ReadXmi10Multiplicities(index.Get({"Foundation.Data_Types.Multiplicity"}));
    ReadXmiAssociations(
        index.Get({"Foundation.Core.Association", "Foundation.Core.AssociationClass"}),
        index.Get({"Foundation.Core.AssociationEnd"}));
    ReadStereotypes(index.Get({"Foundation.Extension_Mechanisms.Stereotype"}));
    ReadGeneralizations(index.Get({"Foundation.Core.Generalization"}));
    ReadXmi10Abstractions(index.Get({"Foundation.Core.Abstraction"}));
    NoteParentCycles();
    ReadTaggedValues(index.Get({"Foundation.Extension_Mechanisms.TaggedValue"}));
    FinishImportedModel();
}

void ReadXmi11Content(const TiXmlElement* content, const TiXmlElement* model) {
    XmiElementIndex index({{"UML:TagDefinition", Region::kContent},
                           {"UML:Class", Region::kModel},
                           {"UML:AssociationClass", Region::kModel},
                           {"UML:Interface", Region::kModel},
                           {"UML:DataType", Region::kModel},
                           {"UML:Enumeration", Region::kModel},
                           {"UML:Actor", Region::kModel},
                           {"EAStub", Region::kRoot},
                           {"UML:Stereotype", Region::kModel},
                           {"UML:Association", Region::kModel},
                           {"UML:Abstraction", Region::kModel},
                           {"UML:Generalization", Region::kModel},
                           {"UML:Dependency", Region::kModel},
                           {"UML:TaggedValue", Region::kContent}});
    index.Build(content->Parent()->ToElement(), content, model);
    ReadTagDefinitions(index.Get({"UML:TagDefinition"}));
    ReadXmi11TypeNames(index.Get({"UML:Class", "UML:Interface", "UML:DataType", "UML:Enumeration",
                                  "UML:Actor", "UML:AssociationClass", "EAStub"}));
    const XmiElementList stereotypes = index.Get({"UML:Stereotype"});
    ReadXmi11Stereotypes(stereotypes);
    ReadXmiInterfaces(index.Get({"UML:Interface"}));
    const XmiElementList classes = index.Get({"UML:Class", "UML:AssociationClass", "EAStub"});
    const XmiElementList associations = index.Get({"UML:Association", "UML:AssociationClass"});
    const XmiElementList generalizations =
        index.Get({"UML:Abstraction", "UML:Generalization", "UML:Dependency"});
    const XmiElementList taggedValues = index.Get({"UML:TaggedValue"});
    {
        // The features are most of a large document: each class's go once read.
        XmiFeaturePruner pruner({&associations, &generalizations, &stereotypes, &taggedValues});
        ReadXmiClasses(classes, &pruner);
    }
    ReadXmiAssociations(associations);
    ReadGeneralizations(generalizations);
    NoteParentCycles();
    ReadStereotypes(stereotypes);
    ReadTaggedValues(taggedValues);
    FinishImportedModel();
}

}  // namespace imp
