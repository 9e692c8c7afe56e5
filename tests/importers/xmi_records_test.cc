/*
 * Exercises the XMI import record helpers: characteristic maps, the process-wide id and name
 * tables with ResetXmiImport, the tinyxml walkers, and the text helpers for cardinalities, DSM
 * identifiers, brace blocks and quoted strings. Tests that touch the tables reset before and
 * after, and restore by hand the settings the reset keeps.
 */
#include "importers/xmi_records.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

namespace imp {
namespace {

// A parse failure is reported with tinyxml's message but does not stop the test.
TiXmlDocument Parse(const char* xml) {
    TiXmlDocument doc;
    doc.Parse(xml);
    EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
    return doc;
}

// SetCharacteristic leaves an existing key alone while ReplaceCharacteristic overwrites; a missing
// key reads as "", and a fresh DsmAttr has type "String".
TEST(XmiRecords, SetKeepsFirstValueReplaceWins) {
    DsmAttr r;
    SetCharacteristic(r, "stereotype", "a");
    SetCharacteristic(r, "stereotype", "b");
    EXPECT_EQ(GetCharacteristic(r, "stereotype"), "a");
    ReplaceCharacteristic(r, "stereotype", "b");
    EXPECT_EQ(GetCharacteristic(r, "stereotype"), "b");
    SetFlag(&r, "is_src");
    EXPECT_TRUE(HasCharacteristic(&r, "is_src"));
    RemoveCharacteristic(r, "is_src");
    EXPECT_FALSE(HasCharacteristic(r, "is_src"));
    EXPECT_EQ(GetCharacteristic(r, "absent"), "");
    EXPECT_EQ(r.type, "String");
}

// Keys come back in byte order: 'Z' (0x5A), '_' (0x5F), 'a' (0x61), then the key starting with a
// byte above 0x7F, with no case folding.
TEST(XmiRecords, KeysInByteOrder) {
    DsmObject o;
    for (const char* k : {"alpha", "Zeta", "_x", "\xe9t\xe9"}) SetFlag(o, k);
    std::vector<std::string> keys;
    for (const auto& kv : o.characteristics) keys.push_back(kv.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"Zeta", "_x", "alpha", "\xe9t\xe9"}));
}

// is_src is not copied but becomes is_dest="true", and the source rel_type replaces the one dest
// held.
TEST(XmiRecords, CopyToDestSkipsIsSrcAndOverwrites) {
    DsmAttr src, dest;
    SetFlag(src, "is_src");
    SetCharacteristic(src, "rel_type", "aggregation");
    SetCharacteristic(dest, "rel_type", "association");
    CopyCharacteristicsToDest(&src, &dest);
    EXPECT_EQ(dest.characteristics,
              (Characteristics{{"is_dest", "true"}, {"rel_type", "aggregation"}}));
}

// operator[] inserts a default (nullptr, empty TextPair) for an absent key, so Contains is true
// after a read; Lookup returns the default without inserting.
TEST(XmiRecords, LookupInsertsEmptyValueThenStoreReplaces) {
    ResetXmiImport();
    EXPECT_EQ(objectById()["nope"], nullptr);
    EXPECT_TRUE(objectById().Contains("nope"));
    DsmObject* o = NewDsmObject();
    objectById()["nope"] = o;
    EXPECT_EQ(objectById()["nope"], o);
    EXPECT_EQ(multiplicityById()["m"], TextPair());
    EXPECT_EQ(typeNameById().Lookup("t"), "");
    EXPECT_FALSE(typeNameById().Contains("t"));
    ResetXmiImport();
}

// Import results are emptied while the three settings set below survive.
TEST(XmiRecords, ResetEmptiesRecordsAndTablesButKeepsCounterAndSwitches) {
    ResetXmiImport();
    DsmObject* o = NewDsmObject();
    importedObjects().push_back(o);
    interfaceByQName()["I"] = o;
    DsmAttr* loose = NewDsmAttr();  // never attached: still freed by the reset
    srcEndByAssocId()["a1"] = loose;
    importedModelName() = "M";
    importError() = "E";
    omittedTags().insert("kept");
    anonymousNameCounter() = 5;
    keepFalseValues() = true;
    ResetXmiImport();
    EXPECT_TRUE(importedObjects().empty());
    EXPECT_EQ(interfaceByQName().Size(), 0u);
    EXPECT_EQ(srcEndByAssocId().Size(), 0u);
    EXPECT_EQ(interfaceByQName().Lookup("I"), nullptr);
    EXPECT_EQ(importedModelName(), "");
    EXPECT_EQ(importError(), "");
    EXPECT_EQ(omittedTags().count("kept"), 1u);
    EXPECT_EQ(anonymousNameCounter(), 5);
    EXPECT_TRUE(keepFalseValues());
    // The reset leaves these alone, so they are restored here; a true keepFalseValues would change
    // what later characteristic lists print.
    keepFalseValues() = false;
    anonymousNameCounter() = 1;
}

