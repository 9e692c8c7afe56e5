// Records and lookup tables of the XMI importer. The readers fill them from
// the whole document, the writer turns them into DSM text, and the reset at
// the end of every import frees them. One import at a time per process.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "importers/import_common.h"

namespace imp {

/// Named values of a record, unique keys in byte order of the keys.
using Characteristics = std::map<std::string, std::string>;

struct DsmAttr;
struct DsmOperation;
struct DsmParam;

/// A class, an interface or a stub of either.
struct DsmObject {
    Characteristics characteristics;
    std::string type;        // stays empty
    std::string name;        // qualified name
    std::string simpleName;  // own name; empty for interfaces
    std::vector<DsmObject*> parents;
    /// For each parent, the kind and XMI id of the element that gave it
    /// ("generalization \"g1\""), for the notes that point back into the file.
    std::vector<std::string> parentSources;
    std::vector<DsmAttr*> attributes;
    std::vector<DsmOperation*> operations;
    DsmObject* owner = nullptr;
    std::vector<DsmObject*> nested;
    /// The class or interface element read into this object, and the object
    /// of the classifier element that encloses it in the document (if any).
    const TiXmlElement* element = nullptr;
    DsmObject* enclosing = nullptr;
    /// What was appended to the name to free it from an earlier object's
    /// ("_2" ...); empty when the name is the model's own.
    std::string renameSuffix;
    /// "--" lines written above the object, each with its line end.
    std::string notes;
};

/// An attribute, an association end or a referential attribute.
struct DsmAttr {
    Characteristics characteristics;
    std::string type = "String";
    std::string name;
    std::string initValue;
    DsmAttr* partner = nullptr;
    bool typeIsInterface = false;
    /// What was appended to a role name that an attribute of the class holds.
    std::string renameSuffix;
    /// "--" lines written above the attribute, each with its line end.
    std::string notes;
};

struct DsmOperation {
    Characteristics characteristics;
    std::string type;  // return type
    std::string name;
    std::vector<DsmParam*> params;
    /// "--" lines written above the operation (its parameters' too).
    std::string notes;
};

struct DsmParam {
    Characteristics characteristics;
    std::string type = "String";
    std::string name;
    std::string defaultValue;
};

// Record creation. Every record of an import is made here, whether or not it
// ends up attached to an object; `ResetXmiImport` frees them all.
DsmObject* NewDsmObject();  // not appended to importedObjects
DsmAttr* NewDsmAttr();
DsmOperation* NewDsmOperation();
DsmParam* NewDsmParam();
/// Frees a record made by `NewDsmAttr` at once (a discarded association end).
/// The caller takes it out of every list and table first.
void DiscardDsmAttr(DsmAttr* attr);

// Characteristic operations, for every record type.
template <class R>
concept XmiRecord = requires(R& r) {
    r.characteristics;
};

/// Inserts the pair; an existing value of the key stays.
template <XmiRecord R>
void SetCharacteristic(R& r, const std::string& key, const std::string& value) {
    r.characteristics.emplace(key, value);
}
template <XmiRecord R>
void SetFlag(R& r, const std::string& key) {
    SetCharacteristic(r, key, "true");
}
/// The new value wins.
template <XmiRecord R>
void ReplaceCharacteristic(R& r, const std::string& key, const std::string& value) {
    r.characteristics.insert_or_assign(key, value);
}
template <XmiRecord R>
void RemoveCharacteristic(R& r, const std::string& key) {
    r.characteristics.erase(key);
}
template <XmiRecord R>
bool HasCharacteristic(const R& r, const std::string& key) {
    return r.characteristics.count(key) != 0;
}
/// The value, or the empty text when the key is absent.
template <XmiRecord R>
std::string GetCharacteristic(const R& r, const std::string& key) {
    auto it = r.characteristics.find(key);
    return it == r.characteristics.end() ? std::string() : it->second;
}
// The same through record pointers (never null).
template <XmiRecord R>
void SetCharacteristic(R* r, const std::string& key, const std::string& value) {
    SetCharacteristic(*r, key, value);
}
template <XmiRecord R>
void SetFlag(R* r, const std::string& key) {
    SetFlag(*r, key);
}
template <XmiRecord R>
void ReplaceCharacteristic(R* r, const std::string& key, const std::string& value) {
    ReplaceCharacteristic(*r, key, value);
}
template <XmiRecord R>
void RemoveCharacteristic(R* r, const std::string& key) {
    RemoveCharacteristic(*r, key);
}
template <XmiRecord R>
bool HasCharacteristic(const R* r, const std::string& key) {
    return HasCharacteristic(*r, key);
}
template <XmiRecord R>
std::string GetCharacteristic(const R* r, const std::string& key) {
    return GetCharacteristic(*r, key);
}

/// SetFlag (dest, "is_dest"), then every pair of `src` but "is_src" replaces
/// the destination's value.
template <XmiRecord S, XmiRecord D>
void CopyCharacteristicsToDest(const S& src, D& dest) {
    SetFlag(dest, "is_dest");
    for (const auto& [key, value] : src.characteristics)
        if (key != "is_src") ReplaceCharacteristic(dest, key, value);
}
template <XmiRecord S, XmiRecord D>
void CopyCharacteristicsToDest(const S* src, D* dest) {
    CopyCharacteristicsToDest(*src, *dest);
}

/// Table from text keys to T. Looking a key up with [] inserts an empty value
/// (null, empty text, pair of empty texts) when the key is absent.
template <class T>
class string_map {
public:
    T& operator[](const std::string& key) { return map_[key]; }
    /// The value stored for the key, or an empty value; never inserts.
    T Lookup(const std::string& key) const {
        auto it = map_.find(key);
        return it == map_.end() ? T() : it->second;
    }
    bool Contains(const std::string& key) const { return map_.count(key) != 0; }
    void Erase(const std::string& key) { map_.erase(key); }
    void Clear() { map_.clear(); }
    size_t Size() const { return map_.size(); }

private:
    std::unordered_map<std::string, T> map_;
};

using TextPair = std::pair<std::string, std::string>;

// The twelve lookup tables; "id" is an element's "xmi.id".
string_map<DsmObject*>& objectById();
string_map<DsmObject*>& interfaceByQName();
string_map<DsmObject*>& classByQName();
string_map<DsmAttr*>& srcEndByAssocId();
string_map<DsmAttr*>& destEndByAssocId();
string_map<DsmAttr*>& attributeById();
string_map<DsmOperation*>& operationById();
string_map<DsmParam*>& paramById();
string_map<TextPair>& multiplicityById();
string_map<std::string>& typeNameById();
string_map<std::string>& tagDefNameById();
string_map<std::string>& stereotypeNameById();

// Other process-wide state of the XMI importer.
std::vector<DsmObject*>& importedObjects();  // every object in creation order
std::string& importedModelName();
std::string& importError();
bool& keepFalseValues();
bool& sourceOnlyRelations();
std::set<std::string>& omittedTags();  // only grows
bool& isXmi10();
bool& isXmi11();
bool& isXmi12();
int32_t& anonymousNameCounter();  // starts at 1, never reset

inline constexpr std::string_view kXmiLineEnd = "\n";
inline constexpr std::string_view kPluralSuffix = "s";

/// Frees every record of the import, empties importedObjects,
/// importedModelName, importError and the twelve tables. omittedTags, the
/// switches, the version flags and anonymousNameCounter stay.
void ResetXmiImport();

/// Next number of the generated names ("null", "null_2", ...) of unnamed
/// classes and interfaces, per package prefix; emptied by the reset.
std::unordered_map<std::string, int32_t>& unnamedObjectCounts();

// Element helpers. Attribute names compare exactly; a wanted tag "UML:X"
// also matches an element written without the prefix, "X".
using XmiElementList = std::vector<const TiXmlElement*>;

/// Whether the element tag `tag` is the wanted tag.
bool XmiTagIs(std::string_view tag, std::string_view wanted);
/// `tag` without a "UML:" prefix.
std::string_view XmiTagKey(std::string_view tag);
/// The first direct child element that is the wanted tag, or null.
const TiXmlElement* XmiChild(const TiXmlNode* node, std::string_view wanted);
/// The value of the first child node, or the empty text.
std::string FirstChildValue(const TiXmlNode* node);
/// True for an element that only refers to a definition elsewhere: it has an
/// "xmi.idref" or an "href", and no "xmi.id".
bool IsXmiReference(const TiXmlElement* element);
/// True for an element that refers into another file by its "href".
bool IsXmiHref(const TiXmlElement* element);
/// The path a tool writes beside such a reference, in an "XMI.extension"
/// ("referentPath" with "xmi.value" "datatype::Long"); empty without one.
std::string ReferentPath(const TiXmlElement* element);
/// The part after the last "::"; the whole text without one.
std::string LastPathPart(const std::string& path);

/// Appends every element with `tag` among the children of `node` (and, with
/// `recurse`, all their descendants) in document order. Comments and other
/// nodes that are not elements are passed over.
void CollectXmiElements(const TiXmlNode* node, std::string_view tag, XmiElementList& list,
                        bool recurse);
/// Every element of the given tags below `node`, one tag after the other.
XmiElementList CollectXmi(const TiXmlNode* node, std::initializer_list<std::string_view> tags);
/// The value of the first child node of a direct child element `tag`; the
/// last such child that has a child node wins; empty when none has one.
std::string ChildText(const TiXmlElement* element, std::string_view tag);
/// The "xmi.value" of the first direct child element `tag`, or empty.
std::string ChildXmiValue(const TiXmlElement* element, std::string_view tag);
/// The part after the last full stop; the whole text without one.
std::string LastNameComponent(const std::string& text);
/// The first attribute of `object` named `name` whose type is the qualified
/// name of `typeObject`; null when none.
DsmAttr* FindAttributeByNameAndType(const DsmObject* object, const DsmObject* typeObject,
                                    const std::string& name);
std::string CardinalityName(const std::string& lower, const std::string& upper);
std::string AggregationRelType(const std::string& kind);

}  // namespace imp
