#include "model/published_vars.h"

#include <string_view>

#include "model/dsm_model.h"
#include "model/model_state.h"
#include "model/publish_filter.h"
#include "model/published_lists.h"
#include "model/published_names.h"

namespace {

// How PublishedList picks the working prefix from the argument, the remembered prefix
// e.variablesPrefix and the default.
enum class PrefixRule {
    Remembered,  // the remembered prefix, the default when it is empty or "."
    Argument,    // the prefix argument itself, the default when it is empty or "."
    Depth,       // "obj." per nesting level, then the remembered prefix or "obj"
};

/// The rule that every class's GetVariables shares: pick the list of the prefix; when it is
/// empty, fill it under the working prefix.
template <class Build>
ANamedSymList* PublishedList(DsmModelObj& e, const char* prefix, const IStr& defaultPrefix,
                             PrefixRule rule, Build&& build) {
    // A null prefix is treated as the empty one, so ListOfPrefix and IsDot never see null.
    if (!prefix) prefix = "";
    bool refill = false;
    // ListOfPrefix also reports through refill whether this is a refill, which decides at the end
    // whether the loop tail is restored.
    ANamedSymList& list = ListOfPrefix(e, prefix, refill);
    const uint32_t filterId = theModelState().publishFilterId;
    // A non-empty list is reused as it is when its tag is 0 or the current filter id; any other
    // tag means it was filled for another run's filter.
    if (!list.IsEmpty()) {
        // A list filled under another run's filter may lack what this run reaches.
        if (list.FilledFor() == 0 || list.FilledFor() == filterId) return &list;
        // The list is cleared for a full rebuild only when nothing uses it and it was filled, not
        // edited. Otherwise it stays non-empty and is topped up below.
        if (list.UseCount() == 0 && list.AsFilled()) list.Clear();
    }
    const IStr working = [&] {
        const IStr rememberedName = e.variablesPrefix.Get();
        const AString& remembered = rememberedName.Str();
        switch (rule) {
        case PrefixRule::Remembered:
            // For example, a namespace with no remembered prefix, or with ".", works under "ns".
            return remembered.IsEmpty() || IsDot(remembered.Text()) ? defaultPrefix
                                                                    : rememberedName;
        case PrefixRule::Argument:
            // Any other argument is the remembered prefix by now.
            return prefix[0] == '\0' || IsDot(prefix) ? defaultPrefix : rememberedName;
        case PrefixRule::Depth: break;
        }
        // Depth trace with an empty remembered prefix and depth 2: "obj" becomes "obj.obj" and
        // then "obj.obj.obj". The static_cast assumes every element using this rule is a DsmClass.
        IStr nested = remembered.IsEmpty() ? defaultPrefix : rememberedName;
        static const IStr kObjDot("obj.");
        for (int depth = static_cast<DsmClass&>(e).depth; depth > 0; --depth)
            nested = JoinStable(kObjDot, nested);
        return nested;
    }();
    // A list that is still non-empty is in use or was edited. A full list is built aside, and only
    // the names it lacks are appended as copies, so existing entries and their values stay.
    if (!list.IsEmpty()) {
        // Edited since its fill: keep what it holds and add what the fill left out.
        ANamedSymList full;
        build(working, full);
        ANamedSymIterator it(full);
        for (ANamedSym* sym = it.First(); sym; sym = it.Next())
            if (!list.Find(sym->GetName()))
                list.Append(ANamedSym::MakeInline(sym->GetName(), sym->GetValue().View()));
        list.SetFilledFor(filterId);
        return &list;
    }
    // An empty list is filled in place and tagged with the current filter, so later calls under
    // the same filter return it at once.
    build(working, list);
    list.SetFilledFor(filterId);
    // A list filled for a named prefix can be filled the same way again after a release.
    list.MarkFilled(!IsDot(prefix));
    // Only a refilled list of an element with a loop tail gets that tail restored.
    if (refill && e.hasLoopTail) RestoreLoopTail(e, list);
    return &list;
}

/// One allocation: the symbol with a copy of the value's text.
void AppendCopy(ANamedSymList& out, const IStr& name, std::string_view value) {
    // Names the publish filter rejects are dropped before any symbol is allocated.
    if (WantsPublished(name)) out.Append(ANamedSym::MakeInline(name, value));
}

/// The symbol reads the stable text in place.
void AppendBorrowing(ANamedSymList& out, const IStr& name, const char* stableText) {
    // stableText is not copied, so it must outlive the list.
    if (WantsPublished(name)) out.Append(ANamedSym::MakeBorrowing(name, stableText));
}

/// prefix + name = value for each characteristic; the names are interned, so the joined
/// names come from the cache.
void PublishCharacteristics(const DsmModelObj& e, ANamedSymList& out, const IStr& prefix) {
    // Elements without characteristics skip NamedStringsRead entirely.
    if (e.NamedStringCount() == 0) return;
    e.NamedStringsRead()->ForEachNamed([&](const ANamedSym& sym) {
        // WantedName finds prefix + name by the addresses of both halves and returns null for a
        // name the filter rejects.
        if (const IStr* name = WantedName(prefix, sym.GetName()))
            out.Append(ANamedSym::MakeInline(*name, sym.GetValue().View()));
    });
}

/// Writes names made of a fixed prefix and a property word of the table.
class VarWriter {
public:
    // The plan comes from a small shared pool and is keyed by the prefix's handle, so it may be
    // handed to another prefix while this writer lives. KeepPlan handles that.
    VarWriter(ANamedSymList& out, const IStr& prefix)
        : out_(out), prefix_(prefix), names_(Joined()), plan_(&PlanOf(prefix_)) {}

