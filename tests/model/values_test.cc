#include "model/values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "tests/model/support/model_test_support.h"

namespace {

using modeltest::ExpectAnswers;

}  // namespace

TEST(Values, StringValueAndNamedStringProperties) {
    DsmStringValue v("text");
    v.PutNamedString(IStr("note"), "n");
    // A named string called "is_str" does not override the built-in answer: the expectation below
    // still gets "true", not "shadowed".
    v.PutNamedString(IStr("is_str"), "shadowed");
    ExpectAnswers(v, {{"value", "text"},
                      {"is_str", "true"},
                      {"note", "n"},
                      {"name", nullptr},
                      {"is_pragma", nullptr},
                      {"qname", nullptr}});
    // SetProperty on "value" writes the element's value field, which is then read directly rather
    // than through GetProperty.
    v.SetProperty(IStr("value"), "other");
    EXPECT_STREQ(v.value.Text(), "other");

    ANamedSym sym(IStr("color"), "red");
    DsmNamedString n(sym);
    ExpectAnswers(
        n, {{"name", "color"}, {"value", "red"}, {"is_str", "true"}, {"is_literal", nullptr}});
    // Renaming and revaluing change only n's own copies, as the next two checks show.
    n.SetProperty(IStr("name"), "hue");
    n.SetProperty(IStr("value"), "blue");
    ExpectAnswers(n, {{"name", "hue"}, {"value", "blue"}});
    EXPECT_STREQ(sym.GetValue().Text(), "red");  // the symbol it was made from is unchanged
    // "name" is answered from a field, so it is not also stored as a named string.
    EXPECT_EQ(n.NamedString(IStr("name")), nullptr);

    // A text answered by the element, or a piece of it, set back into the same field.
    n.SetProperty(IStr("value"), n.GetProperty(IStr("value")));
    n.SetProperty(IStr("name"), n.GetProperty(IStr("name")));
    ExpectAnswers(n, {{"name", "hue"}, {"value", "blue"}});
    // The source points one byte into the field being replaced ("blue" + 1 gives "lue"), so the
    // setter must read it before the old text goes.
    n.SetProperty(IStr("value"), n.GetProperty(IStr("value")) + 1);
    ExpectAnswers(n, {{"value", "lue"}});
    // A null text is stored as an empty value rather than refused.
    n.SetProperty(IStr("value"), nullptr);
    ExpectAnswers(n, {{"value", ""}});
}

