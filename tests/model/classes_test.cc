/*
 * Exercises the model's object classes through their generic interface: DsmClass, DsmNamespace and
 * the DsmClassParent link answer GetProperty keys, hand out lists via GetCollection, create
 * members via GetObject and grow via AddToCollection, and renames rekey the model_ lookup maps
 * supplied by modeltest::CurrentModelTest. The last two tests follow the process-wide All() lists
 * of live objects as they are built and destroyed.
 */
#include "model/classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "tests/model/support/model_test_support.h"

namespace {

using modeltest::ExpectAnswers;

// Names of a list's entries in order, "<null>" for a missing name and an empty vector for a null
// list.
std::vector<std::string> Names(APtrList* list) {
    std::vector<std::string> out;
    if (!list) return out;
    TIterator<DsmModelObj> it(*list);
    for (DsmModelObj* e = it.First(); e; e = it.Next()) {
        const char* n = e->GetProperty(IStr("name"));
        out.push_back(n ? n : "<null>");
    }
    return out;
}

class ClassesTest : public modeltest::CurrentModelTest {
protected:
    // Appends to the model's objects and registers by name, so FindClass can find it.
    DsmClass* TopObject(const char* name) {
        auto* o = new DsmClass(IStr(name));
        model_.objects.Append(o);
        model_.RegisterClass(o);
        return o;
    }
};

}  // namespace

// nullptr means the key is not answered, e.g. "in" without a suffix or is_namespace on an object.
// has_ keys report empty members as "false", and not_used stays "true" until something refers to
// O.
TEST_F(ClassesTest, ObjectAnswersInItsOrderOfTests) {
    DsmClass* o = TopObject("O");
    DsmClass* user = TopObject("U");
    ExpectAnswers(*o, {
                          {"name", "O"},
                          {"qname", "O"},
                          {"has_attributes", "false"},
                          {"has_objects", "false"},
                          {"has_parent", "false"},
                          {"has_parents", "false"},
                          {"has_children", "false"},
                          {"has_states", "false"},
                          {"has_functions", "false"},
                          {"has_processes", "false"},
                          {"has_pragmas", "false"},
                          {"has_literals", "false"},
                          {"not_used", "true"},
                          {"in_list", "false"},
                          {"in_", "false"},
                          {"in", nullptr},
                          {"consumes_go", "false"},
                          {"is_object", "true"},
                          {"is_class", "true"},
                          {"is_namespace", nullptr},
                          {"is_local", nullptr},
                          {"descendants", nullptr},
                      });

    // An attribute of type word list referring to O records the role on O.
    auto* a = new DsmClassAttr;
    a->name = IStr("a");
    a->type = IStr("list");
    user->AddAttribute(a);
    a->SetKind("O");
    auto* s = new DsmState;
    auto* tx = new DsmStateTx;
    tx->SetEvent("go");
    s->transitions.Append(tx);
    o->states.Append(s);
    // Making a nested object turns has_objects "true"; the transition on go does the same for
    // consumes_go.
    o->GetObject(IStr("new_object"), "");
    ExpectAnswers(*o, {{"in_list", "true"},
                       {"in_simple", "false"},
                       {"not_used", "false"},
                       {"consumes_go", "true"},
                       {"has_states", "true"},
                       {"has_objects", "true"}});

    // From step 2 on a characteristic wins; "name" is always the name.
    for (const char* k : {"name", "qname", "has_states", "not_used", "in_list", "is_object"})
        o->PutNamedString(IStr(k), "chr");
    ExpectAnswers(*o, {{"name", "O"},
                       {"qname", "chr"},
                       {"has_states", "chr"},
                       {"not_used", "chr"},
                       {"in_list", "chr"},
                       {"is_object", "chr"}});
}