    // A null value is published as the empty text.
    void Put(PublishedWord word, const char* value) {
        if (const IStr* name = Wanted(word))
            out_.Append(ANamedSym::MakeInline(*name, value ? value : ""));
    }
    void Put(PublishedWord word, const AString& value) {
        if (const IStr* name = Wanted(word))
            out_.Append(ANamedSym::MakeInline(*name, value.View()));
    }
    /// The variable reads the interned text in place and holds it.
    void Put(PublishedWord word, const IStr& value) {
        // The symbol holds the IStr, so the interned text stays alive as long as the symbol.
        if (const IStr* name = Wanted(word)) out_.Append(ANamedSym::MakeHolding(*name, value));
    }
    /// False when the running template cannot reach the variable: its value need not be made.
    bool Wants(PublishedWord word) { return Wanted(word) != nullptr; }
    // The text is borrowed, not copied: callers pass literals or BoolText results.
    void Fixed(PublishedWord word, const char* stableText) {
        if (const IStr* name = Wanted(word))
            out_.Append(ANamedSym::MakeBorrowing(*name, stableText));
    }
    /// prefix + word + tail = "true", e.g. attr.kind followed by the kind text.
    void TrueJoined(PublishedWord word, const IStr& tail) {
        // Found by three addresses in the triple cache. For example, prefix "attr", word "." and
        // type "int" give "attr.int" = "true".
        if (const IStr* name = WantedTriple(names_, prefix_, NameTail(word), tail))
            out_.Append(ANamedSym::MakeBorrowing(*name, "true"));
    }
    void TrueJoined(PublishedWord word, const AString& tail) {
        // The tail is interned through RecentTypeName because the triple cache keys on the tail's
        // address.
        TrueJoined(word, RecentTypeName(tail.Text()));
    }
    void Bool(PublishedWord word, bool b) { Fixed(word, BoolText(b)); }
    // When b is false, nothing is published, so the name is absent rather than "false", unlike
    // Bool.
    void TrueIf(PublishedWord word, bool b) {
        if (b) Fixed(word, "true");
    }
    void Characteristics(const DsmModelObj& e) {
        if (e.NamedStringCount() == 0) return;
        // The head is joined whether or not the filter wants "prefix." itself, because it only
        // serves as the first half of each characteristic name.
        const IStr head = JoinedWord(".");
        // Elements of one kind usually carry the same characteristics in the same order, so the
        // trail mostly matches by comparing two addresses per step.
        TrailCursor names(head);
        e.NamedStringsRead()->ForEachNamed([&](const ANamedSym& sym) {
            if (const IStr* name = names.Wanted(head, sym.GetName()))
                out_.Append(ANamedSym::MakeInline(*name, sym.GetValue().View()));
        });
    }

private:
    /// prefix + word when the running template can reach it, else null; valid until the
    /// next call.
    const IStr* Wanted(PublishedWord word) {
        // The plan must belong to prefix_ before its bits and names are read.
        KeepPlan();
        // One bit per word index. The header's static_assert keeps the table at 64 words or fewer,
        // so the shift stays in range.
        const uint64_t bit = uint64_t{1} << word.Index();
        // Wanted bit set: the name was learned and the filter accepts it.
        if (plan_->wanted & bit) return &plan_->names[word.Index()];
        // Asked but not wanted: the filter rejected it before, so no work is needed.
        if (plan_->asked & bit) return nullptr;
        // First use of this word under this plan: LearnWord joins it, asks the filter, and records
        // both bits.
        return LearnWord(*plan_, word.Index());
    }
    /// prefix + word, wanted or not; valid until the next call.
    const IStr& JoinedWord(PublishedWord word) {
        KeepPlan();
        // When the word was already asked, names[index] is set whatever the filter said, so the
        // unwanted name is still returned.
        if (!(plan_->asked >> word.Index() & 1)) LearnWord(*plan_, word.Index());
        return plan_->names[word.Index()];
    }
    // Compares the plan's key with this prefix's handle and fetches a plan again on mismatch.
    // Without this, names of another prefix would be written.
    void KeepPlan() {
        // Another writer at work meanwhile may have taken the plan for its own prefix.
        if (plan_->key != prefix_.Handle()) plan_ = &PlanOf(prefix_);
    }

