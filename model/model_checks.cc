// Semantic checks after a parse and the reference pass that connects a valid model.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/messages.h"
#include "foundation/ptr_table.h"
#include "model/check_places.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"

namespace {

/// True when the object's qualified name is `text`, compared from its end
/// without spelling the name out, which in a deep nesting is long.
bool QualifiedNameIs(const DsmClass* object, std::string_view text) {
    size_t end = text.size();
    for (const DsmModelObj* e = object; e; e = e->owner) {
        const auto* named = e->IsClass() ? static_cast<const DsmObjWithName*>(e)
                                         : dynamic_cast<const DsmNamespace*>(e);
        // Other owners name themselves their own way.
        if (!named) return object->QualifiedName().View() == text;
        const std::string_view part = named->name.Str().View();
        if (end < part.size() || text.substr(end - part.size(), part.size()) != part) return false;
        end -= part.size();
        if (e->owner) {
            if (end == 0 || text[end - 1] != '.') return false;
            --end;
        }
    }
    return end == 0;
}

constexpr const char* kDuplicateNamesTitle =
    "Names of objects and attributes must be unique.  These names are used more than once in "
    "the object model.";
constexpr const char* kUnknownParentsTitle =
    "Objects cited as parents of other objects must be part of the set of objects in the "
    "model.  These objects are used as parents, but are not in the model.";
constexpr const char* kDuplicatePragmasTitle =
    "Pragmas can only be set once.  These pragmas have been set more than once.";
constexpr const char* kDuplicateForeignDefsTitle =
    "Foreign type definitions can only be set once.  The listed types have been set more than "
    "once.";

void ReportDuplicateNames(const AString& list) {
    theMsgHandler()->TitledError(kDuplicateNamesTitle, list.Text());
}
void ReportUnknownParents(const AString& list) {
    theMsgHandler()->TitledError(kUnknownParentsTitle, list.Text());
}
void ReportDuplicatePragmas(const AString& list) {
    theMsgHandler()->TitledError(kDuplicatePragmasTitle, list.Text());
}
void ReportDuplicateForeignDefs(const AString& list) {
    theMsgHandler()->TitledError(kDuplicateForeignDefsTitle, list.Text());
}

// Interned names compare by handle.
using NameKey = const AString*;

// Membership of the relation lists that one pass appends to "once" or moves
// members to the end of, so that a list used by thousands of elements (every
// member of one foreign type) is not rescanned for each of them.
class ListMembership {
public:
    /// Appends unless present.
    void AddOnce(APtrList& list, void* element) {
        if (Members* members = Long(list)) {
            if (members->slots.try_emplace(element, 0).second) Append(list, *members, element);
            return;
        }
        if (!::Contains(list, element)) list.Append(element);
    }
    /// Moves to the end: removed when present, then appended.
    void MoveToEnd(APtrList& list, void* element) {
        if (Members* members = Long(list)) {
            auto [at, added] = members->slots.try_emplace(element, 0);
            if (!added) {
                if (list.Last() == element) return;  // members are unique: already in place
                RemoveMember(list, *members, at->second, element);
            }
            Append(list, *members, element);
            return;
        }
        if (::Contains(list, element)) {
            if (list.Last() == element) return;
            list.Remove(element);
        }
        list.Append(element);
    }

private:
    // The slot each member of a long list stands in. Slots move when the list closes up
    // its holes; a slot found stale has every slot read again, which happens once per
    // closing up, and a list closes up only after as many removals as it has members.
    struct Members {
        std::unordered_map<void*, uint32_t> slots;
    };
    /// The record of a list that has grown long; short lists are scanned.
    Members* Long(APtrList& list) {
        auto found = lists_.find(&list);
        if (found != lists_.end()) return &found->second;
        if (list.Count() < kScanLimit) return nullptr;
        Members& members = lists_[&list];
        ReadSlots(list, members);
        return &members;
    }
    static void ReadSlots(const APtrList& list, Members& members) {
        members.slots.clear();
        for (uint32_t i = 0; i < list.SlotCount(); ++i)
            if (void* p = list.AtSlot(i)) members.slots[p] = i;
    }
    static void Append(APtrList& list, Members& members, void* element) {
        list.Append(element);
        members.slots[element] = list.SlotCount() - 1;
    }
    static void RemoveMember(APtrList& list, Members& members, uint32_t slot, void* element) {
        if (list.AtSlot(slot) != element) {
            ReadSlots(list, members);
            auto found = members.slots.find(element);
            if (found == members.slots.end()) return;  // taken out by other means
            slot = found->second;
        }
        list.RemoveAtSlot(slot);
    }
    static constexpr int kScanLimit = 32;
    std::unordered_map<APtrList*, Members> lists_;
};

// Binding a member to what it refers to: characteristics copied, the member on
// the target's referrers once, its variables refreshed.
void BindTo(DsmModelObj* member, DsmModelObj* target, ListMembership& lists) {
    member->CopyNamedStrings(*target);
    lists.MoveToEnd(target->Referrers(), member);
    member->RefreshVariables();
}

void BindToForeign(DsmObjWithType* member, DsmForeignDef* def, ListMembership& lists) {
    member->kind = IStr(def->DeclaredName());
    BindTo(member, def, lists);
}

void BindToClass(DsmObjWithType* member, DsmClass* cls, ListMembership& lists) {
    member->refdClass = cls;
    member->isLocal = 1;
    BindTo(member, cls, lists);
}

// Names that occur more than once among the given names, each listed once in
// order of first occurrence; "options" is exempt for pragmas.
template <class T>
AString DuplicateList(TIterator<T> it, const char* exempt) {
    std::unordered_map<NameKey, int> counts;
    for (T* e = it.First(); e; e = it.Next()) ++counts[e->name.Handle()];
    AString list;
    std::unordered_set<NameKey> listed;
    for (T* e = it.First(); e; e = it.Next()) {
        if (exempt && e->name.Str() == exempt) continue;
        if (counts[e->name.Handle()] > 1 && listed.insert(e->name.Handle()).second) {
            list += e->name.Str();
            list += "\r\n";
        }
    }
    return list;
}

// The names that must be unique: each object's qualified name and each attribute's
// "object.attribute", compared as texts across every list of objects, so that a namespace
// opened twice, or a dotted object beside a namespace block, holds each name once. The uses
// are walked twice: the first walk marks their hashes in a bit table, the second keeps only
// the uses whose hash bit was marked more than once, and those few are sorted and compared.
// A large model costs a few bits per name rather than a set of strings.
class NameUses {
public:
    struct Use {
        uint32_t hash;
        uint32_t order;
        uint32_t list;         // the list of objects it is in
        DsmModelObj* element;  // the object, or the attribute
    };

