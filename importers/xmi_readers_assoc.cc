// Associations of the XMI importer: two raw referential attributes per
// two-ended association, completed later by FinishImportedModel.
#include <unordered_map>

#include "importers/xmi_readers.h"

namespace imp {

namespace {

/// A "lo..hi" text; a single bound n reads as n..n.
TextPair SplitMultiplicityText(const std::string& text) {
    // Splits at the first "..": "0..*" gives ("0", "*"), and "1" gives ("1", "1").
    auto dots = text.find("..");
    if (dots == std::string::npos) return TextPair(text, text);
    return TextPair(text.substr(0, dots), text.substr(dots + 2));
}

/// The class at an association end; a reference into another file without a
/// path leaves the reference in `unnamed`.
DsmObject* EndClass(const TiXmlElement* end, std::string& unnamed) {
    // Gathers candidate type elements below the end, then adds the XMI 1.0 references held in the
    // end's type child.
    XmiElementList refs =
        CollectXmi(end, {"UML:Classifier", "Foundation.Core.Classifier", "Foundation.Core.Class",
                         "UML:Class", "UML:Interface", "UML:AssociationClass"});
    if (const TiXmlNode* typeHolder = XmiChild(end, "Foundation.Core.AssociationEnd.type"))
        CollectXmiElements(typeHolder, "XMI.reference", refs, true);
    // Only a single candidate is used. With none or several, the end falls back to its "type" or
    // "participant" attribute.
    if (refs.size() == 1 && IsXmiHref(refs[0])) {
        DsmObject* referenced = ReferencedClass(refs[0]);
        if (!referenced) unnamed = AttrText(refs[0], "href");
        return referenced;
    }
    if (refs.size() == 1) return objectById().Lookup(AttrText(refs[0], "xmi.idref"));
    // The attribute forms: "type" (UML 1.3), "participant" (UML 1.4).
    for (const char* attr : {"type", "participant"}) {
        const std::string id = AttrText(end, attr);
        if (!id.empty()) return objectById().Lookup(id);
    }
    return nullptr;
}

std::string EndName(const TiXmlElement* end) {
    std::string name = ChildText(end, "Foundation.Core.ModelElement.name");
    return name.empty() ? AttrText(end, "name") : name;
}

/// The end's aggregation kind in the XMI 1.1 form, or empty.
std::string AggregationAttr(const TiXmlElement* end) {
    // Only these three kinds count. "none" or any other value gives empty, so no aggregation is
    // recorded.
    std::string kind = AttrText(end, "aggregation");
    return kind == "aggregate" || kind == "composite" || kind == "shared" ? kind : std::string();
}

/// XMI 1.0 form: whether the end has an aggregation child other than "none".
bool AggregationChild(const TiXmlElement* end, std::string& kind) {
    // Sets `kind` even when the value is "none". If there is no child, the caller's `kind` is left
    // as it was.
    const TiXmlElement* child = XmiChild(end, "Foundation.Core.AssociationEnd.aggregation");
    if (!child) return false;
    kind = AttrText(child, "xmi.value");
    return kind != "none";
}

}  // namespace

TextPair ReadXmiMultiplicity(const TiXmlElement* end) {
    XmiElementList multiplicities =
        CollectXmi(end, {"Foundation.Data_Types.Multiplicity", "UML:Multiplicity"});
    // A single multiplicity element is read in one of three ways: by its id through the XMI 1.0
    // table, through nested lower/upper children, or through one range's attributes. A childless
    // element without a usable id falls through to the end's "multiplicity" attribute.
    if (multiplicities.size() == 1) {
        const TiXmlElement* m = multiplicities[0];
        std::string id = AttrText(m, "xmi.id");
        if (id.empty()) id = AttrText(m, "xmi.idref");
        if (!id.empty() && isXmi10()) return multiplicityById().Lookup(id);
        if (m->FirstChild()) {
            XmiElementList lower = CollectXmi(m, {"Foundation.Data_Types.MultiplicityRange.lower"});
            XmiElementList upper = CollectXmi(m, {"Foundation.Data_Types.MultiplicityRange.upper"});
            if (lower.size() == 1 && upper.size() == 1)
                return TextPair(FirstChildValue(lower[0]), FirstChildValue(upper[0]));
            XmiElementList ranges = CollectXmi(m, {"UML:MultiplicityRange"});
            if (ranges.size() == 1)
                return TextPair(AttrText(ranges[0], "lower"), AttrText(ranges[0], "upper"));
            return TextPair("1", "1");
        }
    }
    std::string text = AttrText(end, "multiplicity");
    if (!text.empty()) return SplitMultiplicityText(text);
    return TextPair("1", "1");
}

void ReadXmiAssociations(const XmiElementList& elements, const XmiElementList& declaredEnds) {
    // Read once per call. In source-only mode each association yields one record and no
    // destination records.
    const bool sourceOnly = sourceOnlyRelations();
    // Ends written beside their association, which refers to them by id.
    std::unordered_map<std::string, const TiXmlElement*> endById;
    // Indexes the XMI 1.0 ends written outside their association, so that the reference ends
    // collected below can be swapped for the full elements.
    for (const TiXmlElement* end : declaredEnds)
        if (!IsXmiReference(end)) {
            const std::string endId = AttrText(end, "xmi.id");
            if (!endId.empty()) endById.emplace(endId, end);
        }
    for (const TiXmlElement* a : elements) {
        if (IsXmiReference(a)) continue;
        const std::string id = AttrText(a, "xmi.id");
        // The uid falls back to the xmi.id. An unnamed association takes the next value of the
        // shared counter, for example "anon_3".
        std::string uid = AttrText(a, "xmi.uuid");
        if (uid.empty()) uid = id;
        std::string name = ChildText(a, "Foundation.Core.ModelElement.name");
        if (name.empty()) name = AttrText(a, "name");
        if (name.empty()) name = "anon_" + std::to_string(anonymousNameCounter()++);

        DsmAttr* src = NewDsmAttr();
        src->name = name;
        if (!sourceOnly) SetFlag(src, "is_src");
        // Keyed by the association id, so that FinishImportedModel can find this end record. It is
        // erased again if the association turns out not to have two ends.
        srcEndByAssocId()[id] = src;
        SetCharacteristic(src, "attr_uid", uid);
        ReadXmiProperties(a, *src, std::string());

        DsmAttr* dest = nullptr;
        if (!sourceOnly) {
            dest = NewDsmAttr();
            dest->name = name;
            SetFlag(dest, "is_dest");
            destEndByAssocId()[id] = dest;
            SetCharacteristic(dest, "attr_uid", uid);
            ReadXmiProperties(a, *dest, std::string());
            // The two records refer to each other. Each one sits on one end's class and is typed
            // by the class at the other end.
            src->partner = dest;
            dest->partner = src;
        }
        // Both records, the source first; the destination is absent in
        // source-only mode.
        auto onBoth = [&](auto&& change) {
            change(*src);
            if (dest) change(*dest);
        };

        const std::string visibility = AttrText(a, "visibility");
        if (!visibility.empty())
            onBoth([&](DsmAttr& r) { SetCharacteristic(r, "access", visibility); });

        XmiElementList ends =
            CollectXmi(a, {"Foundation.Core.AssociationEnd", "UML:AssociationEnd"});
        // Iterates by reference so that each reference end is replaced in place. A reference with
        // no declared end stays as it is.
        for (const TiXmlElement*& end : ends)
            if (IsXmiReference(end)) {
                auto declared = endById.find(AttrText(end, "xmi.idref"));
                if (declared != endById.end()) end = declared->second;
            }
        // Associations with more or fewer than two ends produce nothing. The map entries are
        // erased before the records are discarded, so the maps never hold discarded records.
        if (ends.size() != 2) {
            srcEndByAssocId().Erase(id);
            destEndByAssocId().Erase(id);
            DiscardDsmAttr(src);
            if (dest) DiscardDsmAttr(dest);
            continue;
        }
        const TiXmlElement* e1 = ends[0];
        const TiXmlElement* e2 = ends[1];

        // The aggregating end's record is flagged, and the rel_type goes on both records. The
        // checks run in order, so the last kind found wins; for example, a composite e2 overrides
        // a shared e1.
        auto aggregate = [&](DsmAttr* aggregator, const std::string& kind) {
            if (aggregator) SetFlag(aggregator, "is_aggregator");
            const std::string relType = AggregationRelType(kind);
            onBoth([&](DsmAttr& r) { SetCharacteristic(r, "rel_type", relType); });
        };
        std::string kind;
        if (!(kind = AggregationAttr(e1)).empty()) aggregate(src, kind);
        if (AggregationChild(e1, kind)) aggregate(src, kind);
        if (!(kind = AggregationAttr(e2)).empty()) aggregate(dest, kind);
        if (AggregationChild(e2, kind)) aggregate(dest, kind);

        // The record at one end is typed by the class at the other; an end
        // that names no class leaves that type empty, with a word.
        auto unnamedEnd = [&](DsmAttr* other, const std::string& href) {
            if (!other || href.empty()) return;
            other->type.clear();
            other->notes += "-- The other end of the association \"" + CommentText(name) +
                            "\" has no name, only the reference \"" + CommentText(href) +
                            "\": the type is left empty." + std::string(kXmiLineEnd);
        };
        std::string unnamed;
        TextPair bounds = ReadXmiMultiplicity(e1);
        const std::string srcCard = CardinalityName(bounds.first, bounds.second);
        onBoth([&](DsmAttr& r) { SetCharacteristic(r, "src_cardinality", srcCard); });
        // The class at the first end owns the source record and types the destination. For
        // example, with Order at e1 and Item at e2, src sits on Order with type Item.
        if (DsmObject* c1 = EndClass(e1, unnamed)) {
            c1->attributes.push_back(src);
            if (dest) dest->type = c1->name;
        }
        unnamedEnd(dest, unnamed);
        // Cleared so that an unnamed reference at the first end is not reported again for the
        // second end.
        unnamed.clear();
        bounds = ReadXmiMultiplicity(e2);
        const std::string destCard = CardinalityName(bounds.first, bounds.second);
        onBoth([&](DsmAttr& r) { SetCharacteristic(r, "dest_cardinality", destCard); });
        if (DsmObject* c2 = EndClass(e2, unnamed)) {
            // In source-only mode the second class gets no record, but the source record is still
            // typed by it.
            if (dest) c2->attributes.push_back(dest);
            src->type = c2->name;
        }
        unnamedEnd(src, unnamed);

        const std::string srcRole = EndName(e1);
        const std::string destRole = EndName(e2);
        // Roles are set only when given, so an unnamed end adds no empty characteristic.
        onBoth([&](DsmAttr& r) {
            if (!srcRole.empty()) SetCharacteristic(r, "src_role", srcRole);
            if (!destRole.empty()) SetCharacteristic(r, "dest_role", destRole);
        });
        // Both ends' tagged values go on both records, with "src_" and "dest_" prefixes that keep
        // the two sides apart.
        onBoth([&](DsmAttr& r) {
            ReadXmiProperties(e1, r, "src_");
            ReadXmiProperties(e2, r, "dest_");
        });

        // A class named by the association's tag wins. Otherwise, an association written as an
        // association class names the object read under its own id.
        std::string assnClass = AssociationClassName(a);
        // An association class is the class of its own association.
        if (assnClass.empty() && IsXmiClassifierTag(a->ValueStr()))
            if (DsmObject* self = objectById().Lookup(id)) assnClass = self->name;
        if (!assnClass.empty())
            onBoth([&](DsmAttr& r) { SetCharacteristic(r, "assn_class", assnClass); });
    }
}

}  // namespace imp
