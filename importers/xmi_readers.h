// Element readers of the XMI importer, run by the driver in a fixed order.
// Lists hold the elements in the order the driver collected them.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <tinyxml.h>

#include "importers/xmi_records.h"

namespace imp {

// Name tables, generalizations, stereotypes and tagged values.
void ReadTagDefinitions(const XmiElementList& elements);
void ReadXmi10Names(const XmiElementList& elements);
void ReadXmi11TypeNames(const XmiElementList& elements);
void ReadXmi11Stereotypes(const XmiElementList& elements);
void ReadXmi10Multiplicities(const XmiElementList& elements);
void ReadGeneralizations(const XmiElementList& elements);
void ReadXmi10Abstractions(const XmiElementList& elements);
/// Notes on each object of a cycle of parents which element gives its link in
/// it; the model check refuses the cycle, and the notes name the XMI ids.
void NoteParentCycles();
void ReadStereotypes(const XmiElementList& elements);
void ReadTaggedValues(const XmiElementList& elements);

// Classes, interfaces and associations.
void ReadXmiInterfaces(const XmiElementList& elements);
/// Frees the features of a classifier once they are read, keeping every
/// subtree that holds an element a later reader still visits.
class XmiFeaturePruner {
public:
    /// `later`: the lists read after the classes.
    explicit XmiFeaturePruner(std::initializer_list<const XmiElementList*> later);
    /// `element` is still to be read: its subtree stays.
    void Keep(const TiXmlElement* element);
    void Read(const TiXmlElement* classifier);

private:
    std::unordered_set<const TiXmlNode*> later_;
    std::unordered_set<const TiXmlNode*> keep_;
};
void ReadXmiClasses(const XmiElementList& elements, XmiFeaturePruner* pruner = nullptr);
/// `declaredEnds`: association ends that may stand outside their association
/// (XMI 1.0), which then refers to them by "xmi.idref".
void ReadXmiAssociations(const XmiElementList& elements, const XmiElementList& declaredEnds = {});

/// The class that a reference into another file stands for (a parent, an
/// association end): the class named by the last part of its referent path,
/// made without a uid when the model has none of that name; null when the
/// reference gives no path.
DsmObject* ReferencedClass(const TiXmlElement* reference);

/// Owners, omitted names and referential attributes, after all readers.
void FinishImportedModel();

// Pieces the readers share.

/// Stereotypes and tagged values (with tag definitions) written inside an
/// XMI 1.1/1.2 element, set on `record` as they stand.
template <XmiRecord R>
void ReadStereotypesAndTags(R& record, const TiXmlElement* element);
/// Tagged values and the common UML properties of `element`; XMI 1.1 tag
/// names and property names get `prefix` in front.
template <XmiRecord R>
void ReadXmiProperties(const TiXmlElement* element, R& record, const std::string& prefix);
/// True when the element's stereotype (or tool tag) says "realize".
bool IsRealization(const TiXmlElement* element);
/// Qualified name of the class an association is tagged with, or empty.
std::string AssociationClassName(const TiXmlElement* association);
/// Operations (with parameters) below `element`, appended to `object`.
void ReadXmiOperation(const TiXmlElement* element, DsmObject& object);
/// Attributes below `element`, appended to `object`.
void ReadXmiAttribute(const TiXmlElement* element, DsmObject& object);
/// (lower, upper) bounds of an association end; ("1", "1") when unreadable.
TextPair ReadXmiMultiplicity(const TiXmlElement* end);

/// Enclosing package names, outermost first, each followed by ".".
std::string XmiPackagePrefix(const TiXmlElement* element);
/// True for the tags of classes, interfaces and association classes: the
/// members below such an element belong to it.
bool IsXmiClassifierTag(std::string_view tag);
/// The definitions with `tag` below `element` that belong to it: the walk
/// does not enter nested classifiers or association ends, and references
/// are left out.
void CollectXmiMembers(const TiXmlNode* element, std::string_view tag, XmiElementList& list);
/// `text` with its first byte lower-cased (ASCII letters only).
std::string LowerFirst(std::string text);

}  // namespace imp
