#include "model/preserved_sections.h"

#include <string_view>
#include <unordered_set>
#include <vector>

#include "foundation/strarray.h"
#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/model_state.h"

namespace {

/// A variable published for an orphan literal; lets the model withdraw the orphan's own
/// entries even when a model literal of the same name is published too.
class OrphanSym final : public ANamedSym {
public:
    using ANamedSym::ANamedSym;
    ASym* Clone() const override { return new OrphanSym(*this); }
};

const IStr& UidKey() { return Key(DsmKey::uid); }

const IStr& IsCapturedKey() {
    static const IStr key("is_captured");
    return key;
}

const IStr& IsOrphanKey() {
    static const IStr key("is_orphan");
    return key;
}

/// Gives the element the text of the section its "uid" names; true when it took one.
bool Capture(const UidClaim& claim, const char* uid, AVarMgr& sections, StrArray& uids) {
    const char* text = sections.GetVar(uid);
    if (!text[0]) return false;
    DsmModelObj& e = *claim.element;
    e.PinEmbedders();
    switch (claim.holder) {
    case UidClaim::Literal: static_cast<DsmLiteralText&>(e).text = DecodeLiteralBraces(text); break;
    case UidClaim::Action: static_cast<DsmStateAction&>(e).body.AssignText(text); break;
    case UidClaim::Function: static_cast<DsmFunction&>(e).body.AssignText(text); break;
    }
    e.PutNamedString(IsCapturedKey(), "true");
    // Dropped and, while pushed as a scope, rebuilt at once with the new text.
    e.ClearVariables();
    uids.RemoveAt(uids.FindText(uid));
    return true;
}

/// Records the literals, state actions and functions of one element list owner that carry a
/// uid, in the order the capture visits them.
template <class Owner>
void IndexMembers(UidIndex& index, Owner& owner, DsmClass* object) {
    auto add = [&](DsmModelObj* e, UidClaim::Kind holder) {
        if (const char* uid = e->NamedString(UidKey())) {
            std::vector<UidClaim>& claims = index.claims[uid];
            if (claims.empty()) index.order.emplace_back(uid);
            claims.push_back({e, object, holder});
        }
    };
    TIterator<DsmLiteralText> lits = owner.Literals();
    for (DsmLiteralText* l = lits.First(); l; l = lits.Next()) add(l, UidClaim::Literal);
    TIterator<DsmState> states = owner.States();
    for (DsmState* s = states.First(); s; s = states.Next())
        if (s->action) add(s->action, UidClaim::Action);
    TIterator<DsmFunction> ftns = owner.Functions();
    for (DsmFunction* f = ftns.First(); f; f = ftns.Next()) add(f, UidClaim::Function);
}

void IndexObjects(UidIndex& index, TIterator<DsmClass>& objs) {
    for (DsmClass* o = objs.First(); o; o = objs.Next()) {
        IndexMembers(index, *o, o);
        TIterator<DsmClass> nested = o->Objects();
        IndexObjects(index, nested);
    }
}

void IndexNamespace(UidIndex& index, DsmNamespace& ns) {
    TIterator<DsmClass> objs = ns.Objects();
    IndexObjects(index, objs);
    TIterator<DsmNamespace> nested = ns.Namespaces();
    for (DsmNamespace* n = nested.First(); n; n = nested.Next()) IndexNamespace(index, *n);
}

uint64_t& UidChanges() { return theModelState().uidChanges; }

}  // namespace

DiscardedOrphans::~DiscardedOrphans() { FreeAll(); }

void DiscardedOrphans::Add(DsmLiteralText* literal) { literals_.Append(literal); }

void DiscardedOrphans::FreeAll() {
    DeleteAll(literals_);
    literals_.Clear();
}

void PublishOrphanLiteral(ANamedSymList& out, DsmLiteralText& orphan) {
    AString base("literal.");
    base.Append(orphan.name.Str());
    out.Append(new OrphanSym(IStr(base), orphan.text.Text()));
    base.AppendChar('.');
    ANamedSymIterator it = orphan.NamedStrings();
    for (ANamedSym* c = it.First(); c; c = it.Next())
        out.Append(new OrphanSym(IStr(base + c->GetName().Text()), c->GetValue()));
}

void NoteUidChange() { ++UidChanges(); }

UidIndex& DsmObjectModel::CurrentUidIndex() {
    if (!uidIndex) uidIndex.reset(new UidIndex);
    UidIndex& index = *uidIndex;
    if (index.builtAt == UidChanges()) return index;
    index.claims.clear();
    index.order.clear();
    IndexUidClaims(index, *this);
    index.builtAt = UidChanges();
    return index;
}

