/*
 * Tests class members (attributes, function parameters, return types, functions and instances)
 * through the keys they answer, the resolution of their kind against the current model, and their
 * class-wide All() lists. The fixture installs a model holding classes O and T, where T carries
 * the characteristic color=red. Kinds naming T therefore resolve to it, record the use on both
 * classes, and expose T's characteristics. Other checks cover the order in which computed answers
 * beat characteristics, the re-keying of the model's maps on rename, the forwarding of "rtype."
 * keys from a function to its return type, and factory keys that create parameters and
 * assignments.
 */
#include "model/members.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "tests/model/support/model_test_support.h"

namespace {

using modeltest::ExpectAnswers;

// Installs a model of its own as the current one for the test's duration.
class MembersTest : public modeltest::CurrentModelTest {
protected:
    // Both classes go into the model's object list and are registered, so a kind naming T resolves
    // to target_ and a qualified name like "O.a" can be looked up; the rename test registers O
    // again after adding a function.
    void SetUp() override {
        owner_ = new DsmClass(IStr("O"));
        model_.objects.Append(owner_);
        target_ = new DsmClass(IStr("T"));
        target_->PutNamedString(IStr("color"), "red");
        model_.objects.Append(target_);
        model_.RegisterClass(owner_);
        model_.RegisterClass(target_);
    }

    // The attribute joins O before SetKind runs, so resolution can record O as a user of T; a null
    // kind leaves the kind unset.
    DsmClassAttr* NewAttr(const char* name, const char* type, const char* kind) {
        auto* a = new DsmClassAttr;
        a->name = IStr(name);
        a->type = IStr(type);
        owner_->AddAttribute(a);
        if (kind) a->SetKind(kind);
        return a;
    }

    DsmClass* owner_ = nullptr;
    DsmClass* target_ = nullptr;
};

}  // namespace

TEST_F(MembersTest, AttributeAnswersInItsOrderOfTests) {
    DsmClassAttr* local = NewAttr("a", "list", "T");
    local->SetInitValue("5");
    // "qname" joins the owner's name and the attribute's with a dot. A "kind" or type-name key
    // answers "false" or "true" by comparing the text after it, while a key that does not match a
    // known pattern ("kin", or "simple" on a list attribute) answers null.
    ExpectAnswers(*local, {
                              {"name", "a"},
                              {"is_local", "true"},
                              {"is_foreign", "false"},
                              {"kind", "T"},
                              {"has_init", "true"},
                              {"has_refd_obj", "true"},
                              {"has_refd_attr", "false"},
                              {"type", "list"},
                              {"qname", "O.a"},
                              {"kindT", "true"},
                              {"kindO", "false"},
                              {"kin", nullptr},
                              {"init_val", "5"},
                              {"list", "true"},
                              {"simple", nullptr},
                              {"is_attribute", "true"},
                              {"is_param", nullptr},
                              {"is_state", nullptr},
                              {"color", "red"},  // copied from the object its kind names
                          });
    // Resolving the kind T fills refd_obj; with no attribute referenced, refd_attr answers null.
    EXPECT_EQ(local->GetObject(IStr("refd_obj"), ""), target_);
    EXPECT_EQ(local->GetObject(IStr("owner"), ""), owner_);
    EXPECT_EQ(local->GetObject(IStr("refd_attr"), ""), nullptr);

    // The kind "int" names no class, so the attribute is foreign, refers to no object and, having
    // no initial value, answers "init_val" with null.
    DsmClassAttr* foreign = NewAttr("b", "simple", "int");
    ExpectAnswers(*foreign, {{"is_local", "false"},
                             {"is_foreign", "true"},
                             {"has_refd_obj", "false"},
                             {"init_val", nullptr},
                             {"has_init", "false"},
                             {"kindint", "true"},
                             {"simple", "true"}});

    // From step 4 on a characteristic wins; "name", "is_local" and "is_foreign" come before it.
    DsmClassAttr* shadowed = NewAttr("c", "simple", "int");
    for (const char* k :
         {"name", "is_local", "kind", "type", "qname", "has_init", "is_attribute", "simple"})
        shadowed->PutNamedString(IStr(k), "chr");
    // "is_local" keeps the computed "false" rather than the "chr" characteristic, while every key
    // from "kind" on answers "chr".
    ExpectAnswers(*shadowed, {{"name", "c"},
                              {"is_local", "false"},
                              {"kind", "chr"},
                              {"type", "chr"},
                              {"qname", "chr"},
                              {"has_init", "chr"},
                              {"is_attribute", "chr"},
                              {"simple", "chr"}});
}