TEST(Values, PragmaEventForeignDefProperties) {
    DsmPragma p(IStr("options"));
    p.AddValue("a");
    p.AddValue("b");
    p.PutNamedString(IStr("extra"), "x");
    // "values" is a collection, so as a string property it gives no answer.
    ExpectAnswers(p, {{"name", "options"},
                      {"is_pragma", "true"},
                      {"extra", "x"},
                      {"is_event", nullptr},
                      {"values", nullptr}});
    APtrList* values = p.GetCollection(IStr("values"));
    ASSERT_EQ(values, &p.values);
    std::vector<std::string> texts;
    TIterator<DsmStringValue> it = p.Values();
    for (DsmStringValue* v = it.First(); v; v = it.Next()) {
        texts.push_back(v->value.Text());
        // Values added through AddValue carry no owner.
        EXPECT_EQ(v->owner, nullptr);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(p.GetCollection(IStr("owners"))->IsEmpty());
    EXPECT_EQ(p.GetObject(IStr("owner"), ""), nullptr);
    p.SetProperty(IStr("name"), "renamed");
    EXPECT_TRUE(p.name == IStr("renamed"));
    EXPECT_EQ(p.NamedString(IStr("name")), nullptr);

    DsmEvent ev(IStr("timeout"));
    DsmEvent holder(IStr("h"));
    // The owner is set straight on the field; GetObject("owner") then returns that same pointer.
    ev.owner = &holder;
    ExpectAnswers(
        ev,
        {{"name", "timeout"}, {"is_event", "true"}, {"is_pragma", nullptr}, {"qname", nullptr}});
    EXPECT_EQ(ev.GetObject(IStr("owner"), ""), &holder);
    // A name the event does not know as an object gives nullptr.
    EXPECT_EQ(ev.GetObject(IStr("refd_obj"), ""), nullptr);

    DsmForeignDef withDecl(IStr("String"), "std::string");
    DsmForeignDef noDecl(IStr("Int"), "");
    DsmForeignDef empty;
    ExpectAnswers(withDecl, {{"name", "String"},
                             {"is_foreign_def", "true"},
                             {"type_decl", "std::string"},
                             {"is_event", nullptr}});
    // An empty declaration gives no "type_decl" answer at all, not an empty one.
    ExpectAnswers(noDecl, {{"type_decl", nullptr}});
    // A default-constructed foreign definition answers an empty name.
    ExpectAnswers(empty, {{"name", ""}, {"type_decl", nullptr}});
    withDecl.owner = &holder;
    EXPECT_EQ(withDecl.GetObject(IStr("owner"), ""),
              nullptr);  // a foreign definition answers no owner
}

TEST(Values, LiteralTextDecodesBracesAndNamesWithoutCharacteristic) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"if (a) &#123; b(); &#125;", "if (a) { b(); }"},
        {"&#123;&#123;&#125;", "{{}"},
        {"&#&#123;123;", "&#{123;"},  // one pass, no rescan of replaced text
        {"plain", "plain"},
        {"", ""},
    };
    // Each input is decoded both through SetText and through SetProperty("text"), and both must
    // give the same output.
    for (const Case& c : cases) {
        DsmLiteralText viaSet;
        viaSet.SetText(c.in);
        EXPECT_STREQ(viaSet.text.Text(), c.out) << c.in;
        DsmLiteralText viaProperty;
        viaProperty.SetProperty(IStr("text"), c.in);
        EXPECT_STREQ(viaProperty.GetProperty(IStr("text")), c.out) << c.in;
    }

    DsmEvent o(IStr("O"));  // any named element serves as owner here
    DsmLiteralText lit;
    lit.SetProperty(IStr("name"), "L");
    // As with the other elements, the name set through SetProperty goes to the field, not to the
    // named strings.
    EXPECT_EQ(lit.NamedString(IStr("name")), nullptr);
    // Without an owner the qualified name is just the element's own name.
    ExpectAnswers(lit,
                  {{"name", "L"}, {"qname", "L"}, {"is_literal", "true"}, {"is_str", nullptr}});
    lit.owner = &o;
    // With an owner, the qualified name is the owner's name, a dot, then the element's name: "O"
    // and "L" give "O.L".
    ExpectAnswers(lit, {{"qname", "O.L"}});
    EXPECT_EQ(lit.GetObject(IStr("owner"), ""), &o);
    // No action has been set, so "action" gives nullptr.
    EXPECT_EQ(lit.GetObject(IStr("action"), ""), nullptr);
}

TEST(Values, LiveListsHoldPragmasLiteralsEventsForeignDefsInConstructionOrder) {
    // The counts are taken first because elements made elsewhere may already be in the lists; the
    // checks compare against these starting counts.
    const int pragmas = DsmPragma::All().Count();
    const int literals = DsmLiteralText::All().Count();
    {
        DsmPragma p1(IStr("p1"));
        // Made on the heap so it can be destroyed in the middle of the scope, before the others.
        auto* p2 = new DsmPragma(IStr("p2"));
        DsmPragma p3(IStr("p3"));
        DsmLiteralText lit;
        DsmEvent ev(IStr("e"));
        DsmForeignDef fd(IStr("f"), "");
        EXPECT_EQ(DsmPragma::All().Count(), pragmas + 3);
        EXPECT_EQ(DsmLiteralText::All().Count(), literals + 1);
        EXPECT_TRUE(Contains(DsmEvent::All(), &ev));
        EXPECT_TRUE(Contains(DsmForeignDef::All(), &fd));
        // Deleting p2 takes it out of the live list; the walk below expects p1 and p3 as the last
        // two entries.
        delete p2;
        std::vector<std::string> names;
        TIterator<DsmPragma> it(DsmPragma::All());
        for (DsmPragma* p = it.First(); p; p = it.Next()) names.push_back(p->name.Text());
        EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
                  (std::vector<std::string>{"p1", "p3"}));

        // String values and named strings are in no live list; a pragma's values are not pragmas.
        p1.AddValue("v");
        EXPECT_EQ(DsmPragma::All().Count(), pragmas + 2);
    }
    // Leaving the scope destroys the stack elements, which brings both counts back to their
    // starting values.
    EXPECT_EQ(DsmPragma::All().Count(), pragmas);
    EXPECT_EQ(DsmLiteralText::All().Count(), literals);
}
