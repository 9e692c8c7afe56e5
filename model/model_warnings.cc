/*
 * Warns about a loaded model before references are resolved. ModelWarnings walks the namespaces
 * recursively and every object, nested ones included. It flags each ref attribute whose kind
 * matches no class, other attribute or foreign definition. With transitions on, it also runs the
 * state, event and repeated-parent checks. The unnamed-event check runs either way, for the model
 * and for each object that has both states and events. WarnUidClaims then indexes every literal,
 * state action and function carrying a uid, and reports uids that hold white space or are claimed
 * more than once.
 */
#include "model/model_warnings.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/charset.h"
#include "foundation/messages.h"
#include "model/check_places.h"
#include "model/dsm_model.h"
#include "model/preserved_sections.h"
#include "model/state_checks.h"

namespace {

class ModelWarnings {
public:
    ModelWarnings(const DsmObjectModel& model, bool transitions)
        : model_(model), transitions_(transitions) {}

    void Run() {
        TIterator<DsmNamespace> nit = model_.Namespaces();
        for (DsmNamespace* ns = nit.First(); ns; ns = nit.Next()) Namespace(*ns);
        TIterator<DsmClass> oit = model_.Objects();
        for (DsmClass* o = oit.First(); o; o = oit.Next()) Object(*o);
        if (transitions_)
            WarnStatesAndEvents(model_.States(), model_.Events(), AString("the model"));
        WarnUnnamedEvents(model_.States(), {model_.Events()}, AString("the model"), false);
    }

private:
    void Namespace(const DsmNamespace& ns) {
        TIterator<DsmNamespace> nit = ns.Namespaces();
        for (DsmNamespace* inner = nit.First(); inner; inner = nit.Next()) Namespace(*inner);
        TIterator<DsmClass> oit = ns.Objects();
        for (DsmClass* o = oit.First(); o; o = oit.Next()) Object(*o);
    }

    void Object(const DsmClass& o) {
        static const IStr kRef("ref");
        TIterator<DsmClassAttr> ait = o.Attributes();
        for (DsmClassAttr* a = ait.First(); a; a = ait.Next())
            if (a->type == kRef && !NamesSomething(*a))
                ReportWarning(AString("The attribute '") + a->name.Str() + "' of object '" +
                              o.name.Str() + "' refers to '" + a->kind.Str() +
                              "', which is no object of the model" +
                              LineOfFile(a->sourceLine, AString(a->sourceFile.Text())) + ".");
        const auto owner = [&o] { return AString("object '") + o.name.Str() + "'"; };
        if (transitions_) {
            WarnStatesAndEvents(o.States(), o.Events(), owner());
            WarnRepeatedParents(o);
        }
        if (o.States().First() && o.Events().First())
            WarnUnnamedEvents(o.States(), EventListsSeenBy(o), owner(), true);
        TIterator<DsmClass> nit = o.Objects();
        for (DsmClass* nested = nit.First(); nested; nested = nit.Next()) Object(*nested);
    }

    // The object's own events, its ancestors' (found as the reference pass will find
    // them) and the model's.
    std::vector<TIterator<DsmEvent>> EventListsSeenBy(const DsmClass& o) const {
        // Walks the ancestors depth first from a stack. seen keeps a class reached twice, as in a
        // diamond or a cycle, from adding its events again or looping forever. The lists come out
        // as the object's own, then the ancestors in the order they are popped, then the model's
        // last.
        std::vector<TIterator<DsmEvent>> lists{o.Events()};
        std::vector<const DsmClass*> pending{&o};
        std::unordered_set<const DsmClass*> seen{&o};
        while (!pending.empty()) {
            const DsmClass* c = pending.back();
            pending.pop_back();
            TIterator<DsmClassParent> pit = c->Parents();
            for (DsmClassParent* link = pit.First(); link; link = pit.Next()) {
                // A link already bound to a class is looked up by that class's name, otherwise by
                // the name written in the link; a name that matches no class is skipped.
                const IStr& name = link->parentClass ? link->parentClass->name : link->name;
                const DsmClass* parent = model_.FindClass(name.Text());
                if (!parent || !seen.insert(parent).second) continue;
                lists.push_back(parent->Events());
                pending.push_back(parent);
            }
        }
        lists.push_back(model_.Events());
        return lists;
    }

    // What the reference pass binds a kind to: an object, another attribute
    // or a foreign type (the built-in ones too).
    bool NamesSomething(const DsmClassAttr& a) {
        if (model_.FindClass(a.kind.Text())) return true;
        const DsmClassAttr* r = model_.FindAttribute(a.kind.Text());
        // An attribute whose kind names only itself does not count.
        if (r && r != &a) return true;
        // Foreign definition names are gathered once per run, at the first attribute that needs
        // them, and are compared by pooled string identity.
        if (!foreignKnown_) {
            foreignKnown_ = true;
            TIterator<DsmForeignDef> fit = model_.ForeignDefs();
            for (DsmForeignDef* f = fit.First(); f; f = fit.Next())
                foreign_.insert(f->name.Handle());
        }
        return foreign_.count(a.kind.Handle()) != 0;
    }

    const DsmObjectModel& model_;
    const bool transitions_;
    bool foreignKnown_ = false;
    std::unordered_set<const AString*> foreign_;
};

// "the function 'f' of object 'A' (line N of file 'F')".
AString ClaimantText(const UidClaim& claim) {
    // Indexed by claim.holder, so the order here must follow the numbering of UidClaim's kinds.
    static const char* const kKinds[] = {"the literal '", "the action '", "the function '"};
    const auto& e = static_cast<const DsmObjWithName&>(*claim.element);
    AString text(kKinds[claim.holder]);
    text += e.name.Str();
    text += claim.object ? AString("' of object '") + claim.object->name.Str() + "'"
                         : AString("' of the model");
    return text + LineOfFile(e.sourceLine, AString(e.sourceFile.Text()));
}

// A uid that no marker can carry, and one that two elements claim: each takes the text of
// any section of that uid, so one element's code lands in the other's file.
void WarnUidClaims(DsmObjectModel& model) {
    UidIndex index;
    IndexUidClaims(index, model);
    const CharSet& ws = WhiteSpaceSet();
    for (const std::string& uid : index.order) {
        // index.order lists each uid once, in first-claim order, so the warnings follow the
        // model's order.
        const std::vector<UidClaim>& claims = index.claims[uid];
        // A uid holding any white space character gets one warning per claimant.
        if (std::any_of(uid.begin(), uid.end(), [&ws](char c) { return ws.Contains(c); }))
            for (const UidClaim& claim : claims)
                ReportWarning(AString("The uid '") + uid.c_str() + "' of " + ClaimantText(claim) +
                              " holds white space; a uid ends at the first blank, so the section "
                              "cannot be read back.");
        // Each later claimant is paired with the first: three claimants give two warnings, and a
        // single claimant gives none.
        for (size_t i = 1; i < claims.size(); ++i)
            ReportWarning(AString("The uid '") + uid.c_str() + "' is claimed by " +
                          ClaimantText(claims[0]) + " and by " + ClaimantText(claims[i]) +
                          "; both take the text of a section '" + uid.c_str() +
                          "', from whichever file holds it.");
    }
}

}  // namespace

void WarnModel(const DsmObjectModel& model, bool transitions) {
    ModelWarnings(model, transitions).Run();
    // IndexUidClaims takes a non-const model, hence the cast.
    WarnUidClaims(const_cast<DsmObjectModel&>(model));
}
