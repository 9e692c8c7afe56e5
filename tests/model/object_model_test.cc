/*
 * Checks the object model as a queryable element: the has_* flags and other answers it gives by
 * key, the lists it hands out for collection keys, and lookup of classes and namespaces by full
 * qualified name. It also covers making classes and namespaces from possibly dotted names, and
 * checks that destroying a model frees every element it made. The fixture tests use a model that
 * is already current. The destruction tests build their own model inside a block, install it on
 * the parser, and put the previous model back before the block closes. These tests compare the
 * live-list counts of each element class with counts taken before the block.
 */
#include "model/object_model.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/chunk_pool.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "tests/model/support/model_test_support.h"

namespace {

using modeltest::ExpectAnswers;

// The model under test is the current one, as the parser and the hosts install it.
class ObjectModelTest : public modeltest::CurrentModelTest {};

}  // namespace

TEST_F(ObjectModelTest, ContentFlagsAndCharacteristics) {
    // Each flag answers "false" on an empty model and "true" once the matching list holds one
    // element.
    const char* flags[] = {"has_objects",   "has_namespaces",   "has_states",
                           "has_functions", "has_processes",    "has_pragmas",
                           "has_literals",  "has_foreign_defs", "has_instances"};
    for (const char* f : flags) ExpectAnswers(model_, {{f, "false"}});
    // A nullptr expectation means no answer: the model's name is still unset, and is_object and
    // has_events get nothing from a model.
    ExpectAnswers(
        model_,
        {{"is_model", "true"}, {"name", nullptr}, {"is_object", nullptr}, {"has_events", nullptr}});

    // These elements are handed to the model's lists, which the destruction tests show are deleted
    // with the model.
    model_.objects.Append(new DsmClass(IStr("O")));
    model_.namespaces.Append(new DsmNamespace(IStr("N")));
    model_.states.Append(new DsmState);
    model_.functions.Append(new DsmFunction);
    model_.processes.Append(new DsmProcess);
    model_.pragmas.Append(new DsmPragma(IStr("p")));
    model_.literals.Append(new DsmLiteralText);
    model_.foreignDefs.Append(new DsmForeignDef(IStr("int"), ""));
    model_.instances.Append(new DsmClassInstance);
    for (const char* f : flags) ExpectAnswers(model_, {{f, "true"}});

    // Every key written, "name" included, is a characteristic; no map and no name change.
    model_.name = IStr("M");
    // Writing "name" or "has_objects" stores a characteristic. "name" then reads back the
    // characteristic, "has_objects" still answers the computed flag, and model_.name and the class
    // lookup are left unchanged.
    model_.SetProperty(IStr("name"), "Other");
    model_.SetProperty(IStr("has_objects"), "chr");
    ExpectAnswers(model_, {{"name", "Other"}, {"has_objects", "true"}});
    EXPECT_TRUE(model_.name == IStr("M"));
    EXPECT_STREQ(model_.QualifiedName().Text(), "M");
    EXPECT_EQ(model_.FindClass("Other"), nullptr);
}

TEST_F(ObjectModelTest, CollectionsByKey) {
    struct Case {
        const char* key;
        APtrList* list;
    };
    const Case cases[] = {
        {"objects", &model_.objects},
        {"namespaces", &model_.namespaces},
        {"functions", &model_.functions},
        {"states", &model_.states},
        {"instances", &model_.instances},
        {"events", &model_.events},
        {"foreign_defs", &model_.foreignDefs},
        {"pragmas", &model_.pragmas},
        {"literals", &model_.literals},
        {"processes", &model_.processes},
        {"characteristics", &model_.More().characteristicObjects},
        {"owners", &model_.More().ownerChain},
    };
    // Pointer equality shows that GetCollection returns the model's own lists, not copies, so
    // appending through the result changes the model.
    for (const Case& c : cases) EXPECT_EQ(model_.GetCollection(IStr(c.key)), c.list) << c.key;
    // Orphan literals are reached through OrphanLiterals, not by key, and a model has no
    // attributes list.
    EXPECT_EQ(model_.GetCollection(IStr("orphan_literals")), nullptr);
    EXPECT_EQ(model_.GetCollection(IStr("attributes")), nullptr);
}

TEST_F(ObjectModelTest, FindByQualifiedNameOnly) {
    auto* top = new DsmClass(IStr("P"));
    model_.objects.Append(top);
    // The top-level class is registered by hand after being appended, while the nested class
    // becomes findable as "P.Q" through AddObject alone.
    model_.RegisterClass(top);
    auto* nested = new DsmClass(IStr("Q"));
    top->AddObject(nested);
    EXPECT_EQ(model_.FindClass("P.Q"), nested);
    EXPECT_EQ(model_.FindClass("Q"), nullptr);
    // Lookups match only the full qualified name and are case-sensitive, so "Q" and "p" both miss.
    EXPECT_EQ(model_.FindClass("p"), nullptr);
    // Classes and namespaces are looked up separately, so a class name never resolves as a
    // namespace.
    EXPECT_EQ(model_.FindNamespace("P"), nullptr);

    auto* ns = new DsmNamespace(IStr("a"));
    model_.AddNamespace(ns);
    EXPECT_EQ(ns->owner, nullptr);
    auto* child = new DsmNamespace(IStr("b"));
    ns->AddNamespace(child);
    EXPECT_EQ(model_.FindNamespace("a"), ns);
    EXPECT_EQ(model_.FindNamespace("a.b"), child);
    EXPECT_EQ(model_.FindNamespace("b"), nullptr);

    auto* again = new DsmNamespace(IStr("a"));
    model_.namespaces.Append(again);
    // The second "a" takes over the name in the lookup, while both namespaces stay in the
    // namespaces list.
    model_.RegisterNamespace(again);  // replaces the entry of the same name
    EXPECT_EQ(model_.FindNamespace("a"), again);
}