void IndexUidClaims(UidIndex& index, DsmObjectModel& model) {
    // Every object claims its sections: nested ones and those in namespaces too, so that no
    // hand-written code is lost on regeneration.
    IndexMembers(index, model, nullptr);
    TIterator<DsmClass> objs = model.Objects();
    IndexObjects(index, objs);
    TIterator<DsmNamespace> spaces = model.Namespaces();
    for (DsmNamespace* ns = spaces.First(); ns; ns = spaces.Next()) IndexNamespace(index, *ns);
}

// Each old file costs work in proportion to its own sections: the claiming elements come
// from the index, not from a walk over the model.
void DsmObjectModel::CaptureUidSections(AVarMgr& sections, StrArray& uids) {
    UidIndex& index = CurrentUidIndex();
    std::vector<DsmClass*> touched;
    if (!index.claims.empty()) {
        std::unordered_set<std::string_view> seen;
        const StrArray found = uids;
        for (int i = 0; i < found.Count(); ++i) {
            const AString& uid = found.GetAt(i);
            if (!seen.insert(uid.View()).second) continue;
            auto claims = index.claims.find(std::string(uid.View()));
            if (claims == index.claims.end()) continue;
            for (const UidClaim& claim : claims->second)
                if (Capture(claim, uid.Text(), sections, uids) && claim.object)
                    touched.push_back(claim.object);
        }
    }
    // An object refreshes once, however many of its members took a section.
    std::unordered_set<DsmClass*> refreshed;
    for (DsmClass* o : touched)
        if (refreshed.insert(o).second) o->RefreshVariables();

    WithdrawOrphans();
    orphansMadeAt_ = DsmLiteralText::AllRequests();
    const bool indexWasCurrent = index.builtAt == UidChanges();
    for (int i = 0; i < uids.Count(); ++i) {
        const AString& uid = uids.GetAt(i);
        auto* orphan = new DsmLiteralText;
        orphan->name = IStr(uid);
        orphan->text = DecodeLiteralBraces(sections.GetVar(uid.Text()));
        orphan->PutNamedString(UidKey(), uid);
        orphan->PutNamedString(IsOrphanKey(), "true");
        orphanLiterals.Append(orphan);
    }
    // Orphans are not claimants: their uids leave the index as it was.
    if (indexWasCurrent) index.builtAt = UidChanges();
    // The model's list now shows the captured texts and the new orphans; it also replaces
    // the refresh that model-level captures would need.
    RefreshVariables();
}

// The walk over given objects, for callers that capture into part of a model.
void DsmObjectModel::CaptureObjectUidSections(TIterator<DsmClass>& objs, AVarMgr& sections,
                                              StrArray& uids) {
    for (DsmClass* o = objs.First(); o; o = objs.Next()) {
        UidIndex own;
        IndexMembers(own, *o, o);
        bool any = false;
        for (auto& [uid, claims] : own.claims)
            for (const UidClaim& claim : claims)
                any = Capture(claim, uid.c_str(), sections, uids) || any;
        if (any) o->RefreshVariables();
        TIterator<DsmClass> nested = o->Objects();
        CaptureObjectUidSections(nested, sections, uids);
    }
}

void DsmObjectModel::DiscardOrphanLiterals() {
    if (orphanLiterals.IsEmpty()) return;
    if (ANamedSymList* variables = HomeVariables()) {
        ANamedSymIterator it(*variables);
        for (ANamedSym* sym = it.First(); sym; sym = it.Next())
            if (dynamic_cast<OrphanSym*>(sym)) variables->Remove(sym);
    }
    WithdrawOrphans();
}

// A pointer to an orphan can only come from the list of all literals (a loop over it, and
// from there a binding, a module argument or a collection). While nobody asked for that
// list since the orphans were made, nothing holds them and they go at once: a regeneration
// would otherwise keep every file's orphans until the run ends.
void DsmObjectModel::WithdrawOrphans() {
    if (orphanLiterals.IsEmpty()) return;
    if (DsmLiteralText::AllRequests() != orphansMadeAt_) {
        TIterator<DsmLiteralText> orphans = OrphanLiterals();
        for (DsmLiteralText* l = orphans.First(); l; l = orphans.Next()) {
            l->deleted = 1;
            discardedOrphans.Add(l);
        }
    } else {
        // Orphans are not claimants: their uids leave the index as it was.
        const bool indexWasCurrent = uidIndex && uidIndex->builtAt == UidChanges();
        DeleteAll(orphanLiterals);
        if (indexWasCurrent) uidIndex->builtAt = UidChanges();
    }
    orphanLiterals.Clear();
}

void DsmObjectModel::FreeDiscardedOrphans() { discardedOrphans.FreeAll(); }