// Resolution records the use on both sides. T lists the attribute's type "list" as a use role, O
// as a user object and the attribute as a using attribute and referrer, and O lists T among the
// objects it uses.
TEST_F(MembersTest, AttributeKindResolutionRecordsUseAndKeepsEarlierResolution) {
    DsmClassAttr* a = NewAttr("a", "list", "T");
    EXPECT_EQ(a->refdClass, target_);
    EXPECT_EQ(target_->Links().useRoles.FindText("list"), 0);
    EXPECT_TRUE(Contains(target_->Links().usedByObjects, owner_));
    EXPECT_TRUE(Contains(owner_->Links().usedObjects, target_));
    EXPECT_TRUE(Contains(target_->Links().usedByAttributes, a));
    EXPECT_TRUE(Contains(target_->Referrers(), a));

    // Changing the kind to a name absent from the model changes the answered kind, but refdClass
    // still points at T and the attribute stays local.
    a->SetProperty(IStr("kind"), "NoSuchObject");
    ExpectAnswers(*a, {{"kind", "NoSuchObject"}, {"is_local", "true"}});
    EXPECT_EQ(a->refdClass, target_);

    // Resolving again lists the attribute and its owner once each.
    a->SetKind("T");
    // A second SetKind("T") adds no duplicate entries: each list still counts one.
    EXPECT_EQ(target_->Links().usedByObjects.Count(), 1);
    EXPECT_EQ(target_->Referrers().Count(), 1);
    EXPECT_EQ(target_->Links().usedByAttributes.Count(), 1);

    // An attribute without owner (built by the automation bridge) resolves without
    // recording an owner's use.
    DsmClassAttr orphan;
    // A default-constructed attribute still resolves T, and T's user-object count stays at one.
    orphan.SetKind("T");
    EXPECT_EQ(orphan.refdClass, target_);
    EXPECT_EQ(target_->Links().usedByObjects.Count(), 1);
}

// Renaming through SetProperty moves the entry in the model's attribute and function maps: the old
// qualified name finds nothing, the new one finds the same object.
TEST_F(MembersTest, RenamingAnAttributeOrFunctionRekeysItsMap) {
    DsmClassAttr* a = NewAttr("a", "simple", nullptr);
    auto* f = new DsmFunction;
    f->name = IStr("f");
    f->owner = owner_;
    owner_->functions.Append(f);
    model_.RegisterClass(owner_);
    ASSERT_EQ(model_.FindAttribute("O.a"), a);
    ASSERT_EQ(model_.FindFunction("O.f"), f);

    a->SetProperty(IStr("name"), "b");
    f->SetProperty(IStr("name"), "g");
    EXPECT_EQ(model_.FindAttribute("O.a"), nullptr);
    EXPECT_EQ(model_.FindAttribute("O.b"), a);
    EXPECT_EQ(model_.FindFunction("O.f"), nullptr);
    EXPECT_EQ(model_.FindFunction("O.g"), f);
    EXPECT_STREQ(a->GetProperty(IStr("name")), "b");
}

TEST_F(MembersTest, ParameterAnswersWithCharacteristicsLast) {
    DsmFunctionParam p;
    p.name = IStr("p");
    p.type = IStr("ref");
    p.SetKind("T");
    // Every one of these keys has a computed answer, so the "chr" characteristics stay hidden;
    // only "note" has no computed answer and falls through to its characteristic.
    for (const char* k : {"name", "kind", "qname", "ref", "is_param"})
        p.PutNamedString(IStr(k), "chr");
    p.PutNamedString(IStr("note"), "n");
    // A parameter without owner has its bare name as "qname"; "default_val" answers an empty text,
    // not null, while unset, and attribute-only keys answer null.
    ExpectAnswers(p, {
                         {"name", "p"},
                         {"kind", "T"},
                         {"kindT", "true"},
                         {"kindX", "false"},
                         {"type", "ref"},
                         {"is_local", "true"},
                         {"is_foreign", "false"},
                         {"has_default_val", "false"},
                         {"default_val", ""},
                         {"qname", "p"},
                         {"ref", "true"},
                         {"is_param", "true"},
                         {"note", "n"},
                         {"is_attribute", nullptr},
                         {"init_val", nullptr},
                     });
    EXPECT_EQ(p.GetObject(IStr("refd_obj"), ""), target_);
    // Setting "default_val" through SetProperty makes "has_default_val" true.
    p.SetProperty(IStr("default_val"), "0");
    ExpectAnswers(p, {{"has_default_val", "true"}, {"default_val", "0"}});
}

