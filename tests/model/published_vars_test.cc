/*
 * Tests how model elements publish their properties as lists of named symbols under a prefix, and
 * how those lists are cached, refreshed, released and refilled. The fixture installs a fresh model
 * as the parser's current one, so classes registered by a test resolve by name and are freed
 * afterwards. Each element answers one list per prefix, and a repeated request returns the same
 * list. Setting a characteristic refreshes the element: a list pushed as a scope of an ASymTable
 * is rebuilt in place, while any other list is only emptied. Pinning, loop-symbol releases, visits
 * that defer releases, and active publish filters are each checked against the full, unfiltered
 * content.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "model/publish_filter.h"
#include "model/published_names.h"
#include "model/published_vars.h"
#include "tests/model/support/model_test_support.h"

namespace {

// The caches of joined names key on the tail's address, so a tail is an interned name or a
// word of the table, never a text in a buffer of the caller's.
static_assert(std::is_constructible_v<NameTail, const IStr&>);
static_assert(std::is_constructible_v<NameTail, PublishedWord>);
// A six-element const char array is the type of a five-letter string literal, so literals are
// rejected as well as a writable 64-byte buffer and a bare pointer.
static_assert(!std::is_constructible_v<NameTail, const char (&)[6]>);
static_assert(!std::is_constructible_v<NameTail, char (&)[64]>);
static_assert(!std::is_constructible_v<NameTail, const char*>);

using modeltest::Dump;
using modeltest::Entries;

// Keeps only the names from Dump, in list order, for checks on order or prefixes where the values
// do not matter.
std::vector<std::string> Names(const ANamedSymList* list) {
    std::vector<std::string> out;
    for (auto& e : Dump(list)) out.push_back(e.first);
    return out;
}

/// A fresh model installed as the current one for the test's lifetime.
class PublishedVarsTest : public ::testing::Test {
protected:
    // Saves the parser's current model and installs an empty one, so every class the test
    // registers lands in a model that TearDown owns and deletes.
    void SetUp() override {
        saved_ = theDsmParser().model;
        model = new DsmObjectModel;
        theDsmParser().model = model;
    }
    // The saved model goes back before the delete, so the parser never points at the freed model.
    void TearDown() override {
        theDsmParser().model = saved_;
        delete model;
    }

    // Appending to the objects and registering the class is what lets a kind such as "O" resolve
    // to it by name, as y->SetKind shows below.
    DsmClass* TopObject(const char* name) {
        auto* c = new DsmClass(IStr(name));
        model->objects.Append(c);
        model->RegisterClass(c);
        return c;
    }
    // The type text, such as "simple" or "list", is published as an entry of that name set to
    // "true", after the built-in entries.
    static DsmClassAttr* Attr(DsmClass* owner, const char* name, const char* kind,
                              const char* type) {
        auto* a = new DsmClassAttr;
        a->name = IStr(name);
        a->kind = IStr(kind);
        a->type = type;
        owner->AddAttribute(a);
        return a;
    }

    DsmObjectModel* model = nullptr;

private:
    DsmObjectModel* saved_ = nullptr;
};

TEST_F(PublishedVarsTest, AttributeVocabularyInOrder) {
    DsmClass* p = TopObject("P");
    DsmClassAttr* x = Attr(p, "x", "int", "simple");
    x->initValue = "5";
    // The qualified name joins the owner and the attribute with a dot, and the kind is repeated as
    // a flag named kind followed by the kind, here "kindint".
    EXPECT_EQ(Dump(x->GetVariables("attr")), (Entries{{"attr.name", "x"},
                                                      {"attr.qname", "P.x"},
                                                      {"attr.kind", "int"},
                                                      {"attr.kindint", "true"},
                                                      {"attr.is_local", "false"},
                                                      {"attr.is_foreign", "true"},
                                                      {"attr.has_init", "true"},
                                                      {"attr.init_val", "5"},
                                                      {"attr.simple", "true"}}));

    // Characteristics come third, so one named kind hides the built-in entry; no init_val
    // entry without an initial value; a kind that names an object resolves.
    DsmClass* o = TopObject("O");
    DsmClassAttr* y = Attr(p, "y", "O", "list");
    y->PutNamedString(IStr("kind"), "K");
    y->PutNamedString(IStr("name"), "shadow");
    // Resolving the kind to the registered object O turns is_local true and is_foreign false, the
    // reverse of the int attribute above.
    y->SetKind("O");
    ASSERT_EQ(y->refdClass, o);
    const ANamedSymList* vars = y->GetVariables("a");
    // Entries are appended even when a name repeats, so a.kind and a.name each appear twice here:
    // once built in and once as a characteristic.
    EXPECT_EQ(Dump(vars), (Entries{{"a.name", "y"},
                                   {"a.qname", "P.y"},
                                   {"a.kind", "K"},
                                   {"a.name", "shadow"},
                                   {"a.kind", "O"},
                                   {"a.kindO", "true"},
                                   {"a.is_local", "true"},
                                   {"a.is_foreign", "false"},
                                   {"a.has_init", "false"},
                                   {"a.list", "true"}}));
    // Find returns the first entry with a name. The characteristic "K" therefore wins for a.kind
    // because it comes before the built-in kind, while a.name still finds "y" because the built-in
    // name comes first.
    EXPECT_STREQ(vars->Find(IStr("a.kind"))->GetValue().Text(), "K");
    EXPECT_STREQ(vars->Find(IStr("a.name"))->GetValue().Text(), "y");
}

TEST_F(PublishedVarsTest, ParameterFunctionAndReturnType) {
    DsmClass* p = TopObject("P");
    auto* f = new DsmFunction;
    f->name = IStr("run");
    f->owner = p;
    p->functions.Append(f);
    auto* prm = new DsmFunctionParam;
    prm->name = IStr("n");
    prm->kind = IStr("long");
    prm->type = "in";
    // A parameter's characteristics come last, after the direction flag, unlike an attribute's,
    // which follow the qualified name.
    prm->PutNamedString(IStr("name"), "c");
    prm->owner = f;
    f->params.Append(prm);
    EXPECT_EQ(Dump(prm->GetVariables("param")), (Entries{{"param.name", "n"},
                                                         {"param.kind", "long"},
                                                         {"param.kindlong", "true"},
                                                         {"param.is_local", "false"},
                                                         {"param.is_foreign", "true"},
                                                         {"param.has_default_val", "false"},
                                                         {"param.in", "true"},
                                                         {"param.name", "c"}}));

    auto* rt = new DsmFunctionReturnType;
    rt->kind = IStr("bool");
    rt->type = "simple";
    rt->PutNamedString(IStr("c"), "v");
    f->SetReturnType(rt);
    f->PutNamedString(IStr("uid"), "u7");
    // Under the prefix "ftn" the return type's entries stand under rtype with no outer prefix,
    // between has_return and the body flags. An empty body is published as a single space here.
    const Entries expectedFtn{
        {"ftn.name", "run"},          {"ftn.has_params", "true"}, {"ftn.has_return", "true"},
        {"rtype.kind", "bool"},       {"rtype.kindbool", "true"}, {"rtype.is_local", "false"},
        {"rtype.is_foreign", "true"}, {"rtype.simple", "true"},   {"rtype.c", "v"},
        {"ftn.has_body", "false"},    {"ftn.body_text", " "},     {"ftn.uid", "u7"}};
    EXPECT_EQ(Dump(f->GetVariables("ftn")), expectedFtn);
    // Under the prefix "f" the same entries are nested as f.rtype, at the same positions as in
    // expectedFtn: index 3 is the return kind and index 8 its characteristic.
    std::vector<std::string> names = Names(f->GetVariables("f"));
    EXPECT_EQ(names[3], "f.rtype.kind");
    EXPECT_EQ(names[8], "f.rtype.c");

    // A return type publishes nothing of its own, whatever the prefix; so do pragmas and events.
    DsmPragma pragma(IStr("g"));
    DsmEvent event(IStr("e"));
    EXPECT_TRUE(rt->GetVariables("x")->IsEmpty());
    EXPECT_TRUE(pragma.GetVariables(".")->IsEmpty());
    EXPECT_TRUE(event.GetVariables("ev")->IsEmpty());
}

TEST_F(PublishedVarsTest, ObjectVocabularyWithRolesLiteralsAndPragmas) {
    DsmClass* p = TopObject("P");
    DsmClass* q = TopObject("Q");
    p->PutNamedString(IStr("c1"), "v1");
    Attr(p, "a", "Q", "list")->SetKind("Q");  // records the role "list" on Q
    auto* lit = new DsmLiteralText;
    lit->name = IStr("L");
    lit->text = "body";
    lit->PutNamedString(IStr("uid"), "u1");
    lit->owner = p;
    p->Links().literals.Append(lit);
    auto* opts = new DsmPragma(IStr("options"));
    opts->AddValue("a");
    opts->AddValue("b");
    p->Links().pragmas.Append(opts);

    EXPECT_EQ(Dump(p->GetVariables("obj")), (Entries{{"obj.name", "P"},
                                                     {"obj.qname", "P"},
                                                     {"obj.c1", "v1"},
                                                     {"obj.has_attributes", "true"},
                                                     {"obj.has_literals", "true"},
                                                     {"obj.not_used", "true"},
                                                     {"literal.L", "body"},
                                                     {"literal.L.uid", "u1"},
                                                     {"options", "true"},
                                                     {"options.a", "true"},
                                                     {"options.b", "true"}}));

    q->AddToCollection(Key(DsmKey::parents), p);  // Q names P as parent: role "parent" on P
    // AddUser with "ftn_param" records the role that appears below as obj.in_ftn_param; the
    // attribute of kind Q gives obj.in_list.
    q->AddUser(p, "", "ftn_param");
    EXPECT_EQ(Dump(q->GetVariables("obj")), (Entries{{"obj.name", "Q"},
                                                     {"obj.qname", "Q"},
                                                     {"obj.has_parent", "true"},
                                                     {"obj.has_parents", "true"},
                                                     {"obj.in_list", "true"},
                                                     {"obj.in_ftn_param", "true"}}));
    // Without the clear, the next request would answer the list built before Q named P as parent,
    // still showing not_used and lacking has_children.
    p->ClearVariables();
    EXPECT_EQ(Names(p->GetVariables("obj")),
              (std::vector<std::string>{"obj.name", "obj.qname", "obj.c1", "obj.has_attributes",
                                        "obj.has_children", "obj.has_literals", "obj.in_parent",
                                        "literal.L", "literal.L.uid", "options", "options.a",
                                        "options.b"}));
}

TEST_F(PublishedVarsTest, SmallerClassesInOrder) {
    auto* ns = new DsmNamespace(IStr("n1"));
    model->AddNamespace(ns);
    ns->AddObject(new DsmClass(IStr("C")));
    ns->PutNamedString(IStr("k"), "v");
    // The prefix "." picks each class's default word, here ns.
    EXPECT_EQ(
        Dump(ns->GetVariables(".")),
        (Entries{
            {"ns.name", "n1"}, {"ns.qname", "n1"}, {"ns.has_objects", "true"}, {"ns.k", "v"}}));

    DsmClass* base = TopObject("Base");
    DsmClass* kid = TopObject("Kid");
    kid->AddToCollection(Key(DsmKey::parents), base);
    // A parent link to a name with no registered class still publishes its name and
    // characteristics, but no qname.
    auto* loose = new DsmClassParent(IStr("Missing"));
    loose->owner = kid;
    kid->parents.Append(loose);
    loose->PutNamedString(IStr("k"), "v");
    // Links come back in the order they were appended: first the resolved Base, then the loose
    // Missing.
    TIterator<DsmClassParent> links = kid->Parents();
    EXPECT_EQ(Dump(links.First()->GetVariables(".")),
              (Entries{{"parent.name", "Base"}, {"parent.qname", "Base"}}));
    EXPECT_EQ(Dump(links.Next()->GetVariables(".")),
              (Entries{{"parent.name", "Missing"}, {"parent.k", "v"}}));

    auto* inst = new DsmClassInstance;
    inst->name = IStr("i1");
    inst->kind = IStr("Base");
    inst->PutNamedString(IStr("k"), "v");
    model->instances.Append(inst);
    EXPECT_EQ(Dump(inst->GetVariables(".")), (Entries{{"inst.name", "i1"},
                                                      {"inst.kind", "Base"},
                                                      {"inst.kindBase", "true"},
                                                      {"inst.is_local", "false"},
                                                      {"inst.is_foreign", "true"},
                                                      {"inst.k", "v"}}));

    auto* fd = new DsmForeignDef(IStr("Str"), "std::string");
    model->foreignDefs.Append(fd);
    // A foreign definition publishes its entries twice, first under the fixed word subs and then
    // under the given prefix. With a non-empty value, type_decl repeats that value.
    EXPECT_EQ(Dump(fd->GetVariables("t")), (Entries{{"subs.name", "Str"},
                                                    {"subs.value", "std::string"},
                                                    {"subs.type_decl", "std::string"},
                                                    {"t.name", "Str"},
                                                    {"t.value", "std::string"},
                                                    {"t.type_decl", "std::string"}}));
    auto* plain = new DsmForeignDef(IStr("int"), "");
    model->foreignDefs.Append(plain);
    // With an empty value the name is also published as the value, no type_decl entry is made, and
    // "." resolves to foreign.
    EXPECT_EQ(Dump(plain->GetVariables(".")), (Entries{{"subs.name", "int"},
                                                       {"subs.value", "int"},
                                                       {"foreign.name", "int"},
                                                       {"foreign.value", "int"}}));

    auto* st = new DsmState;
    st->name = IStr("Idle");
    auto* act = new DsmStateAction;
    act->name = IStr("enter");
    act->PutNamedString(IStr("k"), "v");
    st->SetAction(act);
    auto* tx = new DsmStateTx;
    tx->SetEvent("any");
    tx->SetTargetState("Busy");
    st->transitions.Append(tx);
    model->states.Append(st);
    // The state embeds its action's entries under state_action, exactly the entries the action
    // publishes on its own below.
    EXPECT_EQ(Dump(st->GetVariables(".")), (Entries{{"state.name", "Idle"},
                                                    {"state.has_action", "true"},
                                                    {"state.is_terminal", "false"},
                                                    {"state_action.name", "enter"},
                                                    {"state_action.has_body", "false"},
                                                    {"state_action.body_text", ""},
                                                    {"state_action.k", "v"}}));
    EXPECT_EQ(Dump(act->GetVariables(".")), (Entries{{"state_action.name", "enter"},
                                                     {"state_action.has_body", "false"},
                                                     {"state_action.body_text", ""},
                                                     {"state_action.k", "v"}}));
    // With the event "any" the transition reports is_default as "true".
    EXPECT_EQ(
        Dump(tx->GetVariables(".")),
        (Entries{{"tx.event", "any"}, {"tx.target_state", "Busy"}, {"tx.is_default", "true"}}));

    auto* proc = new DsmProcess;
    proc->name = IStr("pr");
    auto* flow = new DsmProcessFlow;
    flow->name = IStr("fl");
    flow->SetDirection(DsmProcessFlow::kInflow);
    flow->SetSrcDestName("other");
    proc->flows.Append(flow);
    model->processes.Append(proc);
    EXPECT_EQ(Dump(proc->GetVariables(".")),
              (Entries{{"proc.name", "pr"}, {"proc.has_flows", "true"}}));
    EXPECT_EQ(Dump(flow->GetVariables(".")), (Entries{{"flow.name", "fl"},
                                                      {"flow.is_inflow", "true"},
                                                      {"flow.is_outflow", "false"},
                                                      {"flow.src_dest_name", "other"}}));

    auto* lit = new DsmLiteralText;
    lit->name = IStr("L");
    // SetText turns the numeric character references into the braces they encode, so the published
    // text holds literal braces.
    lit->SetText("x &#123; y &#125;");
    lit->owner = base;
    base->Links().literals.Append(lit);
    EXPECT_EQ(
        Dump(lit->GetVariables(".")),
        (Entries{{"literal.name", "L"}, {"literal.qname", "Base.L"}, {"literal.text", "x { y }"}}));
    // Publishing the qualified name also stores it in the literal's extras, reached through
    // More().
    EXPECT_STREQ(lit->More().qnameCache.Text(), "Base.L");
}

TEST_F(PublishedVarsTest, PrefixRules) {
    DsmClass* p = TopObject("P");
    DsmClassAttr* a = Attr(p, "x", "int", "simple");

    // "." on a fresh element builds under the class default; the same prefix answers the same
    // list without rebuilding.
    ANamedSymList* first = a->GetVariables(".");
    EXPECT_EQ(Names(first)[0], "attr.name");
    a->PutNamedString(IStr("late"), "1");  // no refresh
    EXPECT_EQ(a->GetVariables("."), first);
    // The characteristic is missing because the list was cached. PutNamedString triggers no
    // refresh, unlike SetNamedString in the next test.
    EXPECT_EQ(first->Find(IStr("attr.late")), nullptr);

    // Another prefix gives a list with only its own names.
    a->GetVariables("a");
    // Each prefix has its own list, so names from the "a" list never appear in the "b" list.
    for (const std::string& n : Names(a->GetVariables("b"))) EXPECT_EQ(n.rfind("b.", 0), 0u) << n;

    // Objects: "obj." per nesting level; a named prefix on a top-level object is used as is.
    auto* mid = new DsmClass(IStr("M"));
    p->AddObject(mid);
    auto* deep = new DsmClass(IStr("D"));
    mid->AddObject(deep);
    // An empty prefix resolves to the default just as "." does, and the default repeats obj once
    // per nesting level: three for P, M and D.
    EXPECT_EQ(Names(deep->GetVariables(""))[0], "obj.obj.obj.name");
    EXPECT_EQ(Names(deep->GetVariables("."))[1], "obj.obj.obj.qname");
    // The qualified name joins every enclosing owner, outermost first.
    EXPECT_EQ(Dump(deep->GetVariables(".")).at(1).second, "P.M.D");
    // A named prefix on a top-level object replaces obj rather than adding to it.
    EXPECT_EQ(Names(p->GetVariables("x"))[0], "x.name");
}

TEST_F(PublishedVarsTest, RefreshRebuildsPushedListsOnly) {
    DsmClass* p = TopObject("P");
    DsmClassAttr* a = Attr(p, "x", "int", "simple");
    auto* f = new DsmFunction;
    f->name = IStr("f");
    auto* prm = new DsmFunctionParam;
    prm->name = IStr("n");
    f->params.Append(prm);
    p->functions.Append(f);
    f->owner = p;

    ASymTable table(16);
    ANamedSymList* attrList = a->GetVariables("x");
    ANamedSymList* paramList = prm->GetVariables("x");
    table.PushScope(attrList);
    table.PushScope(paramList);
    // Both lists are pushed, so the refresh from SetNamedString rebuilds each in place, and the
    // table sees the new characteristic at once.
    a->SetNamedString(IStr("c"), "1");
    prm->SetNamedString(IStr("c"), "1");
    // Attributes rebuild under the remembered prefix; a parameter rebuilds under "param".
    EXPECT_STREQ(table.Find(IStr("x.c"))->GetValue().Text(), "1");
    // paramList was filled as x entries but now holds param entries, so the old x.name is gone
    // from it.
    EXPECT_EQ(paramList->Find(IStr("x.name")), nullptr);
    EXPECT_NE(paramList->Find(IStr("param.c")), nullptr);
    table.PopScope();
    table.PopScope();

    // Not pushed: the refresh only drops the list, the next request builds it afresh.
    a->SetNamedString(IStr("c"), "2");
    EXPECT_TRUE(attrList->IsEmpty());
    EXPECT_STREQ(a->GetVariables("x")->Find(IStr("x.c"))->GetValue().Text(), "2");

    // While the model's bulk update runs, a pushed list keeps its old values.
    table.PushScope(attrList);
    // A nonzero bulkUpdate holds back the refresh: the stored characteristic changes, but the
    // pushed list keeps "2" until it is rebuilt.
    model->bulkUpdate = 1;
    a->SetNamedString(IStr("c"), "3");
    EXPECT_STREQ(attrList->Find(IStr("x.c"))->GetValue().Text(), "2");
    EXPECT_STREQ(a->NamedString(IStr("c")), "3");
    model->bulkUpdate = 0;
    // Clearing a pushed list fills it again at once instead of leaving the scope empty.
    a->ClearVariables();
    EXPECT_STREQ(attrList->Find(IStr("x.c"))->GetValue().Text(), "3");
    table.PopScope();
}

TEST_F(PublishedVarsTest, ReleasedListFillsAgainAsItWas) {
    DsmClass* p = TopObject("P");
    DsmClassAttr* a = Attr(p, "x", "int", "simple");
    a->SetNamedString(IStr("c"), "1");
    const Entries filled = Dump(a->GetVariables("v"));

    // Asked for again under its prefix, a released list comes back with the same content.
    a->ReleaseVariables();
    EXPECT_EQ(Dump(a->GetVariables("v")), filled);

    // Pinned, it is filled at once under its own prefix and no longer released.
    a->ReleaseVariables();
    // Pinning fills the released list at once under its remembered "v" prefix, so the "." request
    // that follows returns v entries rather than attr entries.
    a->PinReleasedVariables();
    ANamedSymList* pinned = a->GetVariables(".");
    EXPECT_EQ(Dump(pinned), filled);
    // Once pinned, a further release leaves the list's content as it is.
    a->ReleaseVariables();
    EXPECT_EQ(Dump(pinned), filled);

    // A pushed list stays whatever is released.
    a->RefreshVariables();
    ANamedSymList* pushed = a->GetVariables("v");
    ASymTable table(4);
    table.PushScope(pushed);
    // The release does not empty a list that is pushed as a scope.
    a->ReleaseVariables();
    EXPECT_EQ(Dump(pushed), filled);
    table.PopScope();
}

TEST_F(PublishedVarsTest, ListsOfInterleavedElementsStayTheirOwn) {
    // The newest list is kept apart from the others: lists made, freed and made again in
    // any order must each stay with their element.
    DsmClass* p = TopObject("P");
    std::vector<DsmClassAttr*> attrs;
    std::vector<Entries> filled;
    std::vector<ANamedSymList*> lists;
    for (const char* name : {"a", "b", "c", "d"}) {
        attrs.push_back(Attr(p, name, "int", "simple"));
        attrs.back()->SetNamedString(IStr("c"), name);
        lists.push_back(attrs.back()->GetVariables("v"));
        filled.push_back(Dump(lists.back()));
    }
    for (size_t i = 0; i < attrs.size(); ++i) {
        // A repeated request returns the same list object, not a fresh one with equal content.
        EXPECT_EQ(attrs[i]->GetVariables("v"), lists[i]) << i;
        EXPECT_EQ(Dump(lists[i]), filled[i]) << i;
    }
    // Freed from the middle, from the newest, then made again in another order.
    for (size_t i : {size_t{1}, size_t{3}, size_t{0}}) attrs[i]->ReleaseVariables();
    for (size_t i : {size_t{3}, size_t{0}, size_t{1}, size_t{2}})
        EXPECT_EQ(Dump(attrs[i]->GetVariables("v")), filled[i]) << i;
    // Element 2 was never released, so it still answers the list it was first given.
    EXPECT_EQ(attrs[2]->GetVariables("v"), lists[2]);
    // An element that goes away takes its list with it; the others keep theirs.
    p->attributes.Remove(attrs[3]);
    delete attrs[3];
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Dump(attrs[i]->GetVariables("v")), filled[i]) << i;
}

TEST_F(PublishedVarsTest, AListStaysWithItsElementWhenTheElementsExtrasAreMade) {
    // The list shares a word with the extras: made during a visit, they take it over.
    DsmClass* p = TopObject("P");
    DsmClassAttr* a = Attr(p, "x", "int", "simple");
    ANamedSymList* list = a->GetVariables("v");
    const Entries filled = Dump(list);
    // FindMore stays null until More() creates the extras. Creating them after the list exists
    // must leave that list as the element's home list.
    ASSERT_EQ(a->FindMore(), nullptr);
    a->More();
    EXPECT_EQ(a->HomeVariables(), list);
    EXPECT_EQ(a->GetVariables("v"), list);
    EXPECT_EQ(Dump(list), filled);
    a->ReleaseVariables();
    // Releasing after the extras exist still clears the home list, and the next request refills it
    // with the same entries.
    EXPECT_EQ(a->HomeVariables(), nullptr);
    EXPECT_EQ(Dump(a->GetVariables("v")), filled);
}

TEST_F(PublishedVarsTest, MorePrefixesThanAWalkUsesEachGetTheirOwnNames) {
    // Asked in turn, and each time through a text of its own, as statements pass theirs.
    DsmClass* p = TopObject("P");
    DsmClassAttr* a = Attr(p, "x", "int", "simple");
    for (int round = 0; round < 2; ++round)
        for (const char* prefix : {"p1", "p2", "p3", "p4", "p5", "p6"}) {
            // A fresh std::string each time gives each request text at a new address, so the names
            // must follow the prefix's content, over six prefixes asked round-robin twice.
            const std::string text = prefix;
            EXPECT_EQ(Names(a->GetVariables(text.c_str())).front(), text + ".name");
            EXPECT_EQ(Names(a->GetVariables(prefix)).front(), text + ".name");
        }
}

TEST_F(PublishedVarsTest, LoopSymbolsComeBackWithAFreedList) {
    auto* st = new DsmState;
    model->states.Append(st);
    auto* tx = new DsmStateTx;
    tx->SetEvent("go");
    st->transitions.Append(tx);
    // The four loop symbol names that ReleaseKeepingLoopSymbols carries over from the released
    // list into its refill.
    const LoopSymbolKeys keys{
        {IStr("t.is_only"), IStr("t.is_1st"), IStr("t.is_nth"), IStr("t.l_pos")}};
    // Pushes the transition's list and defines the four loop symbols in it, as one step of a walk
    // does, then pops the scope before the table goes away.
    auto defineLoop = [&](const char* pos) {
        ASymTable table(4);
        table.PushScope(tx->GetVariables("t"));
        table.DefineSymbol("t.is_only", "false", 0);
        table.DefineSymbol("t.is_1st", "false", 0);
        table.DefineSymbol("t.is_nth", "true", 0);
        table.DefineSymbol("t.l_pos", pos, 0);
        table.PopScope();
    };
    defineLoop("2");
    const Entries kept = Dump(tx->GetVariables("t"));
    // Three built-in transition entries plus the four loop symbols make seven.
    ASSERT_EQ(kept.size(), 7u);

    // As the walk left it: freed, and filled again with the loop symbols behind.
    ReleaseKeepingLoopSymbols(*tx, keys, false, true, 2);
    EXPECT_EQ(tx->HomeVariables(), nullptr);
    EXPECT_EQ(Dump(tx->GetVariables("t")), kept);
    // Values that differ from the walk's are kept in place.
    defineLoop("5");
    // The list now holds "5" while the call still passes 2, so it is not released.
    ReleaseKeepingLoopSymbols(*tx, keys, false, true, 2);
    ASSERT_NE(tx->HomeVariables(), nullptr);
    EXPECT_EQ(Dump(tx->GetVariables("t")).back(),
              (std::pair<std::string, std::string>{"t.l_pos", "5"}));
    // A change to the element drops them, as it empties a kept list.
    ReleaseKeepingLoopSymbols(*tx, keys, false, true, 5);
    EXPECT_EQ(tx->HomeVariables(), nullptr);
    tx->SetNamedString(IStr("k"), "v");
    EXPECT_EQ(Names(tx->GetVariables("t")),
              (std::vector<std::string>{"t.event", "t.target_state", "t.is_default", "t.k"}));
}

TEST_F(PublishedVarsTest, PushedListSurvivesAnotherPrefix) {
    // ".each_state a" nested in ".each_state b" over the same states.
    auto* s = new DsmState;
    s->name = IStr("S");
    model->states.Append(s);
    ASymTable table(16);
    ANamedSymList* outer = s->GetVariables("b");
    table.PushScope(outer);
    ANamedSymList* inner = s->GetVariables("a");
    // A second prefix gets its own list even while the first is pushed, so the inner scope does
    // not overwrite the outer one.
    EXPECT_NE(inner, outer);
    table.PushScope(inner);
    EXPECT_STREQ(table.Find(IStr("a.name"))->GetValue().Text(), "S");
    table.PopScope();
    EXPECT_STREQ(table.Find(IStr("b.name"))->GetValue().Text(), "S");
    // After the "a" request, "b" still answers the pushed outer list rather than a rebuilt one.
    EXPECT_EQ(s->GetVariables("b"), outer);
    // A refresh while the outer scope is pushed rebuilds it under its own prefix.
    s->SetNamedString(IStr("k"), "v");
    EXPECT_STREQ(table.Find(IStr("b.k"))->GetValue().Text(), "v");
    // The inner list is no longer pushed, so the refresh only empties it.
    EXPECT_TRUE(inner->IsEmpty());
    table.PopScope();
    EXPECT_EQ(Names(s->GetVariables("a")),
              (std::vector<std::string>{"a.name", "a.has_action", "a.is_terminal", "a.k"}));
}

TEST_F(PublishedVarsTest, NamedStringHelpers) {
    DsmClass* p = TopObject("P");
    p->PutNamedString(IStr("a"), "1");
    p->PutNamedString(IStr("b"), "2");

    ANamedSymList list;
    // PublishNamedStrings appends each characteristic as the prefix followed by its name, and the
    // prefix given here carries its own dot.
    p->PublishNamedStrings(list, "x.");
    list.Append(new ANamedSym(IStr("x.a"), "later"));
    p->WithdrawNamedStrings(list, "x.");
    EXPECT_EQ(Dump(&list), (Entries{{"x.a", "later"}}));  // only the first of each name goes

    ASymTable table(4);
    // DefineCharacteristics defines the same prefixed names into the table rather than into a
    // list.
    p->DefineCharacteristics(table, "v.");
    EXPECT_STREQ(table.Find(IStr("v.b"))->GetValue().Text(), "2");

    DsmClass other(IStr("O"));
    other.PutNamedString(IStr("b"), "9");
    // KeepCommonNamedStrings drops each characteristic whose name the other element lacks. b is in
    // both and keeps p's value "2", not "9".
    p->KeepCommonNamedStrings(other);
    EXPECT_STREQ(p->NamedString(IStr("b")), "2");
    EXPECT_EQ(p->NamedString(IStr("a")), nullptr);
    DsmClass none(IStr("N"));
    // Against an element with no characteristics, every one is dropped.
    p->KeepCommonNamedStrings(none);
    EXPECT_TRUE(p->NamedStringCount() == 0);
}

/// A filter that reaches the names it is given, and counts what it is asked.
class NamesFilter final : public PublishFilter {
public:
    explicit NamesFilter(std::set<std::string> names) : names_(std::move(names)) {}
    bool BuildsAll() const override { return false; }
    // Number of Reaches calls so far, read by tests to check that answers are cached.
    int asked = 0;

protected:
    // Answers by exact text match against the names given at construction.
    bool Reaches(const IStr& name) override {
        ++asked;
        return names_.count(name.Text()) != 0;
    }

private:
    std::set<std::string> names_;
};

TEST(PublishFilterTest, EachNameIsAskedOnce) {
    NamesFilter filter({"attr.name"});
    EXPECT_TRUE(filter.Holds(IStr("attr.name")));
    EXPECT_FALSE(filter.Holds(IStr("attr.kind")));
    // Two hundred other names pass through Holds before the first two are asked again, and those
    // two must still be answered without a new call.
    for (int i = 0; i < 200; ++i) filter.Holds(IStr(("n" + std::to_string(i)).c_str()));
    EXPECT_TRUE(filter.Holds(IStr("attr.name")));
    EXPECT_FALSE(filter.Holds(IStr("attr.kind")));
    // Two first calls plus 200 new names make 202; the repeated names add no calls.
    EXPECT_EQ(filter.asked, 202);
}

TEST_F(PublishedVarsTest, AFilteredListIsCompletedOutsideItsRun) {
    DsmClass* p = TopObject("P");
    DsmClassAttr* x = Attr(p, "x", "int", "simple");
    DsmClassAttr* y = Attr(p, "y", "long", "simple");
    NamesFilter filter({"attr.name", "attr.kind", "attr.kindint"});
    {
        // With false, a fill keeps only the names the filter reaches, so x gets kindint but y,
        // whose kind is long, gets only name and kind.
        const ActivePublishFilter active(filter, false);
        EXPECT_EQ(Names(x->GetVariables("attr")),
                  (std::vector<std::string>{"attr.name", "attr.kind", "attr.kindint"}));
        EXPECT_EQ(Names(y->GetVariables("attr")),
                  (std::vector<std::string>{"attr.name", "attr.kind"}));
        // An edit keeps y's list from being filled afresh.
        y->GetVariables("attr")->Find(IStr("attr.name"))->SetValueText("renamed");
    }
    const Entries full{{"attr.name", "x"},         {"attr.qname", "P.x"},
                       {"attr.kind", "int"},       {"attr.kindint", "true"},
                       {"attr.is_local", "false"}, {"attr.is_foreign", "true"},
                       {"attr.has_init", "false"}, {"attr.simple", "true"}};
    // Once the filter is gone, x's unedited list is filled afresh in full and in the usual order.
    EXPECT_EQ(Dump(x->GetVariables("attr")), full);
    // What the edited list holds first, then what its fill left out.
    const Entries completed{{"attr.name", "renamed"},   {"attr.kind", "long"},
                            {"attr.qname", "P.y"},      {"attr.kindlong", "true"},
                            {"attr.is_local", "false"}, {"attr.is_foreign", "true"},
                            {"attr.has_init", "false"}, {"attr.simple", "true"}};
    EXPECT_EQ(Dump(y->GetVariables("attr")), completed);
}

TEST_F(PublishedVarsTest, ARunOnTheSlowPathsBuildsEveryVariable) {
    DsmClassAttr* x = Attr(TopObject("P"), "x", "int", "simple");
    NamesFilter filter({"attr.name"});
    {
        // With true the filter is not consulted for the fill, and all eight entries are built.
        const ActivePublishFilter active(filter, true);
        EXPECT_EQ(Names(x->GetVariables("attr")).size(), 8u);
    }
    // The refresh drops the full list, so the next fill, under the false run, is filtered.
    x->RefreshVariables();
    const ActivePublishFilter active(filter, false);
    EXPECT_EQ(Names(x->GetVariables("attr")), (std::vector<std::string>{"attr.name"}));
    // Filled again, the list asks the filter nothing new.
    const int asked = filter.asked;
    x->RefreshVariables();
    EXPECT_EQ(Names(x->GetVariables("attr")), (std::vector<std::string>{"attr.name"}));
    EXPECT_EQ(filter.asked, asked);
}

TEST_F(PublishedVarsTest, AVisitKeepsEachElementOnceAndReleasesWhatItKeeps) {
    DsmClass* p = TopObject("P");
    std::vector<DsmClassAttr*> attrs;
    // One more attribute than the visit can keep, so the last one is refused.
    for (int i = 0; i < 65; ++i)
        attrs.push_back(Attr(p, ("a" + std::to_string(i)).c_str(), "int", "simple"));
    {
        VisitReleases visit;
        // In order, then again in the same order and in another.
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < 64; ++i) {
                // (i * 37) % 64 visits every index from 0 to 63 because 37 and 64 share no factor,
                // so the third round covers the same elements in another order.
                DsmClassAttr* a = attrs[round == 2 ? (i * 37) % 64 : i];
                a->GetVariables("attr");
                // Defer answers true again for an element it already keeps, so the repeats in the
                // later rounds take no extra room.
                EXPECT_TRUE(visit.Defer(*a)) << round << " " << i;
            }
        // Full: the caller releases this one itself.
        attrs[64]->GetVariables("attr");
        EXPECT_FALSE(visit.Defer(*attrs[64]));
    }
    // Ending the visit at the block's close released the 64 kept lists; the refused attribute
    // still has its home list.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(attrs[i]->HomeVariables(), nullptr) << i;
    EXPECT_NE(attrs[64]->HomeVariables(), nullptr);
}

TEST_F(PublishedVarsTest, AFilteredFillKeepsEachPrefixsNamesWhenPrefixesOutnumberTheCaches) {
    DsmClass* p = TopObject("P");
    DsmClassAttr* x = Attr(p, "x", "int", "simple");
    DsmClassAttr* y = Attr(p, "y", "long", "simple");
    auto* f = new DsmFunction;
    f->name = IStr("f");
    p->functions.Append(f);
    f->owner = p;
    auto* rt = new DsmFunctionReturnType;
    rt->kind = IStr("bool");
    f->SetReturnType(rt);
    // For each prefix the filter reaches one first name plus kindint: name for even numbers and
    // kind for odd ones. a0 also reaches the function's name, its return kind and has_body.
    std::set<std::string> reached{"a0.name", "a0.rtype.kindbool", "a0.has_body"};
    for (int i = 0; i < 40; ++i) {
        const std::string prefix = "a" + std::to_string(i);
        reached.insert(prefix + (i % 2 != 0 ? ".kind" : ".name"));
        reached.insert(prefix + ".kindint");
    }
    NamesFilter filter(reached);
    const ActivePublishFilter active(filter, false);
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 40; ++i) {
            const std::string prefix = "a" + std::to_string(i);
            const std::string first = prefix + (i % 2 != 0 ? ".kind" : ".name");
            // x, of kind int, gets both reached names, while y, of kind long, gets only the first.
            EXPECT_EQ(Names(x->GetVariables(prefix.c_str())),
                      (std::vector<std::string>{first, prefix + ".kindint"}));
            EXPECT_EQ(Names(y->GetVariables(prefix.c_str())), (std::vector<std::string>{first}));
            // Releasing both after each prefix makes the next prefix fill afresh through the
            // filter.
            x->ReleaseVariables();
            y->ReleaseVariables();
        }
    // The return type's names are looked for while the function's are, under another prefix,
    // when the function's prefix is the one that the caches would give up next.
    for (int i = 0; i < 16; ++i) {
        x->GetVariables((i == 0 ? std::string("a0") : "b" + std::to_string(i)).c_str());
        x->ReleaseVariables();
    }
    // Only a0's names are reached, so the list shows the function's name and has_body kept
    // alongside the nested a0.rtype.kindbool.
    EXPECT_EQ(Names(f->GetVariables("a0")),
              (std::vector<std::string>{"a0.name", "a0.rtype.kindbool", "a0.has_body"}));
}

}  // namespace

namespace {

TEST_F(PublishedVarsTest, ElementsOfOtherShapesUnderOnePrefixKeepTheirOwnNames) {
    DsmClass* p = TopObject("P");
    DsmClassAttr* x = Attr(p, "x", "int", "simple");
    x->SetNamedString(IStr("c"), "1");
    x->initValue = "3";
    DsmClassAttr* y = Attr(p, "y", "long", "other");
    auto* f = new DsmFunction;
    f->name = IStr("f");
    auto* n = new DsmFunctionParam;
    n->name = IStr("n");
    n->kind = IStr("double");
    f->params.Append(n);
    p->functions.Append(f);
    f->owner = p;

    // Visited in turn under one prefix, released after each visit, as a walk does.
    DsmModelObj* order[] = {x, n, y, x, y, n, x};
    std::vector<Entries> seen;
    for (DsmModelObj* e : order) {
        seen.push_back(Dump(e->GetVariables("v")));
        e->ReleaseVariables();
    }
    const Entries yAlone{{"v.name", "y"},         {"v.qname", "P.y"},      {"v.kind", "long"},
                         {"v.kindlong", "true"},  {"v.is_local", "false"}, {"v.is_foreign", "true"},
                         {"v.has_init", "false"}, {"v.other", "true"}};
    // y shares the prefix with x and n but shows only its own entries: no c or init_val from x and
    // no parameter entries from n.
    EXPECT_EQ(seen[2], yAlone);
    EXPECT_EQ(seen[4], yAlone);
    // Each later visit of an element gives exactly what its first visit gave.
    EXPECT_EQ(seen[3], seen[0]);
    EXPECT_EQ(seen[6], seen[0]);
    EXPECT_EQ(seen[5], seen[1]);
    const Entries& xs = seen[0];
    EXPECT_NE(std::find(xs.begin(), xs.end(), std::make_pair(std::string("v.c"), std::string("1"))),
              xs.end());
    EXPECT_NE(std::find(xs.begin(), xs.end(),
                        std::make_pair(std::string("v.init_val"), std::string("3"))),
              xs.end());
}

}  // namespace