    ANamedSymList& out_;
    // Held by value so that its handle, the plan and trail key, stays valid for the writer's life.
    IStr prefix_;
    JoinedNames& names_;
    WordPlan* plan_;
};

/// kind, kind + kind text, is_local, is_foreign: the resolution of a typed member.
void PutKind(VarWriter& w, const DsmObjWithType& m) {
    // The kind is published twice: as the value of ".kind" and as a flag name ".kind" + kind text
    // = "true".
    w.Put(".kind", m.kind);
    w.TrueJoined(".kind", m.kind);
    // is_local and is_foreign are complementary: only isLocal == 1 counts as local, and any other
    // value is foreign.
    w.Bool(".is_local", m.isLocal == 1);
    w.Bool(".is_foreign", m.isLocal != 1);
}

}  // namespace

namespace {

// Names are built in one buffer kept for the thread.
IStr JoinedName(const AString& name, const char* suffix) {
    // One buffer per thread is reassigned on every call, and the name is built in it before
    // becoming an IStr.
    thread_local AString full;
    full.Assign(name);
    full.AppendText(suffix);
    return IStr(full);
}

}  // namespace

// Unlike AppendCopy, this appends without asking the publish filter.
void PublishVariable(ANamedSymList& out, const AString& name, const char* suffix,
                     const char* value) {
    // One allocation: the symbol with its value's text.
    out.Append(ANamedSym::MakeInline(JoinedName(name, suffix), value ? value : ""));
}

// stableText is borrowed and must outlive the list.
void PublishFixedVariable(ANamedSymList& out, const AString& name, const char* suffix,
                          const char* stableText) {
    out.Append(ANamedSym::MakeBorrowing(JoinedName(name, suffix), stableText));
}

// A literal named RED publishes "literal.RED" with its text, and its characteristics under
// "literal.RED.".
void PublishLiteral(ANamedSymList& out, DsmLiteralText& literal) {
    static const IStr kLiteral("literal.");
    const IStr name = JoinStable(kLiteral, literal.name);
    AppendCopy(out, name, literal.text.View());
    PublishCharacteristics(literal, out, JoinStable(name, NameTail(PublishedWord("."))));
}

void PublishPragma(ANamedSymList& out, DsmPragma& pragma) {
    AppendBorrowing(out, pragma.name, "true");
    PublishCharacteristics(pragma, out, JoinStable(pragma.name, NameTail(PublishedWord("."))));
    if (pragma.name.Str().EqualsText("options")) {
        static const IStr kOptions("options.");
        TIterator<DsmStringValue> values = pragma.Values();
        for (DsmStringValue* v = values.First(); v; v = values.Next())
            AppendBorrowing(out, JoinStable(kOptions, IStr(v->value.View())), "true");
    }
}

namespace {
// The version text lives in the model state, so every reader shares one copy.
AString& VersionText() { return theModelState().versionText; }
}  // namespace

