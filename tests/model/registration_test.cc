/*
 * Checks that registering a class enters it and everything beneath it in the current model's maps
 * under dotted names, that setting a name property re-keys those entries, and that namespaces
 * carry their contents with them. The fixture builds objects by hand: Attr and Ftn attach members
 * to an owner without registering them, so the test controls when RegisterClass or a namespace
 * placement makes them findable. ScopedCurrentModel makes the fixture's model the parser's current
 * one for each test. A last test checks NamedPtrList's binding, ordering and ownership rules.
 */
#include <gtest/gtest.h>

#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "model/named_ptr_list.h"
#include "model/registration.h"
#include "tests/model/support/model_test_support.h"

namespace {

class RegistrationTest : public ::testing::Test {
protected:
    // Adds a fresh attribute to owner through AddAttribute and returns it; it is not entered in
    // any map, so FindAttribute sees it only after its owner is registered again, as the late
    // attribute below shows.
    static DsmClassAttr* Attr(DsmClass* owner, const char* name) {
        auto* a = new DsmClassAttr;
        a->name = IStr(name);
        owner->AddAttribute(a);
        return a;
    }
    // The owner is set by hand because the function goes straight onto the functions list instead
    // of through an Add method.
    static DsmFunction* Ftn(DsmClass* owner, const char* name) {
        auto* f = new DsmFunction;
        f->name = IStr(name);
        f->owner = owner;
        owner->functions.Append(f);
        return f;
    }