// Each collection key returns the address of one member list, some held in Links() or More().
TEST_F(ClassesTest, ObjectCollectionsAndCreatedMembers) {
    DsmClass* o = TopObject("O");
    o->depth = 1;
    struct Case {
        const char* key;
        APtrList* list;
    };
    const Case cases[] = {
        {"attributes", &o->attributes},
        {"objects", &o->objects},
        {"parents", &o->parents},
        {"ancestors", &o->Links().ancestorsCache},
        {"descendents", &o->Links().descendentsCache},
        {"states", &o->states},
        {"functions", &o->functions},
        {"processes", &o->Links().processes},
        {"pragmas", &o->Links().pragmas},
        {"literals", &o->Links().literals},
        {"children", &o->Links().children},
        {"used_objects", &o->Links().usedObjects},
        {"used_by_objects", &o->Links().usedByObjects},
        {"used_by_attributes", &o->Links().usedByAttributes},
        {"characteristics", &o->More().characteristicObjects},
        {"owners", &o->More().ownerChain},
        {"events", &o->Links().events},
    };
    for (const Case& c : cases) EXPECT_EQ(o->GetCollection(IStr(c.key)), c.list) << c.key;
    EXPECT_EQ(o->GetCollection(IStr("descendants")),
              nullptr);  // one letter off: a named collection

    // The second argument is not used; new members get default names and owner o, and only the
    // nested object is registered in the model.
    auto* attr = static_cast<DsmClassAttr*>(o->GetObject(IStr("new_attribute"), "ignored"));
    auto* fn = static_cast<DsmFunction*>(o->GetObject(IStr("new_function"), ""));
    auto* nested = static_cast<DsmClass*>(o->GetObject(IStr("new_object"), ""));
    ASSERT_TRUE(attr && fn && nested);
    EXPECT_STREQ(attr->GetProperty(IStr("qname")), "O.NewAttr");
    EXPECT_STREQ(fn->GetProperty(IStr("qname")), "O.NewFunction");
    EXPECT_EQ(attr->owner, o);
    EXPECT_EQ(fn->owner, o);
    EXPECT_EQ(nested->owner, o);
    // A nested object sits one level below its owner: depth 1 gives 2.
    EXPECT_EQ(nested->depth, 2);
    EXPECT_EQ(model_.FindClass("O.NewObject"), nested);
    EXPECT_EQ(model_.FindAttribute("O.NewAttr"), nullptr);  // made without a map entry
    EXPECT_EQ(nested->GetObject(IStr("owner"), ""), o);
    EXPECT_EQ(o->GetObject(IStr("new_namespace"), ""), nullptr);
    ExpectAnswers(*o,
                  {{"has_attributes", "true"}, {"has_functions", "true"}, {"has_objects", "true"}});
}

// Adding P twice makes two links and two children entries and counts two referrers, while
// useRoles, usedByObjects and usedObjects hold P or C once. A non-object is ignored.
TEST_F(ClassesTest, AddingParentsMakesResolvedForwardingLinks) {
    DsmClass* p = TopObject("P");
    p->PutNamedString(IStr("color"), "red");
    DsmClass* c = TopObject("C");
    c->AddToCollection(IStr("parents"), p);
    c->AddToCollection(IStr("parents"), p);
    DsmEvent notAnObject(IStr("e"));
    c->AddToCollection(IStr("parents"), &notAnObject);  // ignored

    EXPECT_EQ(c->parents.Count(), 2);
    EXPECT_EQ(Names(&p->Links().children), (std::vector<std::string>{"C", "C"}));
    EXPECT_EQ(p->Links().useRoles.Count(), 1);
    EXPECT_STREQ(p->Links().useRoles.GetAt(0).Text(), "parent");
    EXPECT_EQ(Names(&p->Links().usedByObjects), (std::vector<std::string>{"C"}));
    EXPECT_EQ(Names(&c->Links().usedObjects), (std::vector<std::string>{"P"}));
    EXPECT_EQ(p->Referrers().Count(), 2);
    ExpectAnswers(*c, {{"has_parent", "true"}, {"has_parents", "true"}});
    ExpectAnswers(*p, {{"in_parent", "true"}, {"has_children", "true"}, {"not_used", "false"}});

    // A resolved link answers with its parent: name, qualified name, characteristics and
    // collections are P's.
    TIterator<DsmClassParent> links = c->Parents();
    DsmClassParent* link = links.First();
    EXPECT_EQ(link->parentClass, p);
    EXPECT_STREQ(link->NamedString(IStr("color")), "red");
    ExpectAnswers(*link, {{"name", "P"}, {"qname", "P"}, {"is_object", "true"}, {"color", "red"}});
    EXPECT_EQ(link->GetCollection(IStr("children")), &p->Links().children);
    link->SetProperty(IStr("size"),
                      "big");  // passed to the parent, which copies it to its referrers
    EXPECT_STREQ(p->NamedString(IStr("size")), "big");
    EXPECT_STREQ(link->NamedString(IStr("size")), "big");
    EXPECT_STREQ(link->QualifiedName().Text(), "P");

    // Other keys go to the base named collections.
    c->AddToCollection(IStr("friends"), p);
    EXPECT_EQ(Names(c->GetCollection(IStr("friends"))), (std::vector<std::string>{"P"}));
}