const AString& VexoVersionText() { return VersionText(); }
void SetVexoVersionText(const char* text) { VersionText().AssignText(text); }

// The prefix is interned so WantedName can key on its address. The filter applies as in the lists.
void DsmModelObj::PublishNamedStrings(ANamedSymList& target, const char* prefix) const {
    PublishCharacteristics(*this, target, IStr(prefix));
}

// Removes prefix + name for each characteristic, and ignores names the target does not hold.
void DsmModelObj::WithdrawNamedStrings(ANamedSymList& target, const char* prefix) const {
    AString base(prefix);
    ANamedSymIterator it = NamedStrings();
    for (ANamedSym* sym = it.First(); sym; sym = it.Next()) {
        AString name = base + sym->GetName().Text();
        if (ANamedSym* found = target.FindText(name.Text())) target.Remove(found);
    }
}

// Defines prefix + name with the characteristic's value in the symbol table, for each
// characteristic.
void DsmModelObj::DefineCharacteristics(ASymTable& table, const char* prefix) const {
    AString base(prefix);
    ANamedSymIterator it = NamedStrings();
    for (ANamedSym* sym = it.First(); sym; sym = it.Next())
        table.DefineSymbol(base + sym->GetName().Text(), sym->GetValue(), 0);
}

// Keeps only the characteristics this element shares by name with other. Comparing with itself
// changes nothing.
void DsmModelObj::KeepCommonNamedStrings(const DsmModelObj& other) {
    if (&other == this) return;
    ANamedSymIterator it = NamedStrings();
    for (ANamedSym* sym = it.First(); sym; sym = it.Next())
        if (!other.NamedString(sym->GetName())) {
            // Dropping the uid characteristic is noted before the removal.
            if (sym->GetName() == Key(DsmKey::uid)) NoteUidChange();
            namedStrings_->Remove(sym);
        }
}

void DsmClass::AddVariables(const char* prefix, ANamedSymList& target) {
    const IStr p = RecentName(prefix);
    VarWriter w(target, p);
    w.Put(".name", name);
    if (w.Wants(".qname")) w.Put(".qname", QualifiedName());
    w.Characteristics(*this);
    w.TrueIf(".has_states", !states.IsEmpty());
    w.TrueIf(".has_objects", !objects.IsEmpty());
    w.TrueIf(".has_functions", !functions.IsEmpty());
    w.TrueIf(".has_attributes", !attributes.IsEmpty());
    w.TrueIf(".has_children", !Linked(&Relations::children).IsEmpty());
    w.TrueIf(".has_literals", !Linked(&Relations::literals).IsEmpty());
    // has_parent and has_parents are both derived from the same non-empty test on parents.
    w.TrueIf(".has_parent", !parents.IsEmpty());
    w.TrueIf(".has_parents", !parents.IsEmpty());
    const StrSet& useRoles = Linked(&Relations::useRoles);
    // A class with no use roles gets ".not_used". Otherwise it gets prefix + ".in_" + role =
    // "true" for each role.
    if (useRoles.Count() == 0) {
        w.Fixed(".not_used", "true");
    } else {
        for (int i = 0; i < useRoles.Count(); ++i) w.TrueJoined(".in_", useRoles.GetAt(i));
    }
    TIterator<DsmLiteralText> lits = Literals();
    for (DsmLiteralText* l = lits.First(); l; l = lits.Next()) PublishLiteral(target, *l);
    TIterator<DsmPragma> prags = Pragmas();
    for (DsmPragma* g = prags.First(); g; g = prags.Next()) PublishPragma(target, *g);
}

// Classes use the Depth rule, so a nested class's names gain one "obj." per level.
ANamedSymList* DsmClass::GetVariables(const char* prefix) {
    static const IStr kDefault("obj");
    return PublishedList(
        *this, prefix, kDefault, PrefixRule::Depth,
        [this](const IStr& p, ANamedSymList& out) { AddVariables(p.Text(), out); });
}

void DsmNamespace::AddVariables(const char* prefix, ANamedSymList& target) {
    const IStr p = RecentName(prefix);
    VarWriter w(target, p);
    w.Put(".name", name);
    if (w.Wants(".qname")) w.Put(".qname", QualifiedName());
    w.TrueIf(".has_namespaces", !namespaces.IsEmpty());
    w.TrueIf(".has_objects", !objects.IsEmpty());
    w.Characteristics(*this);
}

