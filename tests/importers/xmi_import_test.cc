/*
 * Tests the XMI and XML importers end to end, and the omitted-tag set they share. The omitted-tag
 * tests build the set with BuildOmittedTagSet and clear it before and after, because the set only
 * grows. The XmiDriver fixture makes a fresh temporary folder for each test, writes each case's
 * text there and imports it through the real file system; Import answers the DSM text, with the
 * failure line after it when conversion fails. Standard error, which gets the conversion banner,
 * is captured so it can be checked or kept out of the output. Cases cover table resets, error
 * lines, nesting depth, doctypes, entities, character references, encodings and line and column
 * reports.
 */
#include "importers/xmi_import.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "importers/xml_reader.h"
#include "platform/file_system.h"
#include "tests/importers/support/importer_test_support.h"

namespace fs = std::filesystem;

namespace imp {
namespace {

using Names = std::set<std::string>;

// Starts from an empty set and clears it again afterwards, so each case sees only what one list
// adds and leaves nothing behind for the next.
Names OmittedAfter(const std::string& list) {
    omittedTags().clear();
    BuildOmittedTagSet(list);
    Names result = omittedTags();
    omittedTags().clear();
    return result;
}

TEST(XmiOmittedTags, ListIsCutAtCommasKeepingBlanks) {
    // Empty pieces between commas or after a trailing comma add nothing, and a blank stays part of
    // a name, so "a, b" gives "a" and " b".
    EXPECT_EQ(OmittedAfter("date_created,,seqno,"), (Names{"date_created", "seqno"}));
    EXPECT_EQ(OmittedAfter("a, b"), (Names{"a", " b"}));
    EXPECT_EQ(OmittedAfter(","), Names{});
}

TEST(XmiOmittedTags, EmptyListGivesTheFixedNames) {
    // An empty list gives the 27 fixed names, while "," gives none.
    Names fixed = OmittedAfter("");
    EXPECT_EQ(fixed.size(), 27u);
    for (const char* name : {"ea_ntype", "style", "lowerBound", "virtualInheritance", "seqno"})
        EXPECT_EQ(fixed.count(name), 1u) << name;
}

TEST(XmiOmittedTags, SetOnlyGrowsAcrossImports) {
    omittedTags().clear();
    // The second call adds to the set, so names from earlier calls stay until the set is cleared.
    BuildOmittedTagSet("one");
    BuildOmittedTagSet("two");
    EXPECT_EQ(omittedTags(), (Names{"one", "two"}));
    omittedTags().clear();
}

class XmiDriver : public ::testing::Test {
protected:
    // mkdtemp needs a writable buffer ending in XXXXXX and replaces those characters in place, so
    // the name of the folder it made is read back from pattern.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vexo_xmi_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // Removes the folder together with every file the test wrote.
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = (dir_ / name).string();
        // The temporary stream is flushed and closed at the end of the statement, before the path
        // reaches an importer.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    /// The DSM text, followed by the line a caller gives for a failure.
    static std::string Import(const std::string& path) {
        std::ostringstream out;
        const ImportResult result = ImportXmiFile(path, os::RealFileSystem(), out, "");
        return result.converted ? out.str() : out.str() + FailureLine(path, result);
    }
    fs::path dir_;
};

// Stale records and a stale model name are put in before a failed import, and a stale type name
// before a successful one; both imports must leave the tables empty.
TEST_F(XmiDriver, EveryImportStartsAndEndsWithEmptyTables) {
    DsmObject* stale = NewDsmObject();
    importedObjects().push_back(stale);
    objectById()["x"] = stale;
    importedModelName() = "Stale";
    // rfind from position 0 checks only that the output starts with the load failure text.
    EXPECT_EQ(Import((dir_ / "missing.xmi").string()).rfind("Could not load file ", 0), 0u);
    EXPECT_TRUE(importedObjects().empty());
    EXPECT_EQ(objectById().Size(), 0u);

    typeNameById()["t"] = "T";
    const std::string path = Write("m.xmi",
                                   "<XMI xmi.version='1.1'><XMI.header/><XMI.content>"
                                   "<UML:Model name='Fresh'/></XMI.content></XMI>");
    testing::internal::CaptureStderr();
    std::string out = Import(path);
    // The version attribute 1.1 chooses the banner's version and sets isXmi11; a model with no
    // elements gives only the two title lines and blank lines.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "-- Converting an XMI v1.1 file...\n");
    EXPECT_EQ(out,
              "-- UML Model DSM for Fresh\n"
              "-- DSM representing the contents of XMI input source for Fresh\n\n\n\n");
    EXPECT_EQ(typeNameById().Size(), 0u);
    EXPECT_TRUE(isXmi11());
    EXPECT_EQ(importedModelName(), "");
}

TEST_F(XmiDriver, ErrorsAreSingleCommentLines) {
    struct Case {
        const char* xml;
        std::string line;
    };
    // Both cases are written to e.xmi, so the expected text can name that path before the file
    // exists.
    const std::string e = (dir_ / "e.xmi").string();
    const Case cases[] = {
        {"<XMI xmi.version='1.1'><XMI.content><UML:Model/></XMI.content></XMI>",
         ("-- *** The file " + e +
          " has no XMI.header: an XMI 1.1 document holds one in its XMI element (line 1, "
          "column 1).\n")},
        {"<XMI xmi.version='1.1'><XMI.header/><XMI.content><x><UML:Model/></x></XMI.content></XMI>",
         "-- *** Model / TopLevel package not found please use XMI 1.0/1.1 for UML 1.3 schema, "
         "without an in-line DTD\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Import(Write("e.xmi", c.xml)), c.line) << c.xml;
    // A file with a declaration and no root element gives the syntax error line instead of a load
    // failure.
    const std::string empty = Write("empty.xmi", "<?xml version='1.0'?>\n");
    EXPECT_EQ(Import(empty),
              "-- Error: The file " + empty + " does not contain correct XML syntax\n");
}

// The name element's text Text wins over the name attribute Attr in the title, and a
// Model_Management.Package at the top is taken as the model; the banner shows version 1.0 from the
// root.
TEST_F(XmiDriver, ModelNameTextWinsOverAttributeAndPackagesCount) {
    const std::string path = Write(
        "p.xmi",
        "<XMI xmi.version='1.0'><XMI.header/><XMI.content>"
        "<Model_Management.Package name='Attr'><Foundation.Core.ModelElement.name>Text"
        "</Foundation.Core.ModelElement.name></Model_Management.Package></XMI.content></XMI>");
    testing::internal::CaptureStderr();
    std::string out = Import(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "-- Converting an XMI v1.0 file...\n");
    EXPECT_EQ(out.substr(0, out.find('\n')), "-- UML Model DSM for Text");
}

TEST_F(XmiDriver, DeepNestingIsRefusedBeforeParsing) {
    // Each level hides a > in an attribute, a <b> in a comment and a <c> in CDATA, so only the
    // real <a> tags may count toward the depth.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "<a x='>'><!-- <b> --><![CDATA[<c>]]>";
        text += "<leaf/>";
        for (int i = 0; i < depth; ++i) text += "</a>";
        return text;
    };
    const std::string ok = Write("ok.xmi", nested(10000));
    // 10000 levels pass the depth check, and the document is then refused only because its root
    // <a> is not XMI.
    EXPECT_EQ(Import(ok),
              "-- *** Unexpected header structure - please use XMI 1.0/1.1 for UML 1.3 "
              "schema, without an in-line DTD (found the root element <a>)\n");
    const std::string deep = Write("deep.xmi", nested(200000));
    // 200000 levels are refused as a load failure.
    EXPECT_EQ(Import(deep), "Could not load file " + deep + " - Elements nested too deeply\n");
}

// Blanks between tags are dropped before parsing and features freed once
// read: neither may change what a class, its features or later tags give.
TEST_F(XmiDriver, IndentedAndFlatDocumentsConvertAlike) {
    const std::string body =
        "<XMI xmi.version='1.2'>\n  <XMI.header/>\n  <XMI.content>\n"
        "    <UML:Model xmi.id='m' name='M'>\n      <UML:Namespace.ownedElement>\n"
        "        <UML:Class xmi.id='c1' name='A'>\n"
        "          <UML:ModelElement.taggedValue>\n"
        "            <UML:TaggedValue tag='note' value='x&gt;  &lt;y'/>\n"
        "            <UML:TaggedValue tag='doc' value='one>  <two'/>\n"
        "          </UML:ModelElement.taggedValue>\n"
        "          <UML:Classifier.feature>\n"
        "            <UML:Attribute xmi.id='a1' name='size'>\n"
        "              <UML:ModelElement.taggedValue>\n"
        "                <UML:TaggedValue tag='unit' value='cm'/>\n"
        "              </UML:ModelElement.taggedValue>\n"
        "              <UML:StructuralFeature.type><UML:Class xmi.idref='c2'/>"
        "</UML:StructuralFeature.type>\n"
        "            </UML:Attribute>\n"
        "            <!-- a comment >  < -->\n"
        "            <UML:Operation xmi.id='o1' name='run'/>\n"
        "          </UML:Classifier.feature>\n"
        "        </UML:Class>\n"
        "        <UML:Class xmi.id='c2' name='B'/>\n"
        "        <UML:TaggedValue tag='late' value='  v  ' modelElement='a1'/>\n"
        "      </UML:Namespace.ownedElement>\n    </UML:Model>\n  </XMI.content>\n</XMI>\n";
    std::string flat;  // without the line ends and the indentation after them
    // At each line end the newline and the spaces after it are skipped: i is set one before the
    // next character that is not a space, so the loop's ++i lands on it; after the last line end
    // the search gives npos, i becomes npos - 1, and the increment ends the loop.
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\n')
            flat += body[i];
        else
            i = body.find_first_not_of(' ', i + 1) - 1;
    }
    const std::string indented = Import(Write("indented.xmi", body));
    EXPECT_EQ(indented, Import(Write("flat.xmi", flat)));
    // Blanks inside values, the tag and operation names of features that have been read and freed,
    // and the late tagged value that refers back to attribute a1 must all reach the output.
    for (const char* kept : {"x>  <y", "one>  <two", "unit", "run", "late", "  v  "})
        EXPECT_NE(indented.find(kept), std::string::npos) << kept << "\n" << indented;
}

// Each small model in the folder converts to the text of the .dsm file beside
// it: names that would clash are freed, and no end or attribute is lost.
TEST_F(XmiDriver, SmallModelsConvertToTheTextBesideThem) {
    const fs::path folder = fs::path(VEXO_SOURCE_DIR) / "tests/importers/data/xmi_names";
    for (const char* name : {"same_name", "role_name", "plural_link", "ends_beside10"}) {
        std::ostringstream out;
        testing::internal::CaptureStderr();
        ImportXmiFile((folder / (std::string(name) + ".xmi")).string(), os::RealFileSystem(), out,
                      "");
        // Standard error is captured only to keep the banner out of the test log.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(out.str(), imptest::ReadFile(folder / (std::string(name) + ".dsm"))) << name;
    }
}

// A document type declaration with an internal subset, as some tools write
// XMI 1.0, is skipped, and the entities declared there are expanded: without
// the declaration the same reference is refused, where it stands.
TEST_F(XmiDriver, ADoctypeIsSkippedAndTheEntitiesItDeclaresAreExpanded) {
    const fs::path folder = fs::path(VEXO_SOURCE_DIR) / "tests/importers/data/xmi_doctype10";
    const std::string text = imptest::ReadFile(folder / "input.xmi");
    testing::internal::CaptureStderr();
    const std::string out = Import((folder / "input.xmi").string());
    EXPECT_EQ(out, imptest::ReadFile(folder / "expected.dsm"));
    const size_t from = text.find("<!DOCTYPE");
    // Adding 3 skips "]>" and the line end, so the remainder starts at <XMI.
    const size_t to = text.find("]>\n<XMI") + 3;
    // Guards against a failed search: from is npos when there is no doctype, and npos + 3 wraps
    // around to 2.
    ASSERT_LT(from, to);
    const std::string plain = Write("plain.xmi", text.substr(0, from) + text.substr(to));
    EXPECT_EQ(Import(plain), "Could not load file " + plain +
                                 " - A reference to the undeclared entity '&maker;' (line 24, "
                                 "column 74): the file is not well-formed XML. An '&' in text is "
                                 "written '&amp;'.\n");
    // The banners of both imports above are discarded here.
    testing::internal::GetCapturedStderr();

    // One that does not end leaves the file as the parser reads it today.
    const std::string unended =
        Write("open.xmi",
              "<?xml version=\"1.0\"?>\n<!DOCTYPE XMI SYSTEM \"uml.dtd\" [\n"
              "<!ELEMENT XMI ANY>\n<XMI xmi.version=\"1.0\"><XMI.header/>"
              "<XMI.content/></XMI>\n");
    EXPECT_EQ(Import(unended), "-- *** The file " + unended +
                                   " is not a UML model: its XMI.content (line 4, column 37) is "
                                   "empty, so the file holds no model.\n");

    // XML files alike.
    auto xml = [&](const std::string& name, const std::string& body) {
        const std::string path = Write(name, body);
        std::ostringstream dsm;
        const ImportResult result = ImportXmlFile(path, os::RealFileSystem(), dsm);
        if (!result.converted) dsm << FailureLine(path, result);
        return dsm.str().substr(dsm.str().find("pragma"));
    };
    // The attribute default ']>' inside the subset must not end the subset, and &v; in the value
    // expands to x.
    EXPECT_EQ(xml("d.xml",
                  "<?xml version=\"1.0\"?>\n<!-- first -->\n<!DOCTYPE plant [\n"
                  "<!ENTITY v \"x\">\n<!ATTLIST plant note CDATA ']>'>\n]>\n"
                  "<plant name=\"P\" note=\"&v;\"/>\n"),
              "pragma disable_rule(unique_obj_names);\n\nobject \"P\"\n"
              "end [tagname=\"plant\",name=\"P\",note=\"x\"];\n\n");
    const std::string open = (dir_ / "c.xml").string();
    EXPECT_EQ(xml("c.xml", "<!DOCTYPE plant [ <!-- never ends\n<plant/>\n"),
              "pragma disable_rule(unique_obj_names);\n\n-- Error: The file " + open +
                  " does not contain correct XML syntax\n");
}

// A character reference to a character XML does not allow is refused where it stands,
// in the text and in a value, and at the declaration of an entity whose value holds it
// or makes it; the others, and those of an entity's value, give their characters.
TEST_F(XmiDriver, CharacterReferencesAreCheckedAndExpandedInEntityValues) {
    const std::string head =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE a [\n<!ENTITY bad \"x&#1;\">\n"
        "<!ENTITY lt2 \"&#38;#60;\">\n<!ENTITY e \"&#233;&#x41;\">\n"
        "<!ENTITY nul \"A&#38;#0;\"><!ENTITY bs '&#38;#x8;'>\n]>\n";
    const std::pair<const char*, const char*> refused[] = {
        {"<a>&#0;</a>", "'&#0;') (line 8, column 4)"},
        {"<a v='&#8;'/>", "'&#8;') (line 8, column 7)"},
        {"<a>&#xD800;</a>", "'&#xD800;') (line 8, column 4)"},
        {"<a>&#x110000;</a>", "'&#x110000;') (line 8, column 4)"},
        {"<a>&#99999999999;</a>", "'&#99999999999;') (line 8, column 4)"},
        {"<a>&#xFFFF;</a>", "'&#xFFFF;') (line 8, column 4)"},
        {"<a>&bad;</a>", "'&#1;') in the value of the entity 'bad' (line 3, column 16)"},
        {"<a v='A&nul;B'/>", "'&#0;') in the value of the entity 'nul' (line 6, column 16)"},
        {"<a>&lt2;&bs;</a>", "'&#x8;') in the value of the entity 'bs' (line 6, column 39)"},
    };
    for (const auto& [body, place] : refused) {
        const std::string path = Write("c.xml", head + body + "\n");
        std::ostringstream dsm;
        const ImportResult result = ImportXmlFile(path, os::RealFileSystem(), dsm);
        EXPECT_EQ(dsm.str(), "") << body;
        EXPECT_EQ(result.reason, std::string("A character reference to a character XML does not "
                                             "allow (") +
                                     place + ": the file is not well-formed XML.")
            << body;
    }
    const std::pair<const char*, const char*> taken[] = {
        {"<a>&#9;&#xA;&#x20;&#xD7FF;&#xE000;&#x10FFFF;</a>",
         "literal value {{\t\n \xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF}} ;"},
        {"<a>&lt2;&e;</a>",
         "literal value {{<\xC3\xA9"
         "A}} ;"},
        {"<a v='&lt2;'/>", "end [tagname=\"a\",v=\"<\"];"},
    };
    for (const auto& [body, line] : taken) {
        std::ostringstream dsm;
        const ImportResult result =
            ImportXmlFile(Write("c.xml", head + body + "\n"), os::RealFileSystem(), dsm);
        EXPECT_TRUE(result.converted) << body << ": " << result.reason;
        EXPECT_NE(dsm.str().find(line), std::string::npos) << body << "\n" << dsm.str();
    }
}

// A character reference without its digits or its ';' is refused with its place, never
// read as a NUL that cuts the value.
TEST_F(XmiDriver, ACharacterReferenceNotWrittenWholeIsRefused) {
    const std::string head =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE a [\n<!ENTITY e \"y&#x;\">\n"
        "<!ENTITY made \"&#38;#;\">\n]>\n";
    const struct {
        const char* body;
        const char* reference;
        const char* place;
    } cases[] = {
        {"<a name=\"A&#x;B\"/>", "'&#x;'", "line 6, column 11"},
        {"<a>&#;</a>", "'&#;'", "line 6, column 4"},
        {"<a v='&#12 3;'/>", "'&#12'", "line 6, column 7"},
        {"<a>&#x4G;</a>", "'&#x4G;'", "line 6, column 4"},
        {"<a>&e;</a>", "'&#x;' in the value of the entity 'e'", "line 3, column 14"},
        {"<a>&made;</a>", "'&#;' in the value of the entity 'made'", "line 4, column 16"},
    };
    // A reference with no digits, with a space after its digits, as in '&#12', or with a character
    // that is not hex, is reported as far as it was read, with the column of its '&'.
    for (const auto& c : cases) {
        std::ostringstream dsm;
        const ImportResult result =
            ImportXmlFile(Write("w.xml", head + c.body + "\n"), os::RealFileSystem(), dsm);
        EXPECT_FALSE(result.converted) << c.body;
        EXPECT_EQ(result.reason, std::string("The character reference ") + c.reference +
                                     " is not written as '&#N;' or '&#xH;' (" + c.place +
                                     "): the file is not well-formed XML.")
            << c.body;
    }
}

// A one-byte file gets the characters its references name in its own encoding, in the
// text, in values and through entities, so the model is in one encoding; a character the
// encoding cannot hold is refused where it is written.
TEST_F(XmiDriver, ReferencesAreWrittenInTheFilesOwnEncoding) {
    // e gives one character directly and one through a reference that &#38; makes, and wide names
    // a character that none of the one-byte encodings tested holds.
    const std::string subset =
        "<!DOCTYPE a [\n<!ENTITY e \"&#xE9;&#38;#x20AC;\">\n<!ENTITY wide \"&#x4E2D;\">\n]>\n";
    const struct {
        const char* encoding;
        const char* body;
        const char* name;  // the bytes of the object's name; "" for a refusal
        const char* refusal;
    } cases[] = {
        {"ISO-8859-1", "<a name='\xE9&#xE9;&#255;&#65;'/>",
         "\xE9\xE9\xFF"
         "A",
         ""},
        {"iso-8859-1", "<a name='&#x20AC;'/>", "",
         "'&#x20AC;' names a character that the file's encoding, iso-8859-1, cannot hold "
         "(line 7, column 10)"},
        {"windows-1252", "<a name='\x80&#x20AC;&#8364;&#x153;&#xA0;'/>", "\x80\x80\x80\x9C\xA0",
         ""},
        {"windows-1252", "<a name='&e;'/>", "\xE9\x80", ""},
        {"windows-1252", "<a name='x&#x81;'/>", "",
         "'&#x81;' names a character that the file's encoding, windows-1252, cannot hold "
         "(line 7, column 11)"},
        {"windows-1252", "<a>&wide;</a>", "",
         "'&#x4E2D;' in the value of the entity 'wide' names a character that the file's "
         "encoding, windows-1252, cannot hold (line 4, column 16)"},
        {"US-ASCII", "<a name='&#xE9;'/>", "",
         "'&#xE9;' names a character that the file's encoding, US-ASCII, cannot hold (line 7, "
         "column 10)"},
        {"UTF-8", "<a name='&e;&#x20AC;'/>", "\xC3\xA9\xE2\x82\xAC\xE2\x82\xAC", ""},
    };
    for (const auto& c : cases) {
        const std::string text = "<?xml version=\"1.0\" encoding=\"" + std::string(c.encoding) +
                                 "\"?>\n" + subset + "\n" + c.body + "\n";
        std::ostringstream dsm;
        const ImportResult result =
            ImportXmlFile(Write("enc.xml", text), os::RealFileSystem(), dsm);
        // An empty expected name marks a row that must be refused.
        if (*c.name) {
            EXPECT_TRUE(result.converted) << c.body << ": " << result.reason;
            EXPECT_NE(dsm.str().find("object \"" + std::string(c.name) + "\"\n"), std::string::npos)
                << c.body << "\n"
                << dsm.str();
        } else {
            // The refusal names the reference, or the entity that holds it, and asks for UTF-8.
            EXPECT_EQ(result.reason, "The character reference " + std::string(c.refusal) +
                                         ": the model is written in the file's encoding. Save "
                                         "the file as UTF-8 to use the character.")
                << c.body;
        }
    }
}

// The declarations a parameter entity of the internal subset holds are read where the
// subset refers to it; after one that is not read, the declarations that follow are not,
// unless the document is standalone.
TEST_F(XmiDriver, ParameterEntitiesOfTheInternalSubsetDeclareEntities) {
    const struct {
        const char* prolog;
        const char* result;  // the object's name, or the reason
    } cases[] = {
        {"<!DOCTYPE a [\n<!ENTITY % d \"<!ENTITY e 'in &#37;d'>\">\n%d;\n]>", "object \"in %d\""},
        {"<!DOCTYPE a [\n<!ENTITY % d1 \"<!ENTITY % d2 '<!ENTITY e &#34;deep&#34;>'>\">\n"
         "%d1; %d2;\n<!ENTITY e \"second\">\n]>",
         "object \"deep\""},
        {"<!DOCTYPE a [\n<!ENTITY % ext SYSTEM \"x.ent\">\n%ext;\n<!ENTITY e \"after\">\n]>",
         "refers to the entity \"e\", which the file does not declare"},
        {"<?xml version='1.0' standalone='yes'?>\n<!DOCTYPE a [\n<!ENTITY % ext SYSTEM "
         "\"x.ent\">\n%ext;\n<!ENTITY e \"after\">\n]>",
         "object \"after\""},
        {"<!DOCTYPE a [\n<!-- %no; --><!ENTITY e \"x\">\n]>", "object \"x\""},
        {"<?xml version='1.0' standalone='yes'?>\n<!DOCTYPE a [\n%no;\n]>",
         "A reference to the undeclared parameter entity '%no;' (line 3, column 1): the file "
         "is not well-formed XML."},
        {"<!DOCTYPE a [\n<!ENTITY % p \"%p;\">\n%p;\n]>",
         "The parameter entity 'p' refers to itself (line 2, column 15): the file is not "
         "well-formed XML."},
    };
    // Each case writes its prolog above one element named by &e;, so the entity declarations the
    // prolog reaches decide the name.
    for (const auto& c : cases) {
        const std::string path = Write("pe.xml", std::string(c.prolog) + "\n<a name=\"&e;\"/>\n");
        std::ostringstream dsm;
        const ImportResult result = ImportXmlFile(path, os::RealFileSystem(), dsm);
        // Either outcome is searched as plain text, so a row can expect a name or a reason.
        const std::string seen = result.converted ? dsm.str() : result.reason;
        EXPECT_NE(seen.find(c.result), std::string::npos) << c.prolog << "\n" << seen;
    }
}

// An entity that the file does not declare is well-formed where an external DTD that is
// not read may declare it (not standalone): kept as text, with one note per name.
TEST_F(XmiDriver, AnUndeclaredEntityIsKeptWhereTheExternalDtdMayDeclareIt) {
    // A reference is kept only when the doctype names an external DTD and the document is not
    // standalone; an internal subset alone, where the entity name SYSTEMS only looks like the
    // keyword, or no doctype at all is refused.
    const struct {
        const char* prolog;
        bool kept;
    } cases[] = {
        {"<!DOCTYPE a SYSTEM \"a.dtd\">", true},
        {"<?xml version='1.0' standalone='no'?>\n<!DOCTYPE a PUBLIC \"-//x//y\" \"a.dtd\" []>",
         true},
        {"<?xml version=\"1.0\" standalone=\"yes\"?>\n<!DOCTYPE a SYSTEM \"a.dtd\">", false},
        {"<!DOCTYPE a [<!ENTITY SYSTEMS \"x\">]>", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const std::string path = Write("u.xml", std::string(c.prolog) + "\n<a>&u; &u;</a>\n");
        std::ostringstream dsm;
        const ImportResult result = ImportXmlFile(path, os::RealFileSystem(), dsm);
        EXPECT_EQ(result.converted, c.kept) << c.prolog;
        if (!c.kept) continue;
        const std::string out = dsm.str();
        EXPECT_EQ(
            out.substr(0, out.find("-- DSM from")),
            "-- Line " +
                std::string(std::string_view(c.prolog).find('\n') == std::string_view::npos ? "2"
                                                                                            : "3") +
                " refers to the entity \"u\", which the file does not declare; the "
                "external DTD that may declare it is not read: the reference is kept as "
                "text.\n");
        EXPECT_NE(out.find("literal value {{&u; &u;}} ;"), std::string::npos) << out;
    }
}

// A parent given by a reference into another file is the model's own class
// of the referenced name when it has one; an association end given by a
// reference without a path leaves the other end's type empty, with a word.
TEST_F(XmiDriver, ReferencesIntoOtherFilesFindTheModelsClassesByName) {
    // The parent's href points into another file; its referentPath ends in Document, the model's
    // own class, while the payer end's href has no path at all.
    const std::string path =
        Write("ref.xmi",
              "<XMI xmi.version='1.2'><XMI.header/><XMI.content><UML:Model xmi.id='m' name='M'>"
              "<UML:Namespace.ownedElement><UML:Class xmi.id='c1' name='Document'/>"
              "<UML:Class xmi.id='c2' name='Invoice'/><UML:Generalization xmi.id='g1'>"
              "<UML:Generalization.child><UML:Class xmi.idref='c2'/></UML:Generalization.child>"
              "<UML:Generalization.parent><UML:Class href='p.xml|x1'><XMI.extension>"
              "<referentPath xmi.value='framework::Document'/></XMI.extension></UML:Class>"
              "</UML:Generalization.parent></UML:Generalization>"
              "<UML:Association xmi.id='as1' name='paidBy'><UML:Association.connection>"
              "<UML:AssociationEnd xmi.id='e1' name='invoice'><UML:AssociationEnd.participant>"
              "<UML:Class xmi.idref='c2'/></UML:AssociationEnd.participant></UML:AssociationEnd>"
              "<UML:AssociationEnd xmi.id='e2' name='payer'><UML:AssociationEnd.participant>"
              "<UML:Class href='p.xml|x2'/></UML:AssociationEnd.participant></UML:AssociationEnd>"
              "</UML:Association.connection></UML:Association>"
              "</UML:Namespace.ownedElement></UML:Model></XMI.content></XMI>");
    testing::internal::CaptureStderr();
    const std::string out = Import(path);
    testing::internal::GetCapturedStderr();
    // Invoice takes Document as its parent with idref c1, and the payer end has an empty type,
    // with a comment line naming the reference.
    EXPECT_EQ(out.substr(out.find("object")),
              "object \"Document\"\nend [is_entity,simplename=\"Document\",uid=\"c1\"] ;\n\n"
              "object \"Invoice\" parent \"Document\" [idref=\"c1\"]\n"
              "-- The other end of the association \"paidBy\" has no name, only the reference "
              "\"p.xml|x2\": the type is left empty.\n"
              "    \"payer\" : \"\" "
              "[attr_uid=\"as1\",dest_cardinality=\"One\",dest_role=\"payer\",is_src,\n"
              "                    rel_id=\"invoice_Invoice.payer\",rel_type=\"association\","
              "src_cardinality=\"One\",src_role=\"invoice\"] ;\n"
              "end [is_entity,simplename=\"Invoice\",uid=\"c2\"] ;\n\n\n\n");
}

// A tag that repeats an attribute keeps its first value, with a word naming
// the line in the file (line ends of either kind, quotes inside values and
// markup before the root do not shift it); the rest reads as without the repeat.
TEST_F(XmiDriver, ATagThatRepeatsAnAttributeKeepsItsFirstValue) {
    const std::string body =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plant [\n<!ENTITY v \"x\">\n]>\n"
        "<plant name=\"P\">\n  <!-- <pump kind='x' kind='y'> -->\n"
        "  <pump id=\"1\" kind=\"a\"\n        kind=\"b\" note=\"kind='c' id='d'\" id='2'/>\n"
        "</plant>\n";
    // Run with LF and with CRLF line ends, so that a CR never counts as a line of its own.
    for (const char* lineEnd : {"\n", "\r\n"}) {
        std::string text = body;
        ReplaceAllText(text, "\n", lineEnd);
        std::ostringstream dsm;
        const ImportResult result = ImportXmlFile(Write("r.xml", text), os::RealFileSystem(), dsm);
        EXPECT_TRUE(result.converted);
        const std::string out = dsm.str();
        EXPECT_EQ(out.substr(0, out.find("-- DSM from")),
                  "-- Line 8 repeats the attribute \"kind\" in one tag: its first value is kept.\n"
                  "-- Line 8 repeats the attribute \"id\" in one tag: its first value is kept.\n");
        EXPECT_NE(out.find("end [tagname=\"pump\",id=\"1\",kind=\"a\",note=\"kind='c' id='d'\"];"),
                  std::string::npos)
            << out;
    }
}

// Any other refusal names the line and the column in the file (a tab is one
// column), also when the file holds a repeated attribute too.
TEST_F(XmiDriver, ARefusedFileNamesTheLineAndColumn) {
    // The tab counts as one column, so in "\t<b></c>" the wrong end tag starts at column 5; the
    // last row shows that a repeated attribute does not change where the refusal is reported.
    const std::pair<const char*, const char*> cases[] = {
        {"<a><b></a>", "Error reading end tag. (line 1, column 7)"},
        {"<plant", "Failed to read Element name (line 1, column 2)"},
        {"<?xml version=\"1.0\"?>\r\n<!DOCTYPE a [\r\n<!ENTITY x \"y\">\r\n]>\r\n<a>\r\n"
         "\t<b></c>\r\n</a>\r\n",
         "Error reading end tag. (line 6, column 5)"},
        {"<a x=\"1\" x=\"2\">\n  <b>\n</a>\n", "Error reading end tag. (line 3, column 1)"},
    };
    for (const auto& [text, reason] : cases) {
        const std::string path = Write("bad.xmi", text);
        EXPECT_EQ(Import(path), "Could not load file " + path + " - " + reason + "\n") << text;
    }
}

TEST_F(XmiDriver, AnXmiRootElementIsToldWithoutParsing) {
    // A byte order mark, the declaration, a comment holding <x> and a doctype are all skipped
    // before the root; a prefixed xmi:XMI, an XMI below another root, and an empty file are not
    // XMI.
    const std::pair<const char*, bool> cases[] = {
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- <x> -->\n<!DOCTYPE XMI SYSTEM \"uml.dtd\" [\n"
         "<!ELEMENT XMI ANY>\n]>\n<XMI xmi.version=\"1.2\"><XMI.header/>",
         true},
        {"<XMI/>", true},
        {"<XMI>", true},
        {"<XMI.header/>", false},
        {"<XMIx/>", false},
        {"<xmi:XMI xmi:version=\"2.1\"/>", false},
        {"<plant><XMI/></plant>", false},
        {"", false},
    };
    for (const auto& [text, xmi] : cases)
        EXPECT_EQ(HasXmiRootElement(Write("m.xml", text), os::RealFileSystem()), xmi) << text;
    // A file that is missing is answered false rather than reported.
    EXPECT_FALSE(HasXmiRootElement((dir_ / "missing.xml").string(), os::RealFileSystem()));

    // The XML reader tells it of the documents it reads.
    for (const auto& [text, xmi] : {std::pair{"<XMI xmi.version='1.2'><XMI.header/></XMI>", true},
                                    std::pair{"<plant name='XMI'/>", false}}) {
        std::ostringstream dsm;
        EXPECT_EQ(ImportXmlFile(Write("x.xml", text), os::RealFileSystem(), dsm).xmiDocument, xmi);
    }
}

// The Xmi-named accessors reach the same flags as keepFalseValues and sourceOnlyRelations; both
// are set back to false so later tests start from false.
TEST_F(XmiDriver, SwitchAliasesShareTheFlags) {
    XmiKeepFalse() = true;
    XmiSourceOnlyRelations() = true;
    EXPECT_TRUE(keepFalseValues());
    EXPECT_TRUE(sourceOnlyRelations());
    XmiKeepFalse() = false;
    XmiSourceOnlyRelations() = false;
    EXPECT_FALSE(keepFalseValues());
}

}  // namespace
}  // namespace imp