// A return type answers only keys that start with "rtype.", plus "is_rtype". Its kind and resolved
// object are read under the part after the prefix, and unprefixed keys answer null even when a
// characteristic of that name exists.
TEST_F(MembersTest, ReturnTypeAnswersOnlyRtypeKeys) {
    DsmFunctionReturnType r;
    r.type = IStr("ptr");
    r.SetKind("T");
    r.SetProperty(IStr("rtype.note"), "whole");  // stored under the whole key text
    r.PutNamedString(IStr("note"), "part");
    r.PutNamedString(IStr("name"), "chr");
    ExpectAnswers(r, {
                         {"rtype.kind", "T"},
                         {"rtype.kindT", "true"},
                         {"rtype.kindU", "false"},
                         {"rtype.type", "ptr"},
                         {"rtype.is_local", "true"},
                         {"rtype.is_foreign", "false"},
                         {"rtype.ptr", "true"},
                         {"is_rtype", "true"},
                         {"rtype.note", "part"},  // read under the part after "rtype."
                         {"rtype.missing", nullptr},
                         {"note", nullptr},
                         {"name", nullptr},
                         {"kind", nullptr},
                         {"color", nullptr},
                     });
    // NamedString reads the stored key whole, so it finds "whole", while the "rtype." lookup above
    // strips the prefix and finds "part".
    EXPECT_STREQ(r.NamedString(IStr("rtype.note")), "whole");
    EXPECT_EQ(r.GetObject(IStr("rtype.refd_obj"), ""), target_);
    EXPECT_EQ(r.GetObject(IStr("refd_obj"), ""), nullptr);
}

// Before a return type exists, "rtype.kind" answers the function's own characteristic, and
// "rtype.refd_obj" answers null.
TEST_F(MembersTest, FunctionForwardsRtypeKeysAndMakesParameters) {
    DsmFunction f;
    f.name = IStr("f");
    f.PutNamedString(IStr("rtype.kind"), "chr");
    ExpectAnswers(f, {{"has_return", "false"},
                      {"rtype.kind", "chr"},
                      {"has_params", "false"},
                      {"has_body", "false"},
                      {"body_text", ""},
                      {"is_function", "true"},
                      {"qname", "f"}});
    EXPECT_EQ(f.GetObject(IStr("rtype.refd_obj"), ""), nullptr);

    // Setting an "rtype." property creates the return type. Its kind then resolves to T, its type
    // reads "simple" by default, and "rtype." must open the key, so "x.rtype.simple" answers null.
    f.SetProperty(IStr("rtype.kind"), "T");
    ASSERT_NE(f.returnType, nullptr);
    ExpectAnswers(f, {{"has_return", "true"},
                      {"rtype.kind", "T"},
                      {"rtype.type", "simple"},
                      {"rtype.is_local", "true"},
                      {"x.rtype.simple", nullptr},
                      {"rtype.simple", "true"}});
    EXPECT_EQ(f.GetObject(IStr("rtype.refd_obj"), ""), target_);

    // SetProperty on "body_text" only stores a characteristic and leaves the body empty; once
    // SetBody runs, the computed body wins over that characteristic.
    f.SetProperty(IStr("body_text"), "ignored");
    EXPECT_TRUE(f.body.IsEmpty());
    EXPECT_STREQ(f.NamedString(IStr("body_text")), "ignored");
    f.SetBody("return 1;");
    ExpectAnswers(f, {{"has_body", "true"}, {"body_text", "return 1;"}});

    // Each "new_parameter" request makes a new parameter called NewParam, owned by the function
    // and appended to its params; the second argument plays no part.
    auto* p1 = static_cast<DsmFunctionParam*>(f.GetObject(IStr("new_parameter"), "ignored"));
    auto* p2 = static_cast<DsmFunctionParam*>(f.GetObject(IStr("new_parameter"), ""));
    ASSERT_TRUE(p1 && p2 && p1 != p2);
    EXPECT_EQ(p1->owner, &f);
    std::vector<std::string> names;
    TIterator<DsmFunctionParam> it = f.Params();
    for (DsmFunctionParam* p = it.First(); p; p = it.Next()) names.push_back(p->name.Text());
    EXPECT_EQ(names, (std::vector<std::string>{"NewParam", "NewParam"}));
    EXPECT_EQ(f.GetCollection(IStr("params")), &f.params);
    ExpectAnswers(f, {{"has_params", "true"}});
    // A parameter with an owner qualifies its name with the function's name.
    EXPECT_STREQ(p1->GetProperty(IStr("qname")), "f.NewParam");

    // Removing the return type makes "rtype." keys fall back to the function's characteristic
    // again.
    f.SetReturnType(nullptr);
    ExpectAnswers(f, {{"has_return", "false"}, {"rtype.kind", "chr"}});
}

