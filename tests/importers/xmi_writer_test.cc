/*
 * Builds imported records through fixture helpers that add top-level objects to importedObjects,
 * runs WriteImportedModel into a string and compares it with exact DSM text;
 * WriteCharacteristicList and the name helpers are checked alone. Each test starts and ends with
 * ResetXmiImport, the model name "M" feeds the header, and keepFalseValues is restored afterwards.
 */
#include "importers/xmi_writer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace imp {
namespace {

const char kHeader[] =
    "-- UML Model DSM for M\n"
    "-- DSM representing the contents of XMI input source for M\n"
    "\n";

class XmiWriter : public ::testing::Test {
protected:
    void SetUp() override {
        ResetXmiImport();
        importedModelName() = "M";
    }
    void TearDown() override {
        keepFalseValues() = false;
        ResetXmiImport();
    }
    // simpleName is the last dotted part, the name a nested object is written with.
    DsmObject* Object(const std::string& name) {
        DsmObject* o = NewDsmObject();
        o->name = name;
        o->simpleName = LastNameComponent(name);
        importedObjects().push_back(o);
        return o;
    }
    DsmAttr* Attr(DsmObject* o, const std::string& name, const std::string& type) {
        DsmAttr* a = NewDsmAttr();
        a->name = name;
        a->type = type;
        o->attributes.push_back(a);
        return a;
    }
    DsmOperation* Op(DsmObject* o, const std::string& name) {
        DsmOperation* op = NewDsmOperation();
        op->name = name;
        o->operations.push_back(op);
        return op;
    }
    std::string Write() {
        std::ostringstream out;
        WriteImportedModel(out);
        return out.str();
    }
};

// With no objects the output is the header plus two newlines.
TEST_F(XmiWriter, EmptyModelIsHeaderAndTrailer) {
    EXPECT_EQ(Write(), std::string(kHeader) + "\n\n");
}

// Objects whose whole name is primitive are left out; "pkg.long" is not, so it is written.
TEST_F(XmiWriter, PrimitiveTopLevelNamesAreSkipped) {
    Object("long");
    Object("std::string");
    Object("pkg.long");
    EXPECT_EQ(Write(), std::string(kHeader) + "object \"pkg.long\"\nend [] ;\n\n\n\n");
}

// Inner is listed in importedObjects but is written only inside its owner, indented, under its
// simple name. A parent or type naming a class with a uid gets [idref=...]; Inner has no
// classByQName entry and stays bare. Flags print bare among the sorted characteristics.
TEST_F(XmiWriter, ObjectWithMembersNestedObjectAndParents) {
    DsmObject* base = Object("p.Base");
    SetCharacteristic(base, "uid", "B1");
    classByQName()[base->name] = base;
    DsmObject* outer = Object("p.Outer");
    DsmObject* inner = Object("p.Outer.Inner");
    inner->owner = outer;
    outer->nested.push_back(inner);
    DsmObject* account = Object("p.Account");
    account->parents = {base, inner};
    SetCharacteristic(account, "uid", "A1");
    SetFlag(account, "is_entity");

    DsmAttr* id = Attr(account, "id", "int");
    // Blanks and single quotes around the value are dropped, giving "42".
    id->initValue = " '42'\t";
    SetCharacteristic(id, "visibility", "private");
    Attr(account, "IGNORE-ME", "int");
    // The java.util prefix is stripped, and a whitespace-only initial value writes no '=' part.
    DsmAttr* blank = Attr(account, "note", "java.util.List");
    blank->initValue = "   ";
    DsmAttr* multi = Attr(account, "text", "String");
    // A newline in the value forces the {{ }} block form.
    multi->initValue = "a\nb";
    Attr(account, "base", "p.Base");

    DsmOperation* add = Op(account, "add");
    add->type = "p.Base";
    DsmParam* x = NewDsmParam();
    x->name = "x";
    x->type = "int";
    x->defaultValue = "0";
    SetCharacteristic(x, "mode", "in");
    DsmParam* y = NewDsmParam();
    y->name = "y";
    // Parameter types keep their java.lang prefix.
    y->type = "java.lang.String";
    add->params = {x, y};
    Op(account, "run");

    const std::string expected =
        std::string(kHeader) +
        "object \"p.Base\"\n"
        "end [uid=\"B1\"] ;\n"
        "\n"
        "object \"p.Outer\"\n"
        "\n"
        "  object \"Inner\"\n"
        "  end [] ;\n"
        "\n"
        "\n"
        "end [] ;\n"
        "\n"
        "object \"p.Account\" parent \"p.Base\" [idref=\"B1\"], \"p.Outer.Inner\"\n"
        "    \"id\" : \"int\" = \"42\" [visibility=\"private\"] ;\n"
        "    \"note\" : \"List\" [] ;\n"
        "    \"text\" : \"String\" = {{ a\nb }} [] ;\n"
        "    \"base\" : \"p.Base\" [idref=\"B1\"] ;\n"
        "\n"
        "    \"add\" (\"x\" : \"int\" = \"0\" [mode=\"in\"], \"y\" : \"java.lang.String\" []) : "
        "\"p.Base\" [idref=\"B1\"] ;\n"
        "    \"run\" () [] ;\n"
        "end [is_entity,uid=\"A1\"] ;\n"
        "\n"
        "\n\n";
    EXPECT_EQ(Write(), expected);
}

// IGNORE-ME is not written, yet it still counts as an attribute, so the blank line before the
// functions appears.
TEST_F(XmiWriter, IgnoredAttributeStillSeparatesFunctions) {
    DsmObject* o = Object("O");
    Attr(o, "IGNORE-ME", "int");
    Op(o, "f");
    EXPECT_EQ(Write(),
              std::string(kHeader) + "object \"O\"\n\n    \"f\" () [] ;\nend [] ;\n\n\n\n");
}

// Eleven entries, ab to al; as the expected text shows, the first line holds four and the next
// five, each break being a newline plus 20 spaces.
TEST_F(XmiWriter, CharacteristicListBreaksAfterEveryFifthEntry) {
    DsmAttr a;
    for (int i = 1; i <= 11; ++i) SetCharacteristic(a, "a" + std::string(1, char('a' + i)), "v");
    const std::string indent = "\n" + std::string(20, ' ');
    EXPECT_EQ(WriteCharacteristicList(a), "ab=\"v\",ac=\"v\",ad=\"v\",ae=\"v\"," + indent +
                                              "af=\"v\",ag=\"v\",ah=\"v\",ai=\"v\",aj=\"v\"," +
                                              indent + "ak=\"v\",al=\"v\"");
}

// Values equal to "false" are left out unless keepFalseValues is set; flags print as a bare key.
TEST_F(XmiWriter, FalseValuesDependOnKeepFalse) {
    DsmAttr a;
    a.type = "";
    SetCharacteristic(a, "a", "false");
    SetFlag(a, "b");
    SetCharacteristic(a, "c", "false");
    EXPECT_EQ(WriteCharacteristicList(a), "b");
    keepFalseValues() = true;
    EXPECT_EQ(WriteCharacteristicList(a), "a=\"false\",b,c=\"false\"");
}

// Names are quoted with quote and backslash escaped and the newline as a space; "odd key" becomes
// odd_key and the empty key is dropped. Each "}}" note is written before the line holding the
// value, and an attribute without a type prints as "String".
TEST_F(XmiWriter, ValuesAndNamesCannotLeaveTheirQuotes) {
    DsmObject* o = Object("a\"b\\c\nd");
    SetCharacteristic(o, "doc", "say \"hi\" \\o/");
    // Between the braces nothing is escaped; "}}" cannot stand there but at the end.
    SetCharacteristic(o, "lines", "one\n\"two\" a\\b }} x}");
    SetCharacteristic(o, "odd key", "1");
    SetCharacteristic(o, "", "skipped");
    DsmAttr* a = NewDsmAttr();
    o->attributes.push_back(a);
    a->name = "x\r\ny";
    a->initValue = "{{x\n}";
    EXPECT_EQ(Write(),
              std::string(kHeader) +
                  "-- The value of 'lines' holds \"}}\": it is written with \"} }\" in its place.\n"
                  "object \"a\\\"b\\\\c d\"\n"
                  "-- The value of 'initial value' holds \"{{\": it is written with \"{ {\" in its "
                  "place.\n"
                  "    \"x  y\" : \"String\" = {{ { {x\n} }} [] ;\n"
                  "end [doc=\"say \\\"hi\\\" \\\\o/\",lines={{one\n\"two\" a\\b } } x}}},"
                  "odd_key=\"1\"] ;\n\n\n\n");
}

// A type found only in interfaceByQName still gets an idref, written after the other
// characteristics; a record found without a uid gives none.
TEST_F(XmiWriter, TypeReferenceFallsBackToInterfaces) {
    DsmObject* i = NewDsmObject();
    SetCharacteristic(i, "uid", "I1");
    interfaceByQName()["p.I"] = i;
    DsmObject* plain = NewDsmObject();
    classByQName()["p.C"] = plain;  // no uid: no reference
    DsmAttr a;
    a.type = "p.I";
    EXPECT_EQ(WriteCharacteristicList(a), "idref=\"I1\"");
    SetFlag(a, "k");
    EXPECT_EQ(WriteCharacteristicList(a), "k,idref=\"I1\"");
    a.type = "p.C";
    EXPECT_EQ(WriteCharacteristicList(a), "k");
}

// StripJavaPackage cuts through the last dot when "java." occurs, even inside brackets, and leaves
// com.x.List alone; IsPrimitiveTypeName is case-sensitive and false for "".
TEST_F(XmiWriter, NameHelpers) {
    EXPECT_EQ(StripJavaPackage("java.util.List"), "List");
    EXPECT_EQ(StripJavaPackage("Map<java.lang.String>"), "String>");
    EXPECT_EQ(StripJavaPackage("com.x.List"), "com.x.List");
    EXPECT_TRUE(IsPrimitiveTypeName("EARootClass"));
    EXPECT_TRUE(IsPrimitiveTypeName("ns.std::vector"));
    EXPECT_FALSE(IsPrimitiveTypeName("Int"));
    EXPECT_FALSE(IsPrimitiveTypeName(""));
}

}  // namespace
}  // namespace imp
