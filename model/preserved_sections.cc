#include "model/preserved_sections.h"

#include "foundation/strarray.h"
#include "foundation/varmgr.h"
#include "model/dsm_model.h"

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

enum class Holder { Literal, Action, Function };

/// Gives the element the text of the section its "uid" names; true when it took one.
bool Capture(DsmModelObj& e, Holder holder, AVarMgr& sections, StrArray& uids) {
    const char* uid = e.NamedString(UidKey());
    if (!uid) return false;
    const char* text = sections.GetVar(uid);
    if (!text[0]) return false;
    switch (holder) {
        case Holder::Literal:
            static_cast<DsmLiteralText&>(e).text = DecodeLiteralBraces(text);
            break;
        case Holder::Action:
            static_cast<DsmStateAction&>(e).body.AssignText(text);
            break;
        case Holder::Function:
            static_cast<DsmFunction&>(e).body.AssignText(text);
            break;
    }
    e.PutNamedString(IsCapturedKey(), "true");
    // Dropped and, while pushed as a scope, rebuilt at once with the new text.
    e.ClearVariables();
    uids.RemoveAt(uids.FindText(uid));
    return true;
}

/// The literals, state actions and functions of one element list owner; true when any captured.
template <class Owner>
bool CaptureMembers(Owner& owner, AVarMgr& sections, StrArray& uids) {
    bool any = false;
    TIterator<DsmLiteralText> lits = owner.Literals();
    for (DsmLiteralText* l = lits.First(); l; l = lits.Next())
        any = Capture(*l, Holder::Literal, sections, uids) || any;
    TIterator<DsmState> states = owner.States();
    for (DsmState* s = states.First(); s; s = states.Next())
        if (s->action) any = Capture(*s->action, Holder::Action, sections, uids) || any;
    TIterator<DsmFunction> ftns = owner.Functions();
    for (DsmFunction* f = ftns.First(); f; f = ftns.Next())
        any = Capture(*f, Holder::Function, sections, uids) || any;
    return any;
}

void CaptureNamespace(DsmObjectModel& model, DsmNamespace& ns, AVarMgr& sections, StrArray& uids) {
    TIterator<DsmClass> objs = ns.Objects();
    model.CaptureObjectUidSections(objs, sections, uids);
    TIterator<DsmNamespace> nested = ns.Namespaces();
    for (DsmNamespace* n = nested.First(); n; n = nested.Next()) CaptureNamespace(model, *n, sections, uids);
}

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
    out.Append(new OrphanSym(IStr(base), orphan.text));
    base.AppendChar('.');
    ANamedSymIterator it = orphan.NamedStrings();
    for (ANamedSym* c = it.First(); c; c = it.Next())
        out.Append(new OrphanSym(IStr(base + c->GetName().Text()), c->GetValue()));
}

void DsmObjectModel::CaptureUidSections(AVarMgr& sections, StrArray& uids) {
    CaptureMembers(*this, sections, uids);
    // Every object claims its sections: nested ones and those in namespaces too, so that no
    // hand-written code is lost on regeneration.
    TIterator<DsmClass> objs = Objects();
    CaptureObjectUidSections(objs, sections, uids);
    TIterator<DsmNamespace> spaces = Namespaces();
    for (DsmNamespace* ns = spaces.First(); ns; ns = spaces.Next()) CaptureNamespace(*this, *ns, sections, uids);

    TIterator<DsmLiteralText> old = OrphanLiterals();
    for (DsmLiteralText* l = old.First(); l; l = old.Next()) {
        l->deleted = 1;
        discardedOrphans.Add(l);
    }
    orphanLiterals.Clear();
    for (int i = 0; i < uids.Count(); ++i) {
        const AString& uid = uids.GetAt(i);
        auto* orphan = new DsmLiteralText;
        orphan->name = IStr(uid);
        orphan->text = DecodeLiteralBraces(sections.GetVar(uid.Text()));
        orphan->PutNamedString(UidKey(), uid);
        orphan->PutNamedString(IsOrphanKey(), "true");
        orphanLiterals.Append(orphan);
    }
    // The model's list now shows the captured texts and the new orphans; it also replaces
    // the refresh that model-level captures would need.
    RefreshVariables();
}

void DsmObjectModel::CaptureObjectUidSections(TIterator<DsmClass>& objs, AVarMgr& sections, StrArray& uids) {
    for (DsmClass* o = objs.First(); o; o = objs.Next()) {
        if (CaptureMembers(*o, sections, uids)) o->RefreshVariables();
        TIterator<DsmClass> nested = o->Objects();
        CaptureObjectUidSections(nested, sections, uids);
    }
}

void DsmObjectModel::DiscardOrphanLiterals() {
    if (orphanLiterals.IsEmpty()) return;
    ANamedSymIterator it(variables);
    for (ANamedSym* sym = it.First(); sym; sym = it.Next())
        if (dynamic_cast<OrphanSym*>(sym)) variables.Remove(sym);
    TIterator<DsmLiteralText> orphans = OrphanLiterals();
    for (DsmLiteralText* l = orphans.First(); l; l = orphans.Next()) {
        l->deleted = 1;
        discardedOrphans.Add(l);
    }
    orphanLiterals.Clear();
}

void DsmObjectModel::FreeDiscardedOrphans() { discardedOrphans.FreeAll(); }