    /// `prefixes` gives each list's qualified-name prefix ("" or "ns.").
    NameUses(size_t expected, const std::vector<std::string>& prefixes) : prefixes_(prefixes) {
        size_t bits = 64;
        while (bits < expected * 16) bits *= 2;
        words_ = bits / 64;
        // One table for both, so that a big model's sits on huge pages.
        seen_ = static_cast<uint64_t*>(AllocTable(2 * words_ * sizeof(uint64_t)));
        twice_ = seen_ + words_;
        for (const std::string& prefix : prefixes) prefixHashes_.push_back(Hash(kHashSeed, prefix));
    }
    ~NameUses() { FreeTable(seen_, 2 * words_ * sizeof(uint64_t)); }
    NameUses(const NameUses&) = delete;
    NameUses& operator=(const NameUses&) = delete;

    /// Ends the first walk: the uses of the second one are kept when they may repeat.
    void StartSecondWalk() {
        collecting_ = true;
        order_ = 0;
    }

    /// Every object's name must come before the first attribute's, in both walks.
    void AddObject(uint32_t list, DsmClass* object) {
        Add(Hash(prefixHashes_[list], object->name.Str().View()), list, object);
    }
    /// The start of the hashes of an object's attributes, hashed once for all of them.
    uint64_t AttributesHash(uint32_t list, DsmClass* object) const {
        return Hash(Hash(prefixHashes_[list], object->name.Str().View()), ".");
    }
    void AddAttribute(uint64_t attributesHash, uint32_t list, DsmClass* object,
                      DsmClassAttr* attr) {
        const uint64_t h = Hash(attributesHash, attr->name.Str().View());
        if (Add(h, list, attr) && (owners_.empty() || owners_.back().second != object))
            owners_.push_back({uses_.back().order, object});
    }

