#include "model/model_obj.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/dsm_model.h"
#include "model/dsm_parser.h"

namespace {

std::vector<std::string> Texts(APtrList* list, const char* key = "value") {
    std::vector<std::string> out;
    if (!list) return out;
    TIterator<DsmModelObj> it(*list);
    for (DsmModelObj* e = it.First(); e; e = it.Next()) {
        const char* v = e->GetProperty(IStr(key));
        out.push_back(v ? v : "<null>");
    }
    return out;
}

std::vector<std::string> Names(APtrList* list) { return Texts(list, "name"); }

}  // namespace

// Writing a key that the class does not handle makes a characteristic that reads back;
// the return type and an unresolved parent link are the two exceptions.
TEST(ModelObj, UnhandledKeyWritesAndReadsACharacteristicOnEveryClass) {
    DsmStringValue value("v");
    DsmNamedString named("n", "v");
    DsmPragma pragma(IStr("p"));
    DsmLiteralText literal;
    DsmEvent event(IStr("e"));
    DsmForeignDef foreign(IStr("f"), "");
    DsmClassAttr attr;
    DsmFunctionParam param;
    DsmClassInstance instance;
    DsmFunction function;
    DsmState state;
    DsmStateTx tx;
    DsmStateAction action;
    DsmProcess process;
    DsmProcessFlow flow;
    DsmClass obj(IStr("O"));
    DsmNamespace ns(IStr("N"));
    DsmObjectModel model;
    DsmModelObj* all[] = {&value,  &named,   &pragma,   &literal,  &event, &foreign,
                          &attr,   &param,   &instance, &function, &state, &tx,
                          &action, &process, &flow,     &obj,      &ns,    &model};
    const IStr key("my_note");
    for (DsmModelObj* e : all) {
        e->SetProperty(key, "written");
        ASSERT_NE(e->GetProperty(key), nullptr);
        EXPECT_STREQ(e->GetProperty(key), "written");
        EXPECT_STREQ(e->NamedString(key), "written");
    }

    DsmFunctionReturnType rtype;
    rtype.SetProperty(key, "written");
    EXPECT_STREQ(rtype.NamedString(key), "written");
    EXPECT_EQ(rtype.GetProperty(key), nullptr);

    DsmClassParent unresolved(IStr("P"));
    unresolved.SetProperty(key, "written");
    EXPECT_EQ(unresolved.NamedString(key), nullptr);
    EXPECT_EQ(unresolved.GetProperty(key), nullptr);
}

TEST(ModelObj, CharacteristicsKeepFirstSetOrderAndReplaceInPlace) {
    DsmState s;
    s.SetNamedString(IStr("a"), "1");
    s.SetNamedString(IStr("b"), "2");
    s.SetNamedString(IStr("a"), "3");
    s.PutNamedString(IStr("c"), AString("4"));
    std::vector<std::string> seen;
    ANamedSymIterator it = s.NamedStrings();
    for (ANamedSym* c = it.First(); c; c = it.Next())
        seen.push_back(std::string(c->GetName().Text()) + "=" + c->GetValue().Text());
    EXPECT_EQ(seen, (std::vector<std::string>{"a=3", "b=2", "c=4"}));
    EXPECT_EQ(s.NamedString(IStr("missing")), nullptr);
}

TEST(ModelObj, CopyNamedStringsReplacesSameNamesAndAppendsOthers) {
    DsmClass from(IStr("F"));
    from.PutNamedString(IStr("a"), "new");
    from.PutNamedString(IStr("z"), "9");
    DsmClassAttr to;
    to.PutNamedString(IStr("b"), "keep");
    to.PutNamedString(IStr("a"), "old");
    to.CopyNamedStrings(from);
    EXPECT_EQ(Texts(to.GetCollection(Key(DsmKey::characteristics))),
              (std::vector<std::string>{"keep", "new", "9"}));
}