// A link whose parent was never resolved answers nullptr to every property and ignores
// SetProperty, even for "name", but keeps its own named collections; its qualified name is its own
// name, prefixed by the owner's once one is set.
TEST_F(ClassesTest, UnresolvedParentLinkAnswersNothing) {
    DsmClass* c = TopObject("C");
    auto* link = new DsmClassParent(IStr("Missing"));
    c->parents.Append(link);
    link->SetProperty(IStr("name"), "Other");
    link->SetProperty(IStr("note"), "x");
    ExpectAnswers(
        *link, {{"name", nullptr}, {"qname", nullptr}, {"note", nullptr}, {"is_object", nullptr}});
    EXPECT_TRUE(link->name == IStr("Missing"));
    EXPECT_EQ(link->GetCollection(IStr("characteristics")), nullptr);
    link->AddToCollection(IStr("mine"), c);
    EXPECT_EQ(Names(link->GetCollection(IStr("mine"))), (std::vector<std::string>{"C"}));
    EXPECT_STREQ(link->QualifiedName().Text(), "Missing");
    link->owner = c;
    EXPECT_STREQ(link->QualifiedName().Text(), "C.Missing");
}

// Renaming q drops the old qualified keys of q and everything below it, whether class, attribute
// or function, and registers them again under P.Z; the owner P keeps its key.
TEST_F(ClassesTest, RenamingANestedObjectRekeysEverythingBelowIt) {
    DsmClass* top = TopObject("P");
    auto* q = new DsmClass(IStr("Q"));
    auto* b = new DsmClassAttr;
    b->name = IStr("b");
    q->AddAttribute(b);
    auto* f = new DsmFunction;
    f->name = IStr("f");
    f->owner = q;
    q->functions.Append(f);
    auto* r = new DsmClass(IStr("R"));
    q->AddObject(r);
    // Attaching q after it got its members still registers R and b under P.Q.
    top->AddObject(q);
    ASSERT_EQ(model_.FindClass("P.Q.R"), r);
    ASSERT_EQ(model_.FindAttribute("P.Q.b"), b);

    q->SetProperty(IStr("name"), "Z");
    EXPECT_STREQ(q->GetProperty(IStr("name")), "Z");
    for (const char* gone : {"P.Q", "P.Q.R"}) EXPECT_EQ(model_.FindClass(gone), nullptr) << gone;
    EXPECT_EQ(model_.FindAttribute("P.Q.b"), nullptr);
    EXPECT_EQ(model_.FindFunction("P.Q.f"), nullptr);
    EXPECT_EQ(model_.FindClass("P.Z"), q);
    EXPECT_EQ(model_.FindClass("P.Z.R"), r);
    EXPECT_EQ(model_.FindAttribute("P.Z.b"), b);
    EXPECT_EQ(model_.FindFunction("P.Z.f"), f);
    EXPECT_EQ(model_.FindClass("P"), top);
}

// A namespace answers is_namespace and its own keys but nullptr for object-only ones like
// is_object and has_states.
TEST_F(ClassesTest, NamespacePropertiesMembersAndRename) {
    auto* ns = new DsmNamespace(IStr("a"));
    model_.AddNamespace(ns);
    ExpectAnswers(*ns, {{"name", "a"},
                        {"qname", "a"},
                        {"has_objects", "false"},
                        {"has_namespaces", "false"},
                        {"is_namespace", "true"},
                        {"is_object", nullptr},
                        {"has_states", nullptr}});
    auto* inner = static_cast<DsmNamespace*>(ns->GetObject(IStr("new_namespace"), "ignored"));
    auto* obj = static_cast<DsmClass*>(inner->GetObject(IStr("new_object"), ""));
    ASSERT_TRUE(inner && obj);
    EXPECT_EQ(inner->owner, ns);
    EXPECT_EQ(obj->owner, inner);
    // Objects made inside a namespace get depth 0, and has_objects on the outer namespace counts
    // only its direct objects.
    EXPECT_EQ(obj->depth, 0);
    EXPECT_EQ(model_.FindNamespace("a.NewNamespace"), inner);
    EXPECT_EQ(model_.FindClass("a.NewNamespace.NewObject"), obj);
    ExpectAnswers(*ns, {{"has_namespaces", "true"}, {"has_objects", "false"}});
    ExpectAnswers(*inner, {{"has_objects", "true"}, {"qname", "a.NewNamespace"}});
    EXPECT_EQ(ns->GetCollection(IStr("namespaces")), &ns->namespaces);
    EXPECT_EQ(inner->GetCollection(IStr("objects")), &inner->objects);
    EXPECT_EQ(inner->GetObject(IStr("owner"), ""), ns);

    // Renaming rekeys the namespace, the nested one and the class inside it; other keys are stored
    // and answered back.
    ns->SetProperty(IStr("name"), "b");
    EXPECT_EQ(model_.FindNamespace("a"), nullptr);
    EXPECT_EQ(model_.FindNamespace("a.NewNamespace"), nullptr);
    EXPECT_EQ(model_.FindClass("a.NewNamespace.NewObject"), nullptr);
    EXPECT_EQ(model_.FindNamespace("b"), ns);
    EXPECT_EQ(model_.FindNamespace("b.NewNamespace"), inner);
    EXPECT_EQ(model_.FindClass("b.NewNamespace.NewObject"), obj);
    ns->SetProperty(IStr("note"), "n");
    ExpectAnswers(*ns, {{"note", "n"}});
}