// Namespaces default to "ns" and use the remembered prefix otherwise.
ANamedSymList* DsmNamespace::GetVariables(const char* prefix) {
    static const IStr kDefault("ns");
    return PublishedList(
        *this, prefix, kDefault, PrefixRule::Remembered,
        [this](const IStr& p, ANamedSymList& out) { AddVariables(p.Text(), out); });
}

// A parent reports the resolved class's name and qualified name when parentClass is set, and
// otherwise only its own name.
ANamedSymList* DsmClassParent::GetVariables(const char* prefix) {
    static const IStr kDefault("parent");
    return PublishedList(*this, prefix, kDefault, PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             if (parentClass) {
                                 w.Put(".name", parentClass->name);
                                 if (w.Wants(".qname"))
                                     w.Put(".qname", parentClass->QualifiedName());
                             } else {
                                 w.Put(".name", name);
                             }
                             w.Characteristics(*this);
                         });
}

namespace {

// Shared by AddVariables and GetVariables so both publish the same attribute names.
void PublishAttribute(DsmClassAttr& a, const IStr& p, ANamedSymList& target) {
    VarWriter w(target, p);
    w.Put(".name", a.name);
    if (w.Wants(".qname")) w.Put(".qname", a.QualifiedName());
    w.Characteristics(a);
    PutKind(w, a);
    w.Bool(".has_init", !a.initValue.IsEmpty());
    // init_val is published only for a non-empty initial value, while has_init is always
    // published.
    if (!a.initValue.IsEmpty()) w.Put(".init_val", a.initValue.Text());
    w.TrueJoined(".", a.type);
}

}  // namespace

void DsmClassAttr::AddVariables(const char* prefix, ANamedSymList& target) {
    PublishAttribute(*this, RecentName(prefix), target);
}

ANamedSymList* DsmClassAttr::GetVariables(const char* prefix) {
    static const IStr kDefault("attr");
    return PublishedList(
        *this, prefix, kDefault, PrefixRule::Remembered,
        [this](const IStr& p, ANamedSymList& out) { PublishAttribute(*this, p, out); });
}

// Parameters use the Argument rule: "" or "." selects "param".
ANamedSymList* DsmFunctionParam::GetVariables(const char* prefix) {
    static const IStr kDefault("param");
    return PublishedList(*this, prefix, kDefault, PrefixRule::Argument,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             w.Put(".name", name);
                             PutKind(w, *this);
                             w.Bool(".has_default_val", !defaultValue.IsEmpty());
                             if (!defaultValue.IsEmpty())
                                 w.Put(".default_val", defaultValue.Text());
                             w.TrueJoined(".", type);
                             w.Characteristics(*this);
                         });
}

namespace {

// Shared by AddVariables and GetVariables so both publish the same function names.
void PublishFunction(DsmFunction& f, const IStr& p, ANamedSymList& target) {
    VarWriter w(target, p);
    w.Put(".name", f.name);
    w.Bool(".has_params", !f.params.IsEmpty());
    w.Bool(".has_return", f.returnType != nullptr);
    if (f.returnType) {
        static const IStr kRtype("rtype");
        static const IStr kDotRtype(".rtype");
        // The return type's prefix is "rtype" under the default "ftn", else prefix + ".rtype": for
        // prefix "m" that gives "m.rtype".
        const IStr r = p.Str().EqualsText("ftn") ? kRtype : JoinStable(p, kDotRtype);
        // A separate writer is needed because its plan is keyed by the return type's prefix.
        VarWriter rw(target, r);
        PutKind(rw, *f.returnType);
        rw.TrueJoined(".", f.returnType->type);
        rw.Characteristics(*f.returnType);
    }
    w.Bool(".has_body", !f.body.IsEmpty());
    // An empty body is published as a single blank, not as empty text.
    w.Put(".body_text", f.body.IsEmpty() ? " " : f.body.Text());
    w.Characteristics(f);
}

}  // namespace

void DsmFunction::AddVariables(const char* prefix, ANamedSymList& target) {
    PublishFunction(*this, RecentName(prefix), target);
}