TEST_F(MembersTest, InstanceAnswersAndMakesAssignments) {
    DsmClassInstance inst;
    inst.name = IStr("i");
    inst.SetKind("T");
    // An instance answers an empty "type"; its kind T resolves and exposes T's color.
    ExpectAnswers(inst, {{"name", "i"},
                         {"qname", "i"},
                         {"type", ""},
                         {"kind", "T"},
                         {"kindT", "true"},
                         {"is_local", "true"},
                         {"is_foreign", "false"},
                         {"is_instance", "true"},
                         {"color", "red"},
                         {"is_attribute", nullptr}});
    // "new_assignment" appends a named string with the name NewSym and the value NewValue to the
    // instance's assignments. The key is case-sensitive, so "new_Assignment" answers null.
    auto* a = static_cast<DsmNamedString*>(inst.GetObject(IStr("new_assignment"), ""));
    ASSERT_NE(a, nullptr);
    ExpectAnswers(*a, {{"name", "NewSym"}, {"value", "NewValue"}});
    EXPECT_EQ(inst.GetCollection(IStr("assignments")), &inst.assignments);
    EXPECT_EQ(inst.assignments.Count(), 1);
    EXPECT_EQ(inst.GetObject(IStr("refd_obj"), ""), target_);
    EXPECT_EQ(inst.GetObject(IStr("new_Assignment"), ""), nullptr);
}

// No fixture model is installed here, so only creation and destruction are counted.
TEST(Members, LiveListsFollowConstructionAndDestruction) {
    const int attrs = DsmClassAttr::All().Count();
    const int params = DsmFunctionParam::All().Count();
    const int rtypes = DsmFunctionReturnType::All().Count();
    const int functions = DsmFunction::All().Count();
    const int instances = DsmClassInstance::All().Count();
    {
        DsmFunction f;
        // Asking for a new parameter and setting an "rtype." property each create one object that
        // the function holds.
        f.GetObject(IStr("new_parameter"), "");
        f.SetProperty(IStr("rtype.type"), "int");
        DsmClassAttr a1, a2;
        DsmClassInstance inst;
        EXPECT_EQ(DsmFunctionParam::All().Count(), params + 1);
        EXPECT_EQ(DsmFunctionReturnType::All().Count(), rtypes + 1);
        EXPECT_EQ(DsmFunction::All().Count(), functions + 1);
        EXPECT_EQ(DsmClassInstance::All().Count(), instances + 1);
        // a1 and a2 are the last two attributes in the class-wide list, in the order they were
        // constructed.
        TIterator<DsmClassAttr> it(DsmClassAttr::All());
        DsmClassAttr* last = nullptr;
        DsmClassAttr* beforeLast = nullptr;
        for (DsmClassAttr* a = it.First(); a; a = it.Next()) {
            beforeLast = last;
            last = a;
        }
        EXPECT_EQ(beforeLast, &a1);
        EXPECT_EQ(last, &a2);
    }
    // Every count is back at its baseline, including the parameter and return type the function
    // created.
    EXPECT_EQ(DsmClassAttr::All().Count(), attrs);
    EXPECT_EQ(DsmFunctionParam::All().Count(), params);
    EXPECT_EQ(DsmFunctionReturnType::All().Count(), rtypes);
    EXPECT_EQ(DsmFunction::All().Count(), functions);
    EXPECT_EQ(DsmClassInstance::All().Count(), instances);
}