    /// The uses of each name used more than once, in the order of their second uses.
    std::vector<std::vector<const Use*>> Repeats() {
        std::sort(uses_.begin(), uses_.end(), [](const Use& a, const Use& b) {
            return a.hash != b.hash ? a.hash < b.hash : a.order < b.order;
        });
        std::vector<std::vector<const Use*>> repeats;
        std::vector<std::vector<const Use*>> texts;  // the uses of each text of one hash
        for (size_t i = 0; i < uses_.size();) {
            size_t end = i + 1;
            while (end < uses_.size() && uses_[end].hash == uses_[i].hash) ++end;
            texts.clear();
            for (size_t j = i; j < end; ++j) {
                auto same = std::find_if(texts.begin(), texts.end(), [&](const auto& t) {
                    return SameText(*t.front(), uses_[j]);
                });
                if (same == texts.end())
                    texts.push_back({&uses_[j]});
                else
                    same->push_back(&uses_[j]);
            }
            for (auto& text : texts)
                if (text.size() > 1) repeats.push_back(std::move(text));
            i = end;
        }
        std::sort(repeats.begin(), repeats.end(),
                  [](const auto& a, const auto& b) { return a[1]->order < b[1]->order; });
        return repeats;
    }

    std::string Text(const Use& use) const {
        const DsmClass* object = ObjectOf(use);
        std::string text = prefixes_[use.list];
        text += object->name.Str().View();
        if (object != use.element) {
            text += '.';
            text += static_cast<const DsmClassAttr*>(use.element)->name.Str().View();
        }
        return text;
    }

private:
    static constexpr uint64_t kHashSeed = 14695981039346656037ull;
    static uint64_t Hash(uint64_t h, std::string_view text) {
        for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
        return h;
    }
    /// Answers whether the use was kept.
    bool Add(uint64_t h, uint32_t list, DsmModelObj* element) {
        const auto hash = static_cast<uint32_t>(h ^ (h >> 32));
        const uint32_t order = order_++;
        const size_t bit = hash & (words_ * 64 - 1);
        const uint64_t mask = uint64_t{1} << (bit % 64);
        if (!collecting_) {
            if (seen_[bit / 64] & mask) twice_[bit / 64] |= mask;
            seen_[bit / 64] |= mask;
            return false;
        }
        if (!(twice_[bit / 64] & mask)) return false;
        uses_.push_back({hash, order, list, element});
        return true;
    }
    /// The object whose name the use's text begins with.
    const DsmClass* ObjectOf(const Use& use) const {
        if (owners_.empty() || use.order < owners_.front().first)
            return static_cast<const DsmClass*>(use.element);
        auto after = std::upper_bound(owners_.begin(), owners_.end(), use.order,
                                      [](uint32_t order, const std::pair<uint32_t, DsmClass*>& o) {
                                          return order < o.first;
                                      });
        return std::prev(after)->second;
    }
    bool SameText(const Use& a, const Use& b) const {
        const DsmClass* ao = ObjectOf(a);
        const DsmClass* bo = ObjectOf(b);
        const bool aAttr = ao != a.element;
        const bool bAttr = bo != b.element;
        if (a.list == b.list && aAttr == bAttr && ao->name == bo->name)
            return !aAttr || static_cast<const DsmClassAttr*>(a.element)->name ==
                                 static_cast<const DsmClassAttr*>(b.element)->name;
        return Text(a) == Text(b);
    }

    const std::vector<std::string>& prefixes_;
    std::vector<uint64_t> prefixHashes_;
    size_t words_ = 0;
    uint64_t* seen_ = nullptr;   // hash bits of the first walk
    uint64_t* twice_ = nullptr;  // bits marked more than once
    bool collecting_ = false;
    uint32_t order_ = 0;
    std::vector<Use> uses_;                               // the uses kept
    std::vector<std::pair<uint32_t, DsmClass*>> owners_;  // first kept attribute of each object
};

// The checks of one run of CheckSemantics.
class SemanticChecks {
public:
    SemanticChecks(DsmObjectModel& model, const DsmParser& parser)
        : model_(model), parser_(parser) {}