TEST_F(ObjectModelTest, NewElementsFromPossiblyDottedNames) {
    auto* plain = static_cast<DsmClass*>(model_.GetObject(IStr("new_object"), "C"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->owner, nullptr);
    EXPECT_EQ(plain->depth, 0);
    EXPECT_EQ(model_.FindClass("C"), plain);
    EXPECT_TRUE(Contains(model_.objects, plain));

    // With an empty name, the new class takes the creation key as its name.
    auto* unnamed = static_cast<DsmClass*>(model_.GetObject(IStr("new_object"), ""));
    ASSERT_NE(unnamed, nullptr);
    EXPECT_STREQ(unnamed->name.Text(), "new_object");

    // For "a.b.C", namespaces a and a.b are created as needed and C is put into a.b, not into the
    // top-level objects list. C's depth stays 0 because depth counts class nesting.
    auto* dotted = static_cast<DsmClass*>(model_.GetObject(IStr("new_object"), "a.b.C"));
    ASSERT_NE(dotted, nullptr);
    EXPECT_STREQ(dotted->name.Text(), "C");
    DsmNamespace* ab = model_.FindNamespace("a.b");
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(model_.FindNamespace("a"), nullptr);
    EXPECT_EQ(dotted->owner, ab);
    EXPECT_EQ(dotted->depth, 0);
    EXPECT_EQ(model_.FindClass("a.b.C"), dotted);
    EXPECT_FALSE(Contains(model_.objects, dotted));

    auto* ns = static_cast<DsmNamespace*>(model_.GetObject(IStr("new_namespace"), "x"));
    ASSERT_NE(ns, nullptr);
    EXPECT_EQ(model_.FindNamespace("x"), ns);
    EXPECT_TRUE(Contains(model_.namespaces, ns));
    auto* nestedNs = static_cast<DsmNamespace*>(model_.GetObject(IStr("new_namespace"), "x.y"));
    ASSERT_NE(nestedNs, nullptr);
    EXPECT_EQ(nestedNs->owner, ns);
    EXPECT_EQ(model_.FindNamespace("x.y"), nestedNs);

    const int namespaces = model_.namespaces.Count();
    // Only new_object and new_namespace create elements here. Other keys return nullptr, and a
    // dotted name under them leaves no namespace behind.
    EXPECT_EQ(model_.GetObject(IStr("new_attribute"), "q.r.S"), nullptr);
    EXPECT_EQ(model_.GetObject(IStr("owner"), ""), nullptr);
    EXPECT_EQ(model_.namespaces.Count(), namespaces);  // nothing made for other keys
    EXPECT_EQ(model_.FindNamespace("q.r"), nullptr);
}

TEST(ObjectModel, DestructionDeletesEveryElementAndEmptiesTheLiveLists) {
    // Counts are taken before the block because the live lists are global and other tests may
    // leave elements in them.
    const int objects = DsmClass::All().Count();
    const int literals = DsmLiteralText::All().Count();
    const int attrs = DsmClassAttr::All().Count();
    const int namespaces = DsmNamespace::All().Count();
    const int events = DsmEvent::All().Count();
    {
        DsmObjectModel model;
        DsmObjectModel* saved = theDsmParser().model;
        theDsmParser().model = &model;
        // "n.O" also creates namespace n. That namespace, the attribute and the nested class made
        // on O must all be freed with the model.
        auto* o = static_cast<DsmClass*>(model.GetObject(IStr("new_object"), "n.O"));
        o->GetObject(IStr("new_attribute"), "");
        o->GetObject(IStr("new_object"), "");
        model.GetObject(IStr("new_object"), "T");
        model.orphanLiterals.Append(new DsmLiteralText);
        model.literals.Append(new DsmLiteralText);
        model.events.Append(new DsmEvent(IStr("e")));
        // The three classes are O, the class nested in O, and T.
        EXPECT_EQ(DsmClass::All().Count(), objects + 3);
        EXPECT_EQ(DsmLiteralText::All().Count(), literals + 2);
        // The parser's model is restored while model is still alive, so the destructor runs with
        // the earlier state back in place.
        theDsmParser().model = saved;
    }
    EXPECT_EQ(DsmClass::All().Count(), objects);
    EXPECT_EQ(DsmLiteralText::All().Count(), literals);
    EXPECT_EQ(DsmClassAttr::All().Count(), attrs);
    EXPECT_EQ(DsmNamespace::All().Count(), namespaces);
    EXPECT_EQ(DsmEvent::All().Count(), events);
}

// The live lists' blocks come from the engine pool: a model destroyed gives them back, so
// the pool can return its chunks once no element is left.
TEST(ObjectModel, DestroyingABigModelGivesTheLiveListBlocksBack) {
    const size_t before = EnginePool().LiveBlocks();
    const int attrs = DsmClassAttr::All().Count();
    {
        DsmObjectModel model;
        DsmObjectModel* saved = theDsmParser().model;
        theDsmParser().model = &model;
        auto* o = static_cast<DsmClass*>(model.GetObject(IStr("new_object"), "Big"));
        // 1500 attributes make the class live list grow across many pool blocks. After destruction
        // the pool's live block count must return exactly to its earlier value.
        for (int i = 0; i < 1500; ++i) o->GetObject(IStr("new_attribute"), "");
        EXPECT_EQ(DsmClassAttr::All().Count(), attrs + 1500);
        theDsmParser().model = saved;
    }
    EXPECT_EQ(DsmClassAttr::All().Count(), attrs);
    EXPECT_EQ(EnginePool().LiveBlocks(), before);
}