    DsmObjectModel model;

private:
    // Declared after model, so it is built after the model and destroyed before it, and the
    // previous current model comes back while this one still exists.
    modeltest::ScopedCurrentModel current_{&model};
};

TEST_F(RegistrationTest, RegisterEntersTheWholeObject) {
    auto* p = new DsmClass(IStr("P"));
    DsmClassAttr* a = Attr(p, "a");
    DsmFunction* f = Ftn(p, "f");
    auto* q = new DsmClass(IStr("Q"));
    p->objects.Append(q);
    // Q is nested in P, so registering P enters it as P.Q and never as plain Q.
    q->owner = p;
    DsmClassAttr* b = Attr(q, "b");
    model.objects.Append(p);
    // One call on the top object enters its attributes, functions and nested objects along with
    // it.
    model.RegisterClass(p);
    EXPECT_EQ(model.FindClass("P"), p);
    EXPECT_EQ(model.FindAttribute("P.a"), a);
    EXPECT_EQ(model.FindFunction("P.f"), f);
    EXPECT_EQ(model.FindClass("P.Q"), q);
    EXPECT_EQ(model.FindAttribute("P.Q.b"), b);
    EXPECT_EQ(model.FindClass("Q"), nullptr);

    // An attribute added later is found only once its object is registered again.
    DsmClassAttr* late = Attr(p, "late");
    // Registration reads the members present at the time of the call, so a member added afterwards
    // stays unfound.
    EXPECT_EQ(model.FindAttribute("P.late"), nullptr);
    model.RegisterClass(p);
    EXPECT_EQ(model.FindAttribute("P.late"), late);

    // The last registration wins; unregistering either removes the key.
    DsmClass twin(IStr("P"));
    // twin shares the name P, so its registration replaces the entry that pointed at p.
    model.RegisterClass(&twin);
    EXPECT_EQ(model.FindClass("P"), &twin);
    // Removal goes by name, not by which object holds the entry: unregistering p drops the key P
    // even though it now maps to twin, and p's nested and member names go too.
    model.UnregisterClass(p);
    EXPECT_EQ(model.FindClass("P"), nullptr);
    EXPECT_EQ(model.FindAttribute("P.Q.b"), nullptr);
    EXPECT_EQ(model.FindFunction("P.f"), nullptr);
    // A second unregistration of names already gone must leave the entry count unchanged.
    int before = model.classMap.Count();
    model.UnregisterClass(p);  // absent names stay absent
    EXPECT_EQ(model.classMap.Count(), before);
}

TEST_F(RegistrationTest, RenamesReKeyTheMaps) {
    auto* p = new DsmClass(IStr("P"));
    model.objects.Append(p);
    model.RegisterClass(p);
    DsmFunction* f = Ftn(p, "f");
    DsmClassAttr* a = Attr(p, "a");
    auto* nested = new DsmClass(IStr("N"));
    p->AddObject(nested);
    DsmClassAttr* na = Attr(nested, "x");
    // p was registered before its members existed; registering it again enters f, a, the nested
    // object and its attribute.
    model.RegisterClass(p);

    // Setting the name property re-keys the entry at once: the new name is found and the old one
    // is gone, with no further registration call.
    f->SetProperty(Key(DsmKey::name), "g");
    a->SetProperty(Key(DsmKey::name), "b");
    EXPECT_EQ(model.FindFunction("P.g"), f);
    EXPECT_EQ(model.FindFunction("P.f"), nullptr);
    EXPECT_EQ(model.FindAttribute("P.b"), a);
    EXPECT_EQ(model.FindAttribute("P.a"), nullptr);

    // Renaming a nested object moves its own members as well, so x follows from P.N.x to P.M.x.
    nested->SetProperty(Key(DsmKey::name), "M");
    EXPECT_EQ(model.FindClass("P.M"), nested);
    EXPECT_EQ(model.FindAttribute("P.M.x"), na);
    EXPECT_EQ(model.FindClass("P.N"), nullptr);
    EXPECT_EQ(model.FindAttribute("P.N.x"), nullptr);

    // Renaming the top object moves the whole subtree, including members renamed earlier.
    p->SetProperty(Key(DsmKey::name), "R");
    EXPECT_EQ(model.FindClass("R"), p);
    EXPECT_EQ(model.FindFunction("R.g"), f);
    EXPECT_EQ(model.FindAttribute("R.M.x"), na);
    EXPECT_EQ(model.FindClass("P"), nullptr);
    EXPECT_EQ(model.FindClass("P.M"), nullptr);
}

TEST_F(RegistrationTest, NamespaceRenameMovesEverythingBeneath) {
    auto* outer = new DsmNamespace(IStr("a"));
    model.AddNamespace(outer);
    auto* inner = new DsmNamespace(IStr("b"));
    outer->AddNamespace(inner);
    auto* c = new DsmClass(IStr("C"));
    DsmClassAttr* x = Attr(c, "x");
    DsmFunction* f = Ftn(c, "f");
    // outer and inner are already placed in the model, so adding C here registers it and its
    // members without a RegisterClass call.
    inner->AddObject(c);
    ASSERT_EQ(model.FindNamespace("a.b"), inner);
    ASSERT_EQ(model.FindClass("a.b.C"), c);

    // Renaming the outer namespace re-keys every namespace, object and member beneath it.
    outer->SetProperty(Key(DsmKey::name), "z");
    EXPECT_EQ(model.FindNamespace("z"), outer);
    EXPECT_EQ(model.FindNamespace("z.b"), inner);
    EXPECT_EQ(model.FindClass("z.b.C"), c);
    EXPECT_EQ(model.FindAttribute("z.b.C.x"), x);
    EXPECT_EQ(model.FindFunction("z.b.C.f"), f);
    for (const char* old : {"a", "a.b"}) EXPECT_EQ(model.FindNamespace(old), nullptr) << old;
    EXPECT_EQ(model.FindClass("a.b.C"), nullptr);
    EXPECT_EQ(model.FindAttribute("a.b.C.x"), nullptr);
    EXPECT_EQ(model.FindFunction("a.b.C.f"), nullptr);

    // The agents walk a whole model: namespaces, then top-level objects.
    auto* top = new DsmClass(IStr("T"));
    model.objects.Append(top);
    // The unregistration agent takes its model explicitly; a single Accept removes the nested
    // namespace and the class inside it.
    UnregistrationAgent out(&model);
    model.Accept(out);
    EXPECT_EQ(model.FindNamespace("z.b"), nullptr);
    EXPECT_EQ(model.FindClass("z.b.C"), nullptr);
    RegistrationAgent in;  // the current model
    // T was only appended, never registered, so it is findable only after this pass.
    model.Accept(in);
    EXPECT_EQ(model.FindClass("z.b.C"), c);
    EXPECT_EQ(model.FindClass("T"), top);
}

// As the parser builds them: a top-level namespace gets its nested namespaces and
// objects before it is in the model itself; a quoted name may hold dots.
TEST_F(RegistrationTest, NamespacesBuiltBeforeTheirOuterOneIsPlaced) {
    auto* outer = new DsmNamespace(IStr("a"));
    // This namespace's own name holds a dot, so the joined qualified names read as if b and c were
    // separate parts.
    auto* middle = new DsmNamespace(IStr("b.c"));
    outer->AddNamespace(middle);
    auto* inner = new DsmNamespace(IStr("d"));
    middle->AddNamespace(inner);
    auto* c = new DsmClass(IStr("C"));
    inner->AddObject(c);
    // Placing the top namespace registers the whole tree already built under it in one step.
    model.AddNamespace(outer);
    EXPECT_EQ(model.FindNamespace("a"), outer);
    EXPECT_EQ(model.FindNamespace("a.b.c"), middle);
    EXPECT_EQ(model.FindNamespace("a.b.c.d"), inner);
    EXPECT_EQ(model.FindClass("a.b.c.d.C"), c);
    EXPECT_STREQ(c->QualifiedName().Text(), "a.b.c.d.C");

    // Renaming the dotted namespace to m replaces both of its dot-separated pieces: a.b.c.d
    // becomes a.m.d.
    middle->SetProperty(Key(DsmKey::name), "m");
    EXPECT_EQ(model.FindNamespace("a.m.d"), inner);
    EXPECT_EQ(model.FindClass("a.m.d.C"), c);
    EXPECT_EQ(model.FindNamespace("a.b.c.d"), nullptr);
    EXPECT_EQ(model.FindClass("a.b.c.d.C"), nullptr);
}

/// Counts deletions, to see what an owning list frees.
struct Counted : DsmStringValue {
    // Holds a reference to a counter owned by the test and bumps it on destruction, so the counter
    // must outlive every list holding these values.
    explicit Counted(int& n) : deaths(n) {}
    ~Counted() override { ++deaths; }
    int& deaths;
};

TEST(NamedPtrListTest, BindingsAndOwnership) {
    IStr a("a"), b("b");
    DsmStringValue v1("1"), v2("2");
    {
        NamedPtrList list;
        EXPECT_EQ(list.Get(a), nullptr);
        list.Set(a, &v1);
        list.Set(b, &v2);
        // Rebinding a replaces its value but keeps its place: a stays first among the pairs, as
        // checked below.
        list.Set(a, &v2);
        EXPECT_EQ(list.Get(a), &v2);
        // The pair stays with a null value, so Count is still 2 and Get answers null just as for a
        // missing name.
        list.Set(a, nullptr);  // stored, not removed
        EXPECT_EQ(list.Get(a), nullptr);
        EXPECT_EQ(list.Count(), 2);
        EXPECT_STREQ(TIterator<NPPair>(list.Pairs()).First()->name.Text(), "a");
    }
    int deaths = 0;
    {
        // Passing true makes the list delete its values: one on the replacement just below, the
        // other two when the list goes out of scope, for three deletions in all.
        NamedPtrList owning(true);
        owning.Set(a, new Counted(deaths));
        owning.Set(b, new Counted(deaths));
        owning.Set(b, new Counted(deaths));  // the replaced value is the list's to free
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 3);
}

}  // namespace