    /// Checks each list of objects in turn, the model's own first, then each namespace's,
    /// depth first; stops after a list with a missing parent.
    void CheckObjectLists() {
        namespaces_.push_back(nullptr);
        prefixes_.emplace_back();
        TIterator<DsmNamespace> nit = model_.Namespaces();
        for (DsmNamespace* ns = nit.First(); ns; ns = nit.Next()) AddNamespaceLists(ns);
        FindRepeatedNames();
        for (uint32_t list = 0; list < namespaces_.size(); ++list) {
            const DsmNamespace* ns = namespaces_[list];
            if (CheckObjectList(list, ns ? ns->Objects() : model_.Objects())) return;
        }
    }

private:
    void AddNamespaceLists(DsmNamespace* ns) {
        namespaces_.push_back(ns);
        prefixes_.emplace_back(ns->QualifiedName().View());
        prefixes_.back() += '.';
        TIterator<DsmNamespace> it = ns->Namespaces();
        for (DsmNamespace* inner = it.First(); inner; inner = it.Next()) AddNamespaceLists(inner);
    }

    TIterator<DsmClass> ListObjects(uint32_t list) const {
        return namespaces_[list] ? namespaces_[list]->Objects() : model_.Objects();
    }

    // Every repeated name of the model, each filed under the list of its second use.
    void FindRepeatedNames() {
        const auto lists = static_cast<uint32_t>(namespaces_.size());
        size_t expected = 0;
        for (uint32_t list = 0; list < lists; ++list) {
            TIterator<DsmClass> it = ListObjects(list);
            for (DsmClass* o = it.First(); o; o = it.Next())
                expected += static_cast<size_t>(1 + o->attributes.Count());
        }
        NameUses uses(expected, prefixes_);
        auto walk = [&]() {
            if (parser_.uniqueObjNames == 1) {
                for (uint32_t list = 0; list < lists; ++list) {
                    TIterator<DsmClass> it = ListObjects(list);
                    for (DsmClass* o = it.First(); o; o = it.Next()) uses.AddObject(list, o);
                }
            }
            if (parser_.uniqueAttrNames == 1) {
                for (uint32_t list = 0; list < lists; ++list) {
                    TIterator<DsmClass> it = ListObjects(list);
                    for (DsmClass* o = it.First(); o; o = it.Next()) {
                        TIterator<DsmClassAttr> ait = o->Attributes();
                        DsmClassAttr* a = ait.First();
                        if (!a) continue;
                        const uint64_t h = uses.AttributesHash(list, o);
                        for (; a; a = ait.Next()) uses.AddAttribute(h, list, o, a);
                    }
                }
            }
        };
        walk();
        uses.StartSecondWalk();
        walk();
        repeatLines_.assign(lists, {});
        for (const auto& repeat : uses.Repeats()) {
            // Every place the name is used: the first one is where to look as well. The
            // lists are walked one after another, so the places of one file are put in
            // the order of its lines.
            std::vector<std::pair<size_t, const NameUses::Use*>> ranked;
            for (const NameUses::Use* use : repeat) {
                size_t rank = ranked.size();
                for (const auto& [r, other] : ranked)
                    if (other->element->sourceFile.Same(use->element->sourceFile)) rank = r;
                ranked.emplace_back(rank, use);
            }
            std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
                return a.first != b.first
                           ? a.first < b.first
                           : a.second->element->sourceLine < b.second->element->sourceLine;
            });
            AString line = repeat.front()->element->QualifiedName();
            AString places, place, last;
            for (const auto& [rank, use] : ranked) {
                if (use->element->sourceLine <= 0) continue;
                place = AString();
                AppendPlaceText(place, *use->element);
                if (place == last) continue;  // twice on one line
                places += places.IsEmpty() ? " (" : ", ";
                places += place;
                last = place;
            }
            if (!places.IsEmpty()) line += places + ")";
            line += "\r\n";
            repeatLines_[repeat[1]->list].push_back(std::move(line));
        }
    }

    /// Answers whether a parent was missing.
    bool CheckObjectList(uint32_t list, TIterator<DsmClass> it) {
        if (!repeatLines_[list].empty()) {
            for (const AString& line : repeatLines_[list]) names_ += line;
            model_.valid = 0;
            ReportDuplicateNames(names_);
        }

        AString missing;
        for (DsmClass* o = it.First(); o; o = it.Next()) {
            TIterator<DsmClassParent> pit = o->Parents();
            for (DsmClassParent* link = pit.First(); link; link = pit.Next()) {
                const IStr& name = link->parentClass ? link->parentClass->name : link->name;
                if (!model_.FindClass(name.Text())) {
                    missing += name.Str();
                    AppendPlace(missing, link->sourceLine ? *static_cast<DsmModelObj*>(link) : *o);
                    missing += "\r\n";
                }
            }
        }
        if (missing.IsEmpty()) return false;
        model_.valid = 0;
        ReportUnknownParents(missing);
        return true;
    }