TEST(ModelObj, NamedCollections) {
    DsmEvent holder(IStr("h"));
    DsmEvent a(IStr("a")), b(IStr("b"));
    const IStr key("friends");
    EXPECT_EQ(holder.FindCollection(key), nullptr);
    EXPECT_EQ(holder.GetCollection(key), nullptr);
    holder.RemoveFromCollection(key, &a);  // no collection: nothing happens
    holder.ClearCollection(key);
    EXPECT_EQ(holder.FindCollection(key), nullptr);

    holder.AddToCollection(key, &a);
    holder.AddToCollection(key, &b);
    holder.AddToCollection(key, &a);  // moves a to the end, still once
    EXPECT_EQ(Names(holder.GetCollection(key)), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(holder.GetCollection(key), holder.FindCollection(key));

    holder.RemoveFromCollection(key, &b);
    EXPECT_EQ(Names(holder.FindCollection(key)), (std::vector<std::string>{"a"}));
    holder.ClearCollection(key);
    ASSERT_NE(holder.FindCollection(key), nullptr);
    EXPECT_TRUE(holder.FindCollection(key)->IsEmpty());
    EXPECT_EQ(holder.FindCollection(IStr("Friends")), nullptr);  // keys are case-sensitive
}

// The named strings handed out for "characteristics" stay valid while the element lives,
// so a nested walk over the same characteristics never reads freed memory.
TEST(ModelObj, CharacteristicObjectsStayValidAcrossRequests) {
    DsmFunction f;
    f.PutNamedString(IStr("a"), "1");
    f.PutNamedString(IStr("b"), "2");
    const IStr chars = Key(DsmKey::characteristics);

    APtrList* outer = f.GetCollection(chars);
    std::vector<std::string> pairs;
    TIterator<DsmModelObj> it(*outer);
    for (DsmModelObj* o = it.First(); o; o = it.Next()) {
        APtrList* inner = f.GetCollection(chars);
        EXPECT_EQ(inner, outer);  // the same list object every time
        for (const std::string& v : Texts(inner))
            pairs.push_back(std::string(o->GetProperty(IStr("name"))) + v);
    }
    EXPECT_EQ(pairs, (std::vector<std::string>{"a1", "a2", "b1", "b2"}));

    // A changed named string does not change the characteristic; the next request shows the
    // characteristic again.
    TIterator<DsmNamedString> objs(*outer);
    DsmNamedString* first = objs.First();
    first->SetProperty(Key(DsmKey::value), "changed");
    EXPECT_STREQ(f.NamedString(IStr("a")), "1");
    f.PutNamedString(IStr("c"), "3");
    EXPECT_EQ(Texts(f.GetCollection(chars)), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_STREQ(first->GetProperty(Key(DsmKey::name)), "a");
    EXPECT_STREQ(first->GetProperty(Key(DsmKey::is_str)), "true");
}

TEST(ModelObj, CharacteristicObjectsFollowRemovedCharacteristics) {
    DsmFunction f;
    f.PutNamedString(IStr("a"), "1");
    f.PutNamedString(IStr("b"), "2");
    APtrList* list = f.GetCollection(Key(DsmKey::characteristics));
    TIterator<DsmNamedString> it(*list);
    it.First();
    DsmNamedString* second = it.Next();
    DsmFunction onlyA;
    onlyA.PutNamedString(IStr("a"), "x");
    f.KeepCommonNamedStrings(onlyA);
    EXPECT_EQ(Texts(f.GetCollection(Key(DsmKey::characteristics))),
              (std::vector<std::string>{"1"}));
    EXPECT_STREQ(second->GetProperty(Key(DsmKey::value)), "2");  // handed out earlier: still alive
}

TEST(ModelObj, OwnersAndQualifiedNames) {
    DsmClass top(IStr("O"));
    auto* inner = new DsmClass(IStr("I"));
    top.objects.Append(inner);
    inner->owner = &top;
    auto* attr = new DsmClassAttr;
    attr->name = IStr("a");
    inner->AddAttribute(attr);

    EXPECT_TRUE(top.Owners()->IsEmpty());
    EXPECT_EQ(Names(attr->GetCollection(Key(DsmKey::owners))),
              (std::vector<std::string>{"I", "O"}));
    EXPECT_STREQ(attr->QualifiedName().Text(), "O.I.a");
    EXPECT_STREQ(top.QualifiedName().Text(), "O");

    DsmStateTx tx;
    EXPECT_STREQ(tx.QualifiedName().Text(), "");
    DsmNamedString ns("n", "v");
    EXPECT_STREQ(ns.QualifiedName().Text(), "");
}

TEST(ModelObj, DeclaredNameIsTypeDeclWhenPresent) {
    DsmForeignDef plain(IStr("Int"), "");
    DsmForeignDef declared(IStr("Str"), "std::string");
    EXPECT_STREQ(plain.DeclaredName(), "Int");
    EXPECT_STREQ(declared.DeclaredName(), "std::string");
}

// A characteristic set on an object reaches the elements bound to it once a model is current.
TEST(ModelObj, ObjectCharacteristicsAreCopiedToReferrers) {
    DsmObjectModel model;
    DsmObjectModel* saved = theDsmParser().model;
    theDsmParser().model = &model;
    {
        DsmClass target(IStr("T"));
        DsmClassAttr user;
        target.Referrers().Append(&user);
        target.SetNamedString(IStr("color"), "red");
        EXPECT_STREQ(user.NamedString(IStr("color")), "red");
        target.SetProperty(IStr("color"), "blue");
        EXPECT_STREQ(user.GetProperty(IStr("color")), "blue");
    }
    theDsmParser().model = saved;
}

// The file reference is a number in a table of the files read; past the table's size the
// paths are kept aside, and every element still reads its own.
TEST(ModelObj, SourceFileReadsBackBeyondTheTableSize) {
    SourceFileRef none;
    EXPECT_EQ(none.Get(), IStr());
    EXPECT_STREQ(none.Text(), "");

    std::vector<std::unique_ptr<SourceFileRef>> refs;
    for (int i = 0; i < 70000; ++i) {
        refs.push_back(std::make_unique<SourceFileRef>());
        *refs.back() = IStr(("/models/file" + std::to_string(i) + ".dsm").c_str());
    }
    *refs[0] = IStr("/models/file69999.dsm");  // a path seen before, aside or not
    *refs[69998] = IStr("/models/file1.dsm");
    *refs[69997] = IStr();
    EXPECT_STREQ(refs[0]->Text(), "/models/file69999.dsm");
    EXPECT_STREQ(refs[1]->Text(), "/models/file1.dsm");
    EXPECT_STREQ(refs[69998]->Text(), "/models/file1.dsm");
    EXPECT_EQ(refs[69997]->Get(), IStr());
    EXPECT_EQ(refs[69999]->Get(), IStr("/models/file69999.dsm"));
    SourceFileRef aside;
    aside = *refs[69999];
    refs.erase(refs.begin() + 60000, refs.end());
    refs.push_back(std::make_unique<SourceFileRef>());
    *refs.back() = IStr("/models/another.dsm");
    EXPECT_STREQ(refs.back()->Text(), "/models/another.dsm");
    EXPECT_STREQ(refs[59999]->Text(), "/models/file59999.dsm");

    // A reference copied from another holds its own use of the path: the index stays its own
    // when the source lets go of it (the freed index would go to the next path), and a path
    // kept aside (aside, above) is copied as a path.
    SourceFileRef indexed, cleared;
    indexed = *refs[5];
    cleared = *refs[6];
    cleared = none;
    *refs[5] = IStr();
    refs.push_back(std::make_unique<SourceFileRef>());
    *refs.back() = IStr("/models/yet-another.dsm");
    EXPECT_STREQ(indexed.Text(), "/models/file5.dsm");
    EXPECT_STREQ(aside.Text(), "/models/file69999.dsm");
    EXPECT_EQ(cleared.Get(), IStr());
    EXPECT_STREQ(refs.back()->Text(), "/models/yet-another.dsm");
}

// The one-byte prefix reference: a template with more prefixes than its table holds still
// gives every element back its own.
TEST(ModelObj, VariablePrefixReadsBackBeyondTheTableSize) {
    std::vector<std::unique_ptr<PrefixRef>> refs;
    for (int i = 0; i < 600; ++i) {
        refs.push_back(std::make_unique<PrefixRef>());
        *refs.back() = IStr(("p" + std::to_string(i)).c_str());
    }
    *refs[0] = IStr("p599");
    *refs[598] = IStr("p1");
    *refs[597] = IStr();
    EXPECT_STREQ(refs[0]->Text(), "p599");
    EXPECT_STREQ(refs[598]->Text(), "p1");
    EXPECT_EQ(refs[597]->Get(), IStr());
    for (int i = 1; i < 597; ++i) ASSERT_EQ(refs[i]->Str().View(), "p" + std::to_string(i));
    refs.resize(300);
    refs.push_back(std::make_unique<PrefixRef>());
    *refs.back() = IStr("p-late");
    EXPECT_STREQ(refs.back()->Text(), "p-late");
}