// The walk goes depth-first in document order, past the comment to 'behind' and on inside a match
// to reach '2'; prefixed UML:x and y:x do not match "x".
TEST(XmiRecords, CollectPassesCommentsAndFindsNestedMatches) {
    auto doc = Parse(
        "<r><a><!-- c --><x id='behind'/></a>"
        "<x id='1'><x id='2'/></x><b><x id='3'/></b><UML:x id='4'/><y:x id='no'/></r>");
    XmiElementList list;
    CollectXmiElements(doc.RootElement(), "x", list, true);
    std::vector<std::string> ids;
    for (auto* e : list) ids.push_back(AttrText(e, "id"));
    EXPECT_EQ(ids, (std::vector<std::string>{"behind", "1", "2", "3"}));

    // A wanted "UML:" tag matches with and without the prefix.
    list.clear();
    ids.clear();
    CollectXmiElements(doc.RootElement(), "UML:x", list, true);
    for (auto* e : list) ids.push_back(AttrText(e, "id"));
    EXPECT_EQ(ids, (std::vector<std::string>{"behind", "1", "2", "3", "4"}));

    list.clear();
    // Without recursion only direct children of the root count, and among them only '1' is a bare
    // x.
    CollectXmiElements(doc.RootElement(), "x", list, false);
    EXPECT_EQ(list.size(), 1u);
    CollectXmiElements(nullptr, "x", list, true);
    EXPECT_EQ(list.size(), 1u);
}

// ChildText lets each later non-empty text win, so the empty <n/> keeps "B"; ChildXmiValue takes
// the first match, giving "" when it lacks xmi.value.
TEST(XmiRecords, ChildTextLastNonEmptyWinsAndChildXmiValueFirst) {
    auto doc = Parse(
        "<c><!-- skipped --><n>A</n><n>B</n><n/>"
        "<v xmi.value='first'/><v xmi.value='second'/></c>");
    EXPECT_EQ(ChildText(doc.RootElement(), "n"), "B");
    EXPECT_EQ(ChildText(doc.RootElement(), "missing"), "");
    EXPECT_EQ(ChildXmiValue(doc.RootElement(), "v"), "first");
    EXPECT_EQ(ChildXmiValue(doc.RootElement(), "n"), "");
}

TEST(XmiRecords, FindChildNodeMatchesAnyNodeKind) {
    auto doc = Parse("<r>text<a/><b/></r>");
    EXPECT_EQ(FindChildNode(doc.RootElement(), "b")->ToElement()->ValueStr(), "b");
    EXPECT_NE(FindChildNode(doc.RootElement(), "text"), nullptr);
    EXPECT_EQ(FindChildNode(doc.RootElement(), "c"), nullptr);
    EXPECT_EQ(FindChildNode(nullptr, "a"), nullptr);
}