public:
    void CheckForeignClashes() {
        // Every name and kind the clash test looks at, in model order.
        struct Use {
            size_t order;
            const char* reason;           // a clash, or null for a binding
            DsmObjWithType* member;       // the member to bind
            const DsmModelObj* clashing;  // the element of a clash
        };
        if (model_.foreignDefs.IsEmpty()) return;
        std::unordered_map<NameKey, std::vector<Use>> uses;
        TIterator<DsmForeignDef> dit = model_.ForeignDefs();
        for (DsmForeignDef* f = dit.First(); f; f = dit.Next()) uses[f->name.Handle()];
        size_t order = 0;
        auto clash = [&](const DsmObjWithName& e, const char* reason) {
            auto found = uses.find(e.name.Handle());
            if (found != uses.end()) found->second.push_back({order, reason, nullptr, &e});
            ++order;
        };
        auto bind = [&](DsmObjWithType* m) {
            auto found = uses.find(m->kind.Handle());
            if (found != uses.end()) found->second.push_back({order, nullptr, m, nullptr});
            ++order;
        };
        auto function = [&](DsmFunction* g) {
            clash(*g, "May not redefine the name of a function");
            TIterator<DsmFunctionParam> pit = g->Params();
            for (DsmFunctionParam* p = pit.First(); p; p = pit.Next()) {
                clash(*p, "May not redefine the name of a function param");
                bind(p);
            }
            if (g->returnType) bind(g->returnType);
        };
        TIterator<DsmClass> oit = model_.Objects();
        for (DsmClass* o = oit.First(); o; o = oit.Next()) {
            clash(*o, "May not redefine the name of an object");
            TIterator<DsmClassAttr> ait = o->Attributes();
            for (DsmClassAttr* a = ait.First(); a; a = ait.Next()) {
                clash(*a, "May not redefine the name of an attribute");
                bind(a);
            }
            TIterator<DsmFunction> fit = o->Functions();
            for (DsmFunction* g = fit.First(); g; g = fit.Next()) function(g);
            TIterator<DsmState> sit = o->States();
            for (DsmState* s = sit.First(); s; s = sit.Next()) {
                clash(*s, "May not redefine the name of a state");
                if (s->action) clash(*s->action, "May not redefine the name of a state action");
            }
        }
        TIterator<DsmFunction> mfit = model_.Functions();
        for (DsmFunction* g = mfit.First(); g; g = mfit.Next()) function(g);

        AString lines;
        for (DsmForeignDef* f = dit.First(); f; f = dit.Next()) {
            auto found = uses.find(f->name.Handle());
            if (found == uses.end()) continue;
            // Index loop: a binding may file the member under its new kind, possibly this one.
            for (size_t i = 0; i < found->second.size(); ++i) {
                const Use use = found->second[i];
                if (use.reason) {
                    // Both places: the definition and the element whose name it takes.
                    lines += "Foreign Def '";
                    lines += f->name.Str();
                    lines += "'";
                    AppendPlace(lines, *f);
                    lines += " -- ";
                    lines += use.reason;
                    AppendPlace(lines, *use.clashing);
                    lines += "\r\n";
                    continue;
                }
                // Skip a member whose kind an earlier binding has changed.
                if (!(use.member->kind == f->name)) continue;
                const IStr before = use.member->kind;
                BindToForeign(use.member, f, lists_);
                if (use.member->kind == before) continue;
                // The member now answers to its declared kind for the definitions after this one.
                std::vector<Use>& later = uses[use.member->kind.Handle()];
                auto at = later.begin();
                while (at != later.end() && at->order < use.order) ++at;
                later.insert(at, use);
                found = uses.find(f->name.Handle());
            }
        }
        if (!lines.IsEmpty()) {
            model_.valid = 0;
            ReportError(lines);
        }
    }

    ListMembership& Lists() { return lists_; }

