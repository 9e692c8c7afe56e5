// Completion of an imported XMI model: owners, omitted names, and the raw
// association ends and tool link attributes turned into complete
// referential attributes.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "importers/xmi_readers.h"

namespace imp {

namespace {

// Name that marks an attribute as dropped: the later phases and FreeRoleNames skip attributes with
// this name, and PhaseC gives it to link attributes that a referential attribute shadows.
const std::string kIgnoreMe = "IGNORE-ME";

// Erases from the record's characteristics every name in the omitted-tag set.
template <XmiRecord R>
void RemoveOmitted(R& record) {
    for (const std::string& name : omittedTags()) record.characteristics.erase(name);
}

bool Contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

bool IsUpperAscii(char c) { return c >= 'A' && c <= 'Z'; }

// Objects are written inside their owners recursively: owner chains deeper
// than any real model keeps them stay at top level.
constexpr int kMaxNestingDepth = 1000;

/// Whether `owner` may own `object`: it must not close a loop, nor reach
/// beyond the nesting limit (which also bounds the walk).
bool CanOwn(const DsmObject* owner, const DsmObject* object) {
    // Walks up the owner chain from `owner`. It fails when `object` is on the chain, since
    // attaching it would close a loop; `owner == object` fails at once. It also fails when the
    // chain reaches kMaxNestingDepth links. The depth bound also ends the walk if the chain
    // already holds a loop.
    int depth = 0;
    for (const DsmObject* o = owner; o; o = o->owner)
        if (o == object || ++depth >= kMaxNestingDepth) return false;
    return true;
}

/// Objects whose nested objects were attached before themselves can still
/// end up too deep: such nested objects move to top level.
void LimitNestingDepth() {
    // Depth-first walk with an explicit stack, so long owner chains cannot exhaust the call stack.
    // It starts from every object without an owner, at depth 0.
    std::vector<std::pair<DsmObject*, int>> work;
    for (DsmObject* object : importedObjects())
        if (!object->owner) work.emplace_back(object, 0);
    while (!work.empty()) {
        auto [object, depth] = work.back();
        work.pop_back();
        std::vector<DsmObject*> kept;
        for (DsmObject* child : object->nested) {
            // A child that would sit at depth kMaxNestingDepth or deeper is detached. For example,
            // a child of an object at depth 999 gets 999 + 1 = 1000, which is not below 1000. Its
            // owner is cleared, and it is walked again as a new top-level object at depth 0, so
            // its own children are measured from there.
            if (depth + 1 < kMaxNestingDepth) {
                kept.push_back(child);
                work.emplace_back(child, depth + 1);
            } else {
                child->owner = nullptr;
                work.emplace_back(child, 0);
            }
        }
        // The nested list keeps only the children that stayed, in their original order.
        object->nested.swap(kept);
    }
}

/// Unique texts within one object: a repeat gets "_" and the next number.
class UniqueNames {
public:
    // A repeat takes one counter shared by all names of this instance, starting at 1. For example,
    // "item", "item", "item" become "item", "item_1", "item_2". Every returned text is recorded as
    // used.
    std::string Take(std::string text) {
        if (used_.count(text)) text += "_" + std::to_string(counter_++);
        used_.insert(text);
        return text;
    }

private:
    std::unordered_set<std::string> used_;
    int32_t counter_ = 1;
};

void CompleteAssociationEnd(DsmObject& object, DsmAttr& a, UniqueNames& names,
                            UniqueNames& relIds) {
    // An end whose only characteristic is "bidirectional" carries nothing else and is dropped.
    if (a.characteristics.size() == 1 && HasCharacteristic(a, "bidirectional")) {
        a.name = kIgnoreMe;
        return;
    }
    if (HasCharacteristic(a, "is_array") && !Contains(a.type, "[]")) a.type += "[]";
    if (HasCharacteristic(a, "type")) {
        a.type = GetCharacteristic(a, "type");
        RemoveCharacteristic(a, "type");
    }
    RemoveOmitted(a);
    // An end typed by an interface defaults to an association unless it already states its
    // relation type.
    if (a.typeIsInterface && !HasCharacteristic(a, "rel_type"))
        SetCharacteristic(a, "rel_type", "association");
    // The end's "uid" is moved to "attr_uid", which PhaseC and CompleteLinkAttribute read.
    if (HasCharacteristic(a, "uid")) {
        std::string uid = GetCharacteristic(a, "uid");
        RemoveCharacteristic(a, "uid");
        SetCharacteristic(a, "attr_uid", uid);
    }
    // The interface is the source, so the end is turned into the destination: the source role
    // comes from the destination role, and the cardinalities swap. Both cardinalities are read
    // before either is replaced, so neither swap reads a value already overwritten.
    if (HasCharacteristic(a, "interface_is_src")) {
        RemoveCharacteristic(a, "is_src");
        SetFlag(a, "is_dest");
        ReplaceCharacteristic(a, "src_role", GetCharacteristic(a, "dest_role"));
        if (HasCharacteristic(a, "interface_is_aggregator"))
            ReplaceCharacteristic(a, "rel_type", "aggregation");
        const std::string oldSrc = GetCharacteristic(a, "src_cardinality");
        const std::string oldDest = GetCharacteristic(a, "dest_cardinality");
        if (!oldDest.empty())
            ReplaceCharacteristic(a, "src_cardinality", CardinalityName(oldDest, ""));
        if (!oldSrc.empty())
            ReplaceCharacteristic(a, "dest_cardinality", CardinalityName(oldSrc, ""));
    }
    // Read after the swap above, so an end it turned is treated as a destination.
    const bool isSrc = HasCharacteristic(a, "is_src");
    const bool isDest = HasCharacteristic(a, "is_dest");
    if (isDest && HasCharacteristic(a, "dest_visibility"))
        ReplaceCharacteristic(a, "access", GetCharacteristic(a, "dest_visibility"));
    RemoveCharacteristic(a, "dest_visibility");
    // An attribute that is neither end keeps only the cleanup above and gets no relation
    // characteristics or new name.
    if (!isSrc && !isDest) return;
    const bool srcOnly = HasCharacteristic(a, "src_only_rel");
    // The destination end of a source-only relation is dropped; only the source end is kept.
    if (isDest && srcOnly) {
        a.name = kIgnoreMe;
        return;
    }
    RemoveCharacteristic(a, "bidirectional");
    if (isSrc) RemoveCharacteristic(a, "attr_uid2");
    if (isDest && HasCharacteristic(a, "attr_uid2")) {
        RemoveCharacteristic(a, "attr_uid");
        const std::string uid2 = GetCharacteristic(a, "attr_uid2");
        if (!uid2.empty()) {
            RemoveCharacteristic(a, "attr_uid2");
            SetCharacteristic(a, "attr_uid", uid2);
        }
    }
    // The local copies keep the defaulted "One" for the plural test below.
    std::string sc = GetCharacteristic(a, "src_cardinality");
    std::string dc = GetCharacteristic(a, "dest_cardinality");
    if (sc.empty()) SetCharacteristic(a, "src_cardinality", sc = "One");
    if (dc.empty()) SetCharacteristic(a, "dest_cardinality", dc = "One");
    if (!HasCharacteristic(a, "rel_type")) SetCharacteristic(a, "rel_type", "association");
    // A destination that aggregates marks itself as aggregator, and makes both its own and its
    // partner's relation an aggregation.
    if (isDest && HasCharacteristic(a, "dest_is_aggregation")) {
        SetFlag(a, "is_aggregator");
        ReplaceCharacteristic(a, "rel_type", "aggregation");
        if (a.partner) ReplaceCharacteristic(a.partner, "rel_type", "aggregation");
    }
    if (isDest && HasCharacteristic(a, "both_aggregation")) {
        SetFlag(a, "is_aggregator");
        ReplaceCharacteristic(a, "rel_type", "aggregation");
        if (a.partner) {
            SetFlag(a.partner, "is_aggregator");
            ReplaceCharacteristic(a.partner, "rel_type", "aggregation");
        }
    }
    if (isSrc && srcOnly && GetCharacteristic(a, "rel_type") == "aggregation")
        SetFlag(a, "is_aggregator");

    // A source end looks at the destination cardinality, and a destination end at the source
    // cardinality. A text containing "More" makes the defaulted name plural.
    const bool plural = (isSrc && Contains(dc, "More")) || (isDest && Contains(sc, "More"));
    // The name comes from the role of the opposite side.
    const std::string role = GetCharacteristic(a, isSrc ? "dest_role" : "src_role");
    std::string name;
    // Without a role, the name is the last component of the type, pluralised if needed, and the
    // end is flagged "defaulted_name".
    if (!role.empty()) {
        name = role;
    } else {
        name = LastNameComponent(a.type);
        if (plural) name += kPluralSuffix;
        SetFlag(a, "defaulted_name");
    }
    a.name = names.Take(LowerFirst(name));

    // For example, src_role "buyer", simpleName "Order" and end name "lines" give
    // "buyer_Order.lines". The partner takes the same rel_id, so both ends share it; relIds keeps
    // it unique within this object.
    if (isSrc && !srcOnly) {
        std::string other = GetCharacteristic(a, "src_role");
        if (other.empty()) other = LastNameComponent(object.name);
        const std::string relId =
            relIds.Take(LowerFirst(other) + "_" + object.simpleName + "." + a.name);
        SetCharacteristic(a, "rel_id", relId);
        if (a.partner) SetCharacteristic(a.partner, "rel_id", relId);
    }
}

// Sets owners and completes association ends object by object. The nesting fix runs once every
// owner is set, because an object may have been attached before its own owner was.
void PhaseA() {
    for (DsmObject* object : importedObjects()) {
        // The explicit "obj_owner" id wins over the enclosing element; an owner that CanOwn
        // rejects leaves the object at top level.
        DsmObject* owner = objectById().Lookup(GetCharacteristic(object, "obj_owner"));
        if (!owner) owner = object->enclosing;
        if (owner && !CanOwn(owner, object)) owner = nullptr;
        object->owner = owner;
        if (owner) owner->nested.push_back(object);
        if (GetCharacteristic(object, "package").compare(0, 2, "EA") == 0)
            RemoveCharacteristic(object, "package");
        RemoveOmitted(*object);
        for (DsmOperation* op : object->operations) RemoveOmitted(*op);
        // Fresh per object, so end names and rel_ids need only be unique within their class.
        UniqueNames names;
        UniqueNames relIds;
        for (DsmAttr* attr : object->attributes)
            CompleteAssociationEnd(*object, *attr, names, relIds);
    }
    LimitNestingDepth();
}

void CompleteLinkAttribute(DsmObject& object, DsmAttr& v) {
    RemoveCharacteristic(v, "bidirectional");
    const std::string x = GetCharacteristic(v, "src_cardinality");
    // Without a source cardinality the attribute is no link end. It is only marked as a link
    // attribute when its type names a class, and it gets no partner.
    if (x.empty()) {
        if (classByQName().Lookup(v.type)) SetFlag(v, "z_lnk_attr");
        return;
    }
    SetFlag(v, "is_src");
    v.typeIsInterface = interfaceByQName().Lookup(v.type) != nullptr;
    ReplaceCharacteristic(v, "src_cardinality", CardinalityName(x, ""));
    const std::string dc = GetCharacteristic(v, "dest_cardinality");
    if (!dc.empty()) ReplaceCharacteristic(v, "dest_cardinality", CardinalityName(dc, ""));
    const std::string relType = GetCharacteristic(v, "rel_type");
    if (HasCharacteristic(v, "src_only_rel") &&
        (relType == "aggregation" || relType == "aggregationByValue"))
        SetFlag(v, "is_aggregator");

    // The destination role wins. Otherwise a "lnk" prefix is stripped, together with an "I" before
    // an upper-case letter when the type is an interface. For example, "lnkIShape" becomes "shape"
    // and "lnkOrder" becomes "order".
    const std::string destRole = GetCharacteristic(v, "dest_role");
    if (!destRole.empty()) {
        v.name = destRole;
    } else if (v.name.compare(0, 3, "lnk") == 0) {
        const bool interfacePrefix =
            v.typeIsInterface && v.name.size() > 4 && v.name[3] == 'I' && IsUpperAscii(v.name[4]);
        v.name = LowerFirst(v.name.substr(interfacePrefix ? 4 : 3));
    }
    SetFlag(v, "z_lnk_attr");
    // An aggregation makes this end the aggregator unless the destination holds that role.
    if (Contains(GetCharacteristic(v, "rel_type"), "aggregation") &&
        !HasCharacteristic(v, "dest_is_aggregation"))
        SetFlag(v, "is_aggregator");

    // For example, owner "Order" with no src_role and link "lines" gives "order_Order.lines".
    const std::string ownerName = LastNameComponent(object.name);
    std::string srcRole =
        HasCharacteristic(v, "src_role") ? GetCharacteristic(v, "src_role") : ownerName;
    srcRole = LowerFirst(srcRole);
    const std::string relId = srcRole + "_" + ownerName + "." + v.name;
    // An undirected link to an interface is keyed by its name and its type's last component. That
    // key survives only when "attr_uid" is present, because the return below then skips the
    // replacement.
    if (!HasCharacteristic(v, "is_directed") && v.typeIsInterface)
        ReplaceCharacteristic(v, "rel_id", v.name + "_" + LastNameComponent(v.type));
    if (HasCharacteristic(v, "attr_uid")) return;

    ReplaceCharacteristic(v, "rel_id", relId);
    DsmObject* target = classByQName().Lookup(v.type);
    if (!target) return;
    // An attribute of the target already named srcRole and typed by this object becomes the
    // partner; otherwise a new one is appended to the target.
    DsmAttr* d = FindAttributeByNameAndType(target, &object, srcRole);
    const bool existed = d != nullptr;
    if (!d) {
        d = NewDsmAttr();
        target->attributes.push_back(d);
    }
    v.partner = d;
    d->partner = &v;
    d->name = srcRole;
    d->type = object.name;
    d->typeIsInterface = interfaceByQName().Lookup(object.name) != nullptr;
    // An existing attribute that lacked the link mark before the copy ends without it, whatever
    // the copy brought.
    const bool hadLinkMark = HasCharacteristic(d, "z_lnk_attr");
    CopyCharacteristicsToDest(v, *d);
    if (existed && !hadLinkMark) RemoveCharacteristic(d, "z_lnk_attr");
}

// Dropped attributes, and ends already completed by PhaseA, are skipped.
void PhaseB() {
    for (DsmObject* object : importedObjects()) {
        // A link can point back at its own class, which then grows while it is
        // walked: go by index.
        for (size_t i = 0; i < object->attributes.size(); ++i) {
            DsmAttr* v = object->attributes[i];
            if (v->name == kIgnoreMe) continue;
            if (HasCharacteristic(v, "is_src") || HasCharacteristic(v, "is_dest")) continue;
            CompleteLinkAttribute(*object, *v);
        }
    }
}

/// Counts of the names, "attr_uid" and "rel_id" values of the referential
/// attributes of one object, so that every link attribute is checked against
/// them with hash lookups.
class ReferentialIndex {
public:
    // Source and destination ends count as referential; everything else is plain.
    static bool IsReferential(const DsmAttr* a) {
        return HasCharacteristic(a, "is_src") || HasCharacteristic(a, "is_dest");
    }
    // members_ counts each attribute once, even if the list holds it twice.
    explicit ReferentialIndex(const DsmObject& object) {
        for (const DsmAttr* y : object.attributes) {
            if (!IsReferential(y) || !members_.insert(y).second) continue;
            ++names_[y->name];
            ++typedNames_[TypedName(y->name, y->type)];
            ++uids_[GetCharacteristic(y, "attr_uid")];
            ++relIds_[GetCharacteristic(y, "rel_id")];
        }
    }
    /// Whether a referential attribute shadows `w`. Neither `w` itself nor its
    /// own partner counts: a link to its own class has its destination record
    /// beside it, with the same identifier, and would hide both of them.
    bool Shadows(const DsmAttr& w) const {
        // `w` and its partner are subtracted from the counts, so only other attributes can shadow
        // it.
        std::vector<const DsmAttr*> excluded;
        if (members_.count(&w)) excluded.push_back(&w);
        if (w.partner && w.partner != &w && members_.count(w.partner))
            excluded.push_back(w.partner);
        // Counts the attributes holding `key`, then takes off each excluded attribute whose own
        // value equals it. A result above zero means another member has the key.
        auto others = [&](const Counts& counts, const std::string& key, auto valueOf) {
            int32_t n = Count(counts, key);
            for (const DsmAttr* x : excluded)
                if (valueOf(*x) == key) --n;
            return n > 0;
        };
        auto nameOf = [](const DsmAttr& a) { return a.name; };
        if (others(names_, w.name, nameOf)) return true;
        // The plural stands for the same link only when it has the same type.
        if (others(typedNames_, TypedName(w.name + std::string(kPluralSuffix), w.type),
                   [](const DsmAttr& a) { return TypedName(a.name, a.type); }))
            return true;
        // For example, "lnkOrder" is shadowed by a referential attribute named "order".
        if (w.name.size() > 3 && w.name.compare(0, 3, "lnk") == 0 &&
            others(names_, LowerFirst(w.name.substr(3)), nameOf))
            return true;
        // An identifier is compared only when `w` has it.
        for (const char* key : {"attr_uid", "rel_id"})
            if (HasCharacteristic(w, key) &&
                others(std::string_view(key) == "attr_uid" ? uids_ : relIds_,
                       GetCharacteristic(w, key),
                       [key](const DsmAttr& a) { return GetCharacteristic(a, key); }))
                return true;
        return false;
    }
    // Keeps the name counts in step for counted members, so later Shadows calls in the same object
    // see the new name. The uid and rel_id counts are untouched because renaming does not change
    // them.
    void Rename(DsmAttr& w, const std::string& name) {
        if (members_.count(&w)) {
            --names_[w.name];
            --typedNames_[TypedName(w.name, w.type)];
            ++names_[name];
            ++typedNames_[TypedName(name, w.type)];
        }
        w.name = name;
    }

private:
    using Counts = std::unordered_map<std::string, int32_t>;
    /// Name and type in one key (names hold no zero byte).
    static std::string TypedName(const std::string& name, const std::string& type) {
        // The zero byte keeps ("ab", "c") and ("a", "bc") apart.
        return name + '\0' + type;
    }
    // A missing key counts as 0, and the const map is not grown.
    static int32_t Count(const Counts& counts, const std::string& key) {
        auto it = counts.find(key);
        return it == counts.end() ? 0 : it->second;
    }
    std::unordered_set<const DsmAttr*> members_;
    Counts names_;
    Counts typedNames_;
    Counts uids_;
    Counts relIds_;
};

// One index per object, built before any renaming. Link attributes typed by an interface are never
// dropped here.
void PhaseC() {
    for (DsmObject* object : importedObjects()) {
        ReferentialIndex index(*object);
        for (DsmAttr* w : object->attributes)
            if (HasCharacteristic(w, "z_lnk_attr") && !w->typeIsInterface && index.Shadows(*w))
                index.Rename(*w, kIgnoreMe);
    }
}

/// A role whose name a plain attribute of its class holds takes the next free
/// name ("_2", "_3" ...): a class cannot hold two attributes of one name.
void FreeRoleNames() {
    // The sets are reused across objects and cleared for each one.
    std::unordered_set<std::string> used;
    std::unordered_set<std::string> plain;
    std::unordered_map<std::string, int32_t> next;
    for (DsmObject* object : importedObjects()) {
        used.clear();
        plain.clear();
        for (const DsmAttr* a : object->attributes) {
            if (a->name == kIgnoreMe) continue;
            used.insert(a->name);
            if (!ReferentialIndex::IsReferential(a)) plain.insert(a->name);
        }
        // With no plain attribute, no role can collide with one.
        if (plain.empty()) continue;
        next.clear();
        for (DsmAttr* a : object->attributes) {
            if (a->name == kIgnoreMe || !ReferentialIndex::IsReferential(a) ||
                !plain.count(a->name))
                continue;
            // Suffixes start at 2 for each base name within the object and skip any name already
            // used. For example, with plain "owner" and "owner_2" present, a role "owner" becomes
            // "owner_3". The counter then moves past the taken number for the next role with this
            // base. renameSuffix records what was appended.
            for (int32_t& n = next.try_emplace(a->name, 2).first->second;; ++n) {
                std::string suffix = "_" + std::to_string(n);
                if (used.insert(a->name + suffix).second) {
                    ++n;
                    a->name += suffix;
                    a->renameSuffix = std::move(suffix);
                    break;
                }
            }
        }
    }
}

}  // namespace

// PhaseC needs the names and rel_ids that the first two phases settle. FreeRoleNames runs last,
// once the dropped attributes are known. The link attributes are completed only when relations are
// not source-only.
void FinishImportedModel() {
    PhaseA();
    if (!sourceOnlyRelations()) PhaseB();
    PhaseC();
    FreeRoleNames();
}

}  // namespace imp