ANamedSymList* DsmFunction::GetVariables(const char* prefix) {
    static const IStr kDefault("ftn");
    return PublishedList(
        *this, prefix, kDefault, PrefixRule::Remembered,
        [this](const IStr& p, ANamedSymList& out) { PublishFunction(*this, p, out); });
}

// An instance publishes its name, its kind resolution and its characteristics.
ANamedSymList* DsmClassInstance::GetVariables(const char* prefix) {
    static const IStr kDefault("inst");
    return PublishedList(*this, prefix, kDefault, PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             w.Put(".name", name);
                             PutKind(w, *this);
                             w.Characteristics(*this);
                         });
}

// The value is the type_decl characteristic when present, else the name. The same names are
// written under "subs" and under the working prefix.
ANamedSymList* DsmForeignDef::GetVariables(const char* prefix) {
    static const IStr kDefault("foreign");
    static const IStr kSubs("subs");
    return PublishedList(*this, prefix, kDefault, PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             const char* decl = NamedString(Key(DsmKey::type_decl));
                             const char* value = decl ? decl : name.Text();
                             VarWriter s(out, kSubs);
                             s.Put(".name", name);
                             s.Put(".value", value);
                             s.Characteristics(*this);
                             VarWriter w(out, p);
                             w.Put(".name", name);
                             w.Put(".value", value);
                             w.Characteristics(*this);
                         });
}

// A state with no transitions is terminal. Its action's variables go into the same list under
// "state_action".
ANamedSymList* DsmState::GetVariables(const char* prefix) {
    static const IStr kDefault("state");
    static const IStr kStateAction("state_action");
    return PublishedList(*this, prefix, kDefault, PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             w.Put(".name", name);
                             w.Bool(".has_action", action != nullptr);
                             w.Bool(".is_terminal", transitions.IsEmpty());
                             w.Characteristics(*this);
                             if (action) {
                                 VarWriter aw(out, kStateAction);
                                 aw.Put(".name", action->name);
                                 aw.Bool(".has_body", !action->body.IsEmpty());
                                 aw.Put(".body_text", action->body.Text());
                                 aw.Characteristics(*action);
                             }
                         });
}

// Unlike a function, an empty action body is published with its own text.
ANamedSymList* DsmStateAction::GetVariables(const char* prefix) {
    static const IStr kDefault("state_action");
    return PublishedList(*this, prefix, kDefault, PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             w.Put(".name", name);
                             w.Bool(".has_body", !body.IsEmpty());
                             w.Put(".body_text", body.Text());
                             w.Characteristics(*this);
                         });
}

// A transition is the default one when its event text is "any".
ANamedSymList* DsmStateTx::GetVariables(const char* prefix) {
    static const IStr kDefault("tx");
    return PublishedList(*this, prefix, kDefault, PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             w.Put(".event", event);
                             w.Put(".target_state", targetState);
                             w.Bool(".is_default", event.Str().EqualsText("any"));
                             w.Characteristics(*this);
                         });
}

// A process publishes its name, whether it has flows, and its characteristics.
ANamedSymList* DsmProcess::GetVariables(const char* prefix) {
    static const IStr kDefault("proc");
    return PublishedList(*this, prefix, kDefault, PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             w.Put(".name", name);
                             w.Bool(".has_flows", !flows.IsEmpty());
                             w.Characteristics(*this);
                         });
}

// A direction other than kInflow or kOutflow publishes both flags as false.
ANamedSymList* DsmProcessFlow::GetVariables(const char* prefix) {
    static const IStr kDefault("flow");
    return PublishedList(*this, prefix, kDefault, PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             w.Put(".name", name);
                             w.Bool(".is_inflow", direction == kInflow);
                             w.Bool(".is_outflow", direction == kOutflow);
                             w.Put(".src_dest_name", srcDestName);
                             w.Characteristics(*this);
                         });
}

// The qualified name comes from CachedQualifiedName and is made only when the filter wants it.
ANamedSymList* DsmLiteralText::GetVariables(const char* prefix) {
    static const IStr kDefault("literal");
    return PublishedList(*this, prefix, kDefault, PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             w.Put(".name", name);
                             if (w.Wants(".qname")) w.Put(".qname", CachedQualifiedName());
                             w.Put(".text", text.Text());
                             w.Characteristics(*this);
                         });
}