private:
    DsmObjectModel& model_;
    const DsmParser& parser_;
    AString names_;                                // the names text shared by every list of the run
    std::vector<const DsmNamespace*> namespaces_;  // each list's namespace; null: the model's
    std::vector<std::string> prefixes_;            // each list's qualified-name prefix
    std::vector<std::vector<AString>> repeatLines_;  // the lines each list adds to names_
    ListMembership lists_;
};

// The reference pass.
class ReferencePass {
public:
    explicit ReferencePass(DsmObjectModel& model) : model_(model) {
        TIterator<DsmForeignDef> it = model.ForeignDefs();
        for (DsmForeignDef* f = it.First(); f; f = it.Next()) defs_[f->name.Handle()].push_back(f);
    }
    ~ReferencePass() { found_.Free(); }
    ReferencePass(const ReferencePass&) = delete;
    ReferencePass& operator=(const ReferencePass&) = delete;

    void Run() {
        model_.bulkUpdate = 1;
        if (!model_.states.IsEmpty()) model_.hasBehavior = 1;
        TIterator<DsmNamespace> nit = model_.Namespaces();
        for (DsmNamespace* ns = nit.First(); ns; ns = nit.Next()) ResolveNamespace(ns);
        TIterator<DsmClass> oit = model_.Objects();
        for (DsmClass* o = oit.First(); o; o = oit.Next()) ResolveObject(o);

        TIterator<DsmFunction> fit = model_.Functions();
        for (DsmFunction* g = fit.First(); g; g = fit.Next()) {
            if (g->returnType) BindModelMember(g->returnType);
            TIterator<DsmFunctionParam> pit = g->Params();
            for (DsmFunctionParam* p = pit.First(); p; p = pit.Next()) BindModelMember(p);
        }
        TIterator<DsmClassInstance> iit = model_.Instances();
        for (DsmClassInstance* inst = iit.First(); inst; inst = iit.Next()) {
            DsmClass* c = ClassNamed(inst->kind);
            inst->isLocal = c ? 1 : 0;
            if (c) BindToClass(inst, c, lists_);
        }
        CopyCommonCharacteristics();
        model_.bulkUpdate = 0;
    }

private:
    // The pass changes no name map, and a model repeats few kinds: each is looked up once.
    struct Found {
        DsmClass* cls;
        DsmClassAttr* attribute;
    };
    Found Lookup(const IStr& name) {
        if (const Found* known = found_.Find(name.Handle())) return *known;
        const Found found{model_.FindClass(name.Text()), model_.FindAttribute(name.Text())};
        found_.Put(name.Handle(), found);
        return found;
    }
    DsmClass* ClassNamed(const IStr& name) { return Lookup(name).cls; }
    DsmClassAttr* AttributeNamed(const IStr& name) { return Lookup(name).attribute; }

    void ResolveNamespace(DsmNamespace* ns) {
        TIterator<DsmNamespace> nit = ns->Namespaces();
        for (DsmNamespace* inner = nit.First(); inner; inner = nit.Next()) ResolveNamespace(inner);
        TIterator<DsmClass> oit = ns->Objects();
        for (DsmClass* o = oit.First(); o; o = oit.Next()) ResolveObject(o);
    }

    void BindToForeignDefs(DsmObjWithType* m) {
        if (defs_.empty()) return;
        auto found = defs_.find(m->kind.Handle());
        if (found == defs_.end()) return;
        // Copied: a binding changes the member's kind, not the definitions looked at.
        const std::vector<DsmForeignDef*> defs = found->second;
        for (DsmForeignDef* f : defs) BindToForeign(m, f, lists_);
    }

    void BindModelMember(DsmObjWithType* m) {
        if (DsmClass* c = ClassNamed(m->kind)) BindToClass(m, c, lists_);
        BindToForeignDefs(m);
    }

    void UseTypedMember(DsmClass* o, DsmObjWithType* m, const char* role) {
        if (DsmClass* c = ClassNamed(m->kind)) {
            c->AddUser(o, role, role);
            lists_.AddOnce(o->Links().usedObjects, c);
            BindToClass(m, c, lists_);
        }
        BindToForeignDefs(m);
    }