// "-1" and "*" as upper bound mean many, and "*" as lower acts as zero. Without an upper bound the
// lower text is read as "lo..hi" or one bound, yet a lone "0" comes back as is; 2 and * give
// range_2_to_many.
TEST(XmiRecords, CardinalityNames) {
    struct Case {
        const char* lower;
        const char* upper;
        const char* expected;
    };
    const Case cases[] = {
        {"0", "1", "ZeroOrOne"},
        {"1", "1", "One"},
        {"0", "-1", "ZeroOrMore"},
        {"0", "*", "ZeroOrMore"},
        {"*", "*", "ZeroOrMore"},
        {"1", "-1", "OneOrMore"},
        {"1", "*", "OneOrMore"},
        {"0..1", "", "ZeroOrOne"},
        {"1", "", "One"},
        {"1..1", "", "One"},
        {"0..-1", "", "ZeroOrMore"},
        {"0..*", "", "ZeroOrMore"},
        {"1..-1", "", "OneOrMore"},
        {"1..*", "", "OneOrMore"},
        {"0", "", "0"},
        {"2", "5", "range_2_to_5"},
        {"2", "*", "range_2_to_many"},
        {"2", "-1", "range_2_to_many"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardinalityName(c.lower, c.upper), c.expected) << c.lower << " / " << c.upper;
}

// ReplaceAllText resumes after each inserted text, so X to XX doubles each of the three X once:
// aXbXX becomes aXXbXXXX. LastNameComponent gives "" after a trailing dot.
TEST(XmiRecords, SmallHelpers) {
    EXPECT_EQ(AggregationRelType("composite"), "aggregationByValue");
    EXPECT_EQ(AggregationRelType("composition"), "aggregationByValue");
    EXPECT_EQ(AggregationRelType("aggregationByValue"), "aggregationByValue");
    EXPECT_EQ(AggregationRelType("shared"), "aggregation");
    EXPECT_EQ(LastNameComponent("a.b.C"), "C");
    EXPECT_EQ(LastNameComponent("C"), "C");
    EXPECT_EQ(LastNameComponent("a."), "");

    std::string text = "aXbXX";
    ReplaceAllText(text, "X", "XX");
    EXPECT_EQ(text, "aXXbXXXX");

    // The attribute must match both the name and the type object's name, so "r" typed p.U is
    // passed over.
    DsmObject owner, type;
    type.name = "p.T";
    DsmAttr wrongType, match;
    wrongType.name = match.name = "r";
    wrongType.type = "p.U";
    match.type = "p.T";
    owner.attributes = {&wrongType, &match};
    EXPECT_EQ(FindAttributeByNameAndType(&owner, &type, "r"), &match);
    EXPECT_EQ(FindAttributeByNameAndType(&owner, &type, "s"), nullptr);
}

}  // namespace
}  // namespace imp

namespace imp {
namespace {

// Letters, digits, '_', '.' and '-' stay, spaces and quotes become '_', and a leading digit or '-'
// gets a '_' in front. Both non-ASCII spellings, four and two high bytes, give two underscores.
TEST(ImportText, CharacteristicNamesBecomeDsmWords) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain_name", "plain_name"},
        {"db.table", "db.table"},
        {"a-b", "a-b"},
        {"Datum opname", "Datum_opname"},
        {"gr\xc3\xb6\xc3\x9f"
         "e",
         "gr__e"},
        {"gr\xf6\xdf"
         "e",
         "gr__e"},
        {"3de kamer", "_3de_kamer"},
        {"-x", "_-x"},
        {"a\"b", "a_b"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(DsmIdentifier(in), out) << in;
}

// Nothing is escaped; each "}}" is split with a space, repeatedly, and a note naming the key is
// added. A leading '{' gets a space so it cannot join the opening "{{"; with the last argument
// false a trailing pair is split and "{a}" stays as is.
TEST(ImportText, BraceBlocksHoldNoClosingPair) {
    std::string notes;
    EXPECT_EQ(BraceBlockText("a\n\"b\"\\", "k", notes), "a\n\"b\"\\");
    EXPECT_EQ(notes, "");
    EXPECT_EQ(BraceBlockText("x}}}y}", "k", notes), "x} } }y}");
    EXPECT_EQ(notes,
              "-- The value of 'k' holds \"}}\": it is written with \"} }\" in its place.\n");
    notes.clear();
    // Closing braces at the end run into the closing "}}" and read back whole.
    EXPECT_EQ(BraceBlockText("x\n}}}", "k", notes), "x\n}}}");
    EXPECT_EQ(notes, "");
    EXPECT_EQ(BraceBlockText("x}}", "k", notes, false), "x} }");
    notes.clear();
    EXPECT_EQ(BraceBlockText("{a", "k", notes), " {a");
    EXPECT_EQ(BraceBlockText("{a}", "k", notes, false), "{a}");
    // A CR LF pair turns into two spaces and a double quote gains a backslash, while lone carriage
    // returns stay.
    EXPECT_EQ(QuoteDsmString("a\r\nb\"c"), "\"a  b\\\"c\"");
    EXPECT_EQ(QuoteDsmString("\ra\r\r"), "\"\ra\r\r\"");
}

}  // namespace
}  // namespace imp
