/*
 * Tests the XDSM writer. It checks which characters XmlEscape replaces, the exact text written for
 * an empty model and for a one-object model, and a byte-for-byte match against a checked expected
 * file. It round-trips models through Parse, which reads an .xdsm file as well as DSM text, and
 * checks that carriage returns survive. It also checks that deleted elements are left out and how
 * WriteXdsmFile behaves on failure. Parse, WriteText, Path and sink_ come from WriterFixture; this
 * fixture also clears the UseNamespaces variable after each test.
 */
#include "model/xdsm_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/messages.h"
#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "model/dsm_writer.h"
#include "platform/file_system.h"
#include "tests/model/support/model_test_support.h"

namespace fs = std::filesystem;

namespace {

using modeltest::ReadBytes;

// Built from the source-directory macro so the data files are found whatever the working directory
// is.
const std::string kData = std::string(VEXO_SOURCE_DIR) + "/tests/model/data/writers/";

class XdsmWriterTest : public modeltest::WriterFixture {
protected:
    // The variable manager is global, so a value set by one test would otherwise carry over into
    // later tests; the base teardown runs last.
    void TearDown() override {
        modeltest::ClearVars({"UseNamespaces"});
        WriterFixture::TearDown();
    }
};

TEST(XmlEscapeTest, EscapesTheFourCharactersOnly) {
    // Only &, >, < and the double quote are replaced; the apostrophe and the newline pass through
    // unchanged.
    EXPECT_STREQ(XmlEscape("a&b>c<d\"e'f\ng").Text(), "a&amp;b&gt;c&lt;d&quot;e'f\ng");
    // Text that already looks like an entity is escaped again: "&lt;" becomes "&amp;lt;".
    EXPECT_STREQ(XmlEscape("&lt;").Text(), "&amp;lt;");
    EXPECT_STREQ(XmlEscape("").Text(), "");
}

TEST_F(XdsmWriterTest, EmptyModelAndEmptyObject) {
    DsmObjectModel empty;
    // Every line ends in CR LF, and an empty model writes only the root element.
    EXPECT_EQ(XdsmModelText(&empty), "<xdsm>\r\n</xdsm>\r\n");

    DsmObjectModel* m = Parse(WriteText("m.dsm", "object A end;\n"));
    // An object with no members still gets the four empty list elements, in this order.
    EXPECT_EQ(XdsmModelText(m),
              "<xdsm>\r\n"
              "    <object name=\"A\">\r\n"
              "        <parents/>\r\n"
              "        <attributes/>\r\n"
              "        <functions/>\r\n"
              "        <characteristics/>\r\n"
              "    </object>\r\n"
              "</xdsm>\r\n");
}

// Stereotypes, optional attributes, escaping, left-out characteristics and the levels of
// namespaced objects, against a checked file.
TEST_F(XdsmWriterTest, FixtureLayout) {
    DsmObjectModel* m = Parse(kData + "xdsm_sample.dsm");
    ASSERT_NE(m, nullptr);
    m->ResolveReferences();
    DsmXdsmWriter writer;
    writer.model = m;
    ASSERT_TRUE(writer.Write(Path("m.xdsm").c_str(), os::RealFileSystem()));
    // The comparison is byte for byte, so indentation, line endings and element order must all
    // match the checked file.
    EXPECT_EQ(ReadBytes(Path("m.xdsm")), ReadBytes(kData + "xdsm_sample.expected.xdsm"));
}

// What the .xdsm form carries comes back through the XDSM importer and the parser: the
// DSM text of the model read back equals that of the original, line breaks and tabs
// in values included.
TEST_F(XdsmWriterTest, ReadsBackThroughImporter) {
    // Set through the global variable manager, and cleared again in TearDown.
    theVarMgr().SetVar("UseNamespaces", "true");
    DsmObjectModel* m = Parse(WriteText("orig.dsm",
                                        "object Base\n"
                                        "    id : int [key];\n"
                                        "    items : list Part [ordered, note=\"many\"];\n"
                                        "    get (a : int, b : ref Part [in]) : Part [const];\n"
                                        "    run ();\n"
                                        "end [abstract, color=\"red\", doc={{two\n\tlines}}];\n"
                                        "object Part parent Base end;\n"
                                        "namespace ns object Inner parent Part, Base end; end;\n"));
    ASSERT_NE(m, nullptr);
    // The reference is the DSM text of the parsed model, so the round trip is judged on what
    // DsmModelText prints.
    const std::string original = DsmModelText(m);
    ASSERT_TRUE(WriteXdsmFile(m, Path("m.xdsm").c_str(), os::RealFileSystem()));

    // The written .xdsm file is read back through the same Parse entry point used for DSM text.
    DsmObjectModel* back = Parse(Path("m.xdsm"));
    ASSERT_NE(back, nullptr);
    // The namespace must come back as a namespace, not just as a prefix on the object's name.
    EXPECT_NE(back->FindNamespace("ns"), nullptr);
    EXPECT_EQ(DsmModelText(back), original);
}

// A value whose last byte is a CR, and a kind or a name that holds one, come
// back byte for byte through either writer.
TEST_F(XdsmWriterTest, CarriageReturnsReadBack) {
    DsmObjectModel* m = Parse(WriteText("cr.dsm",
                                        "object A\n"
                                        "    x : int = \"a\r\" [c=\"\r\"];\n"
                                        "    y : \"B\r\rC\";\n"
                                        "end [d=\"\r\", e=\"x\ry\r\", f=\"\r\r\"];\n"
                                        "object \"N\r\" end;\n"));
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(WriteXdsmFile(m, Path("cr.xdsm").c_str(), os::RealFileSystem()));
    ASSERT_TRUE(WriteDsmFile(m, Path("again.dsm").c_str(), os::RealFileSystem()));
    // Both files are read back and checked the same way; only the initial value is skipped for the
    // DSM file.
    for (const char* file : {"cr.xdsm", "again.dsm"}) {
        DsmObjectModel* back = Parse(Path(file));
        ASSERT_NE(back, nullptr) << file;
        const DsmClass* a = back->FindClass("A");
        ASSERT_NE(a, nullptr) << file;
        EXPECT_STREQ(a->NamedString(IStr("d")), "\r") << file;
        EXPECT_STREQ(a->NamedString(IStr("e")), "x\ry\r") << file;
        EXPECT_STREQ(a->NamedString(IStr("f")), "\r\r") << file;
        const DsmClassAttr* x = back->FindAttribute("A.x");
        ASSERT_NE(x, nullptr) << file;
        // The DSM text carries no initial values.
        if (std::string(file) == "cr.xdsm") {
            EXPECT_STREQ(x->initValue.Text(), "a\r");
        }
        EXPECT_STREQ(x->NamedString(IStr("c")), "\r") << file;
        const DsmClassAttr* y = back->FindAttribute("A.y");
        ASSERT_NE(y, nullptr) << file;
        // A quoted kind holding two CRs comes back with both, and a quoted object name with a
        // trailing CR is found by that exact name.
        EXPECT_STREQ(y->kind.Text(), "B\r\rC") << file;
        EXPECT_NE(back->FindClass("N\r"), nullptr) << file;
    }
}

TEST_F(XdsmWriterTest, DeletedElementsAndFiles) {
    DsmObjectModel* m =
        Parse(WriteText("m.dsm", "object A\n x : int;\n f ();\nend;\nobject B end;\n"));
    // Setting the deleted flag is enough for the writer to leave out the attribute and the whole
    // of class B.
    m->FindAttribute("A.x")->deleted = 1;
    m->FindClass("B")->deleted = 1;
    const std::string text = XdsmModelText(m);
    EXPECT_EQ(text.find("name=\"x\""), std::string::npos);
    EXPECT_EQ(text.find("name=\"B\""), std::string::npos);
    // The function that is not deleted is still written, with an empty return type.
    EXPECT_NE(text.find("<function name=\"f\" rtype=\"\">"), std::string::npos);

    // A 5000-byte file is already in place so the test can show that a failed write leaves it
    // alone.
    const std::string path = WriteText("old.xdsm", std::string(5000, 'x'));
    // A null model fails without touching the file; it still holds its 5000 bytes.
    EXPECT_FALSE(WriteXdsmFile(nullptr, path.c_str(), os::RealFileSystem()));
    EXPECT_EQ(ReadBytes(path).size(), 5000u);
    ASSERT_TRUE(WriteXdsmFile(m, path.c_str(), os::RealFileSystem()));
    // A successful write replaces the whole file, so the result equals the in-memory text with
    // nothing of the longer old content left.
    EXPECT_EQ(ReadBytes(path), text);
    sink_.messages.clear();
    // A path in a missing directory makes the write return false, and no message reaches the sink.
    EXPECT_FALSE(WriteXdsmFile(m, Path("no/such/dir/m.xdsm").c_str(), os::RealFileSystem()));
    EXPECT_TRUE(sink_.messages.empty());
}

}  // namespace