    void ResolveObject(DsmClass* o) {
        static const IStr kObj("obj");
        static const IStr kIsSelf("is_self");
        static const IStr kIsAttrRef("is_attr_ref");
        if (!o->states.IsEmpty()) model_.hasBehavior = 1;
        if (!o->parents.IsEmpty()) model_.hasInheritance = 1;
        // Every member carries its owner's name: one list for all that have no others.
        SharedNamedString ownerName(kObj, o->name);

        TIterator<DsmClassAttr> ait = o->Attributes();
        for (DsmClassAttr* a = ait.First(); a; a = ait.Next()) {
            a->PutNamedString(ownerName);
            if (QualifiedNameIs(o, a->kind.Str().View())) a->PutNamedString(kIsSelf, "true");
            if (DsmClass* c = ClassNamed(a->kind)) {
                c->AddUser(o, a->name.Text(), a->type.Text());
                lists_.AddOnce(o->Links().usedObjects, c);
                lists_.AddOnce(c->Links().usedByAttributes, a);
                BindToClass(a, c, lists_);
                a->RefreshVariables();
            } else if (DsmClassAttr* r = AttributeNamed(a->kind); r && r != a) {
                // A kind spelling the attribute's own qualified name refers to nothing.
                if (r->owner && r->owner->IsClass()) {
                    auto* c = static_cast<DsmClass*>(r->owner);
                    c->AddUser(o, r->name.Text(), r->type.Text());
                    lists_.AddOnce(o->Links().usedObjects, c);
                    lists_.AddOnce(c->Links().usedByAttributes, a);
                }
                a->refdAttr = r;
                a->isLocal = 1;
                a->PutNamedString(kIsAttrRef, "true");
                a->RefreshVariables();
            }
            BindToForeignDefs(a);
        }

        TIterator<DsmFunction> fit = o->Functions();
        for (DsmFunction* g = fit.First(); g; g = fit.Next()) {
            g->PutNamedString(ownerName);
            if (g->returnType) UseTypedMember(o, g->returnType, "ftn_rtype");
            TIterator<DsmFunctionParam> pit = g->Params();
            for (DsmFunctionParam* p = pit.First(); p; p = pit.Next())
                UseTypedMember(o, p, "ftn_param");
        }

        int links = 0;
        TIterator<DsmClassParent> pit = o->Parents();
        for (DsmClassParent* link = pit.First(); link; link = pit.Next()) {
            ++links;
            const IStr& name = link->parentClass ? link->parentClass->name : link->name;
            DsmClass* c = ClassNamed(name);
            if (!c) continue;
            c->AddUser(o, "parent", "parent");
            lists_.AddOnce(o->Links().usedObjects, c);
            link->parentClass = c;
            c->Links().children.Append(o);
            BindTo(link, c, lists_);
        }

        TIterator<DsmClass> nit = o->Objects();
        for (DsmClass* nested = nit.First(); nested; nested = nit.Next()) ResolveObject(nested);
        if (links > 1) model_.hasMultInheritance = 1;
    }

    // The characteristics that every top-level object has, with the first one's values.
    void CopyCommonCharacteristics() {
        TIterator<DsmClass> oit = model_.Objects();
        DsmClass* first = oit.First();
        if (!first) return;
        std::vector<const ANamedSym*> common;
        ANamedSymIterator sit = first->NamedStrings();
        for (ANamedSym* s = sit.First(); s; s = sit.Next()) common.push_back(s);
        for (DsmClass* o = oit.Next(); o && !common.empty(); o = oit.Next()) {
            std::vector<const ANamedSym*> kept;
            for (const ANamedSym* s : common)
                if (o->NamedString(s->GetName())) kept.push_back(s);
            common.swap(kept);
        }
        for (const ANamedSym* s : common) model_.SetNamedString(s->GetName(), s->GetValue().Text());
    }

    DsmObjectModel& model_;
    std::unordered_map<NameKey, std::vector<DsmForeignDef*>> defs_;
    PtrTable<Found> found_;  // freed by the destructor
    ListMembership lists_;
};

/// The objects whose parent chains return to where they start, each cycle reported
/// once; a model with one cannot be resolved, as every walk of its ancestors would
/// meet itself. Iterative: chains may be as long as the model.
class ParentCycles {
public:
    explicit ParentCycles(DsmObjectModel& model) : model_(model) {}