// Asking for ancestors fills and returns the cache; for C it lists A before B, and A's descendents
// list C before B.
TEST_F(ClassesTest, AncestorsCollectionIsTheFilledCache) {
    DsmClass* a = TopObject("A");
    DsmClass* b = TopObject("B");
    DsmClass* c = TopObject("C");
    b->AddToCollection(IStr("parents"), a);
    c->AddToCollection(IStr("parents"), b);
    EXPECT_EQ(Names(c->GetCollection(IStr("ancestors"))), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Names(a->GetCollection(IStr("descendents"))), (std::vector<std::string>{"C", "B"}));
}

// Stack and heap DsmClass objects, nested or inside a namespace, join All() in construction order;
// the DsmClassParent link does not add to it. Leaving the scope brings both counts back to where
// they started.
TEST(Classes, LiveListsHoldObjectsAndNamespacesButNoParentLinks) {
    const int objects = DsmClass::All().Count();
    const int namespaces = DsmNamespace::All().Count();
    {
        DsmNamespace ns(IStr("N"));
        DsmClass first(IStr("first"));
        auto* nested = new DsmClass(IStr("nested"));
        first.objects.Append(nested);
        auto* inNs = new DsmClass(IStr("inNs"));
        ns.objects.Append(inNs);
        first.parents.Append(new DsmClassParent(IStr("first")));
        EXPECT_EQ(DsmNamespace::All().Count(), namespaces + 1);
        ASSERT_EQ(DsmClass::All().Count(), objects + 3);
        std::vector<std::string> names;
        TIterator<DsmClass> it(DsmClass::All());
        int i = 0;
        for (DsmClass* c = it.First(); c; c = it.Next())
            if (i++ >= objects) names.push_back(c->name.Text());
        EXPECT_EQ(names, (std::vector<std::string>{"first", "nested", "inNs"}));
    }
    EXPECT_EQ(DsmClass::All().Count(), objects);
    EXPECT_EQ(DsmNamespace::All().Count(), namespaces);
}

// Destruction in any order, with addresses reused by later objects, keeps the list exact;
// enough objects that the entries span several blocks and a purge gives some back.
TEST(Classes, LiveListStaysExactThroughOutOfOrderDestructionAndReuse) {
    const int before = DsmClass::All().Count();
    constexpr int kMade = 1300;
    std::vector<DsmClass*> made;
    for (int i = 0; i < kMade; ++i) made.push_back(new DsmClass(IStr(std::to_string(i).c_str())));
    std::vector<std::string> expected;
    // Deleting from the end down keeps every i divisible by 3, 434 of the 1300, and removes the
    // rest out of creation order.
    for (int i = kMade - 1; i >= 0; --i)
        if (i % 3 != 0) {
            delete made[i];
            made[i] = nullptr;
        }
    for (int i = 0; i < kMade; i += 3) expected.push_back(std::to_string(i));
    // New objects may reuse freed addresses yet must come after all survivors.
    for (int i = 0; i < 600; ++i) {
        made.push_back(new DsmClass(IStr(("n" + std::to_string(i)).c_str())));
        expected.push_back("n" + std::to_string(i));
    }
    std::vector<std::string> names;
    TIterator<DsmClass> it(DsmClass::All());
    int i = 0;
    // Entries that existed before this test are skipped.
    for (DsmClass* c = it.First(); c; c = it.Next())
        if (i++ >= before) names.push_back(c->name.Text());
    EXPECT_EQ(names, expected);
    // Deleted slots hold nullptr, which delete ignores.
    for (DsmClass* c : made) delete c;
    EXPECT_EQ(DsmClass::All().Count(), before);
}