    /// Answers whether a cycle was found.
    bool Check() {
        bool found = false;
        for (DsmClass* c : AllObjects())
            if (state_[c] == kUnseen) found |= Walk(c);
        return found;
    }

private:
    enum : uint8_t { kUnseen, kOnPath, kDone };
    struct Step {
        DsmClass* object;
        std::vector<DsmClass*> parents;
        size_t next = 0;
    };

    std::vector<DsmClass*> AllObjects() const {
        std::vector<DsmClass*> all;
        TIterator<DsmNamespace> nit = model_.Namespaces();
        std::vector<DsmNamespace*> spaces;
        for (DsmNamespace* ns = nit.First(); ns; ns = nit.Next()) spaces.push_back(ns);
        for (size_t i = 0; i < spaces.size(); ++i) {
            TIterator<DsmNamespace> inner = spaces[i]->Namespaces();
            for (DsmNamespace* ns = inner.First(); ns; ns = inner.Next()) spaces.push_back(ns);
        }
        std::vector<DsmClass*> pending;
        TIterator<DsmClass> oit = model_.Objects();
        for (DsmClass* o = oit.First(); o; o = oit.Next()) pending.push_back(o);
        for (DsmNamespace* ns : spaces) {
            TIterator<DsmClass> it = ns->Objects();
            for (DsmClass* o = it.First(); o; o = it.Next()) pending.push_back(o);
        }
        for (size_t i = 0; i < pending.size(); ++i) {
            all.push_back(pending[i]);
            TIterator<DsmClass> nested = pending[i]->Objects();
            for (DsmClass* o = nested.First(); o; o = nested.Next()) pending.push_back(o);
        }
        return all;
    }

    /// The objects the links name, as the reference pass will find them.
    std::vector<DsmClass*> ParentsOf(DsmClass* object) const {
        std::vector<DsmClass*> parents;
        TIterator<DsmClassParent> pit = object->Parents();
        for (DsmClassParent* link = pit.First(); link; link = pit.Next()) {
            const IStr& name = link->parentClass ? link->parentClass->name : link->name;
            if (DsmClass* c = model_.FindClass(name.Text())) parents.push_back(c);
        }
        return parents;
    }

    bool Walk(DsmClass* start) {
        bool found = false;
        std::vector<Step> path;
        path.push_back({start, ParentsOf(start), 0});
        state_[start] = kOnPath;
        while (!path.empty()) {
            Step& step = path.back();
            if (step.next == step.parents.size()) {
                state_[step.object] = kDone;
                path.pop_back();
                continue;
            }
            DsmClass* parent = step.parents[step.next++];
            uint8_t& seen = state_[parent];
            if (seen == kOnPath) {
                Report(path, parent);
                found = true;
            } else if (seen == kUnseen) {
                seen = kOnPath;
                path.push_back({parent, ParentsOf(parent), 0});
            }
        }
        return found;
    }

    static void Report(const std::vector<Step>& path, DsmClass* returnsTo) {
        size_t from = 0;
        while (path[from].object != returnsTo) ++from;
        AString chain;
        for (size_t i = from; i < path.size(); ++i) {
            const DsmClass* o = path[i].object;
            chain += o->QualifiedName();
            AppendPlace(chain, *o);
            chain += " -> ";
        }
        chain += returnsTo->QualifiedName();
        ReportError("The parent chain returns to '%s': %s. An object cannot be its own ancestor.",
                    returnsTo->QualifiedName(), chain);
    }

    DsmObjectModel& model_;
    std::unordered_map<const DsmClass*, uint8_t> state_;
};

}  // namespace

int DsmObjectModel::CheckSemantics() {
    valid = 1;
    SemanticChecks checks(*this, theDsmParser());

    checks.CheckObjectLists();

    AString pragmas = DuplicateList(Pragmas(), "options");
    if (!pragmas.IsEmpty()) {
        valid = 0;
        ReportDuplicatePragmas(pragmas);
    }
    AString defs = DuplicateList(ForeignDefs(), nullptr);
    if (!defs.IsEmpty()) {
        valid = 0;
        ReportDuplicateForeignDefs(defs);
    }
    checks.CheckForeignClashes();
    if (ParentCycles(*this).Check()) valid = 0;
    return valid;
}

void DsmObjectModel::ResolveReferences() { ReferencePass(*this).Run(); }
