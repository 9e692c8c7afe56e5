#include "model/dsm_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/messages.h"
#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "model/publish_filter.h"
#include "platform/file_system.h"
#include "tests/model/support/model_test_support.h"

namespace fs = std::filesystem;

namespace {

using modeltest::ReadBytes;

std::string Chars(const DsmModelObj* e) {
    std::string d = "[";
    ANamedSymIterator it = e->NamedStrings();
    for (ANamedSym* c = it.First(); c; c = it.Next())
        if (std::string(c->GetName().Text()) != "obj")  // never written
            d += std::string(c->GetName().Text()) + "=<" + c->GetValue().Text() + ">";
    return d + "]";
}

// What the DSM text keeps of a model, one line per element.
void DumpObject(DsmClass* o, std::string& d, const std::string& in) {
    d += in + "object " + o->name.Text() + " qn=" + o->QualifiedName().Text() + " " + Chars(o) +
         "\n";
    TIterator<DsmClassParent> links = o->Parents();
    for (DsmClassParent* l = links.First(); l; l = links.Next())
        d += in + " parent " + l->name.Text() + "\n";
    TIterator<DsmClassAttr> attrs = o->Attributes();
    for (DsmClassAttr* a = attrs.First(); a; a = attrs.Next())
        d += in + " attr " + a->name.Text() + " type=" + a->type.Text() +
             " kind=" + a->kind.Text() + " " + Chars(a) + "\n";
    TIterator<DsmFunction> fns = o->Functions();
    for (DsmFunction* f = fns.First(); f; f = fns.Next()) {
        d += in + " fn " + f->name.Text() +
             " rtype=" + (f->returnType ? f->returnType->kind.Text() : "-") + " body=<" +
             f->body.Text() + "> " + Chars(f) + "\n";
        TIterator<DsmFunctionParam> ps = f->Params();
        for (DsmFunctionParam* p = ps.First(); p; p = ps.Next())
            d += in + "  param " + p->name.Text() + " type=" + p->type.Text() +
                 " kind=" + p->kind.Text() + " " + Chars(p) + "\n";
    }
    TIterator<DsmClass> nested = o->Objects();
    for (DsmClass* n = nested.First(); n; n = nested.Next()) DumpObject(n, d, in + "  ");
    TIterator<DsmLiteralText> lits = o->Literals();
    for (DsmLiteralText* l = lits.First(); l; l = lits.Next())
        d += in + " literal " + l->name.Text() + " <" + l->text.Text() + ">\n";
}

void DumpNamespace(DsmNamespace* ns, std::string& d) {
    d += std::string("namespace ") + ns->QualifiedName().Text() + "\n";
    TIterator<DsmClass> objs = ns->Objects();
    for (DsmClass* o = objs.First(); o; o = objs.Next()) DumpObject(o, d, "  ");
    TIterator<DsmNamespace> nested = ns->Namespaces();
    for (DsmNamespace* n = nested.First(); n; n = nested.Next()) DumpNamespace(n, d);
}

std::string Dump(DsmObjectModel* m) {
    std::string d;
    TIterator<DsmClass> objs = m->Objects();
    for (DsmClass* o = objs.First(); o; o = objs.Next()) DumpObject(o, d, "");
    TIterator<DsmNamespace> nss = m->Namespaces();
    for (DsmNamespace* n = nss.First(); n; n = nss.Next()) DumpNamespace(n, d);
    TIterator<DsmPragma> ps = m->Pragmas();
    for (DsmPragma* p = ps.First(); p; p = ps.Next())
        d += std::string("pragma ") + p->name.Text() + " " + Chars(p) + "\n";
    TIterator<DsmLiteralText> lits = m->Literals();
    for (DsmLiteralText* l = lits.First(); l; l = lits.Next())
        d += std::string("literal ") + l->name.Text() + " <" + l->text.Text() + ">\n";
    return d;
}

class DsmWriterTest : public modeltest::WriterFixture {
protected:
    void TearDown() override {
        modeltest::ClearVars({"UseNamespaces", "NoAdaKeywords", "NoCxxKeywords", "NoJavaKeywords"});
        WriterFixture::TearDown();
    }
    DsmObjectModel* ParseText(const std::string& text) { return Parse(WriteText("in.dsm", text)); }
    /// The model as its written text reads back; null when either step fails.
    DsmObjectModel* ReadBack(DsmObjectModel* m) {
        return WriteDsmFile(m, Path("out.dsm").c_str(), os::RealFileSystem())
                   ? Parse(Path("out.dsm"))
                   : nullptr;
    }
};

TEST_F(DsmWriterTest, ObjectWithOneAttribute) {
    DsmObjectModel* m = ParseText("object A\n x : Foo;\nend;\n");
    EXPECT_EQ(DsmModelText(m),
              "object \"A\"\r\n"
              "    \"x\" : \"Foo\" [] ;\r\n"
              "end [] ;\r\n"
              "\r\n");
}

// The fixture parsed and written once gives the expected text; that text parsed and
// written again gives the same bytes and the same model.
TEST_F(DsmWriterTest, FixtureRoundTrips) {
    theVarMgr().SetVar("UseNamespaces", "true");
    const std::string data = std::string(VEXO_SOURCE_DIR) + "/tests/model/data/writers/";
    DsmObjectModel* first = Parse(data + "sample.dsm");
    ASSERT_NE(first, nullptr);
    const std::string firstDump = Dump(first);
    DsmModelWriter writer;
    writer.model = first;
    ASSERT_TRUE(writer.Write(Path("a.dsm").c_str(), os::RealFileSystem()));
    const std::string a = ReadBytes(Path("a.dsm"));
    EXPECT_EQ(a, ReadBytes(data + "sample.expected.dsm"));

    DsmObjectModel* second = Parse(Path("a.dsm"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Dump(second), firstDump);
    ASSERT_TRUE(WriteDsmFile(second, Path("b.dsm").c_str(), os::RealFileSystem()));
    EXPECT_EQ(ReadBytes(Path("b.dsm")), a);

    // Texts that need escaping come back byte for byte.
    DsmClass* base = second->FindClass("Base");
    ASSERT_NE(base, nullptr);
    DsmClassAttr* name = second->FindAttribute("Base.name");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->NamedString(IStr("doc")), "the \"name\" \\ raw");
    EXPECT_STREQ(second->FindAttribute("Derived.owner")->type.Text(), "a b");
    EXPECT_STREQ(second->FindAttribute("Derived.word")->type.Text(), "end");
    EXPECT_STREQ(second->FindClass("Other")->NamedString(IStr("tag")), "a\\b");
    EXPECT_STREQ(
        second->FindClass("Derived.Inner")->Links().literals.IsEmpty()
            ? ""
            : TIterator<DsmLiteralText>(second->FindClass("Derived.Inner")->Links().literals)
                  .First()
                  ->text.Text(),
        "text with {braces} and }} inside");
    EXPECT_NE(second->FindClass("ns.deeper.Deep"), nullptr);
}

// A model file of more than a megabyte is read from huge pages and mostly in runs of lines
// scanned together; it reads as the same model on the slow path (every line alone), and its
// written text reads back to the same model and writes the same bytes again.
TEST_F(DsmWriterTest, LargeModelRoundTripsAndReadsTheSameOnTheSlowPath) {
    std::string text = "-- large\r\n";
    for (int i = 0; text.size() < (size_t{3} << 19); ++i) {
        const std::string n = std::to_string(i);
        text += "object O" + n + (i > 0 ? " parent O" + std::to_string(i - 1) : "") + "\r\n";
        text += "    a" + n + " : int [doc=\"a \\\"q\\\" " + n + "\"];  \r\n";
        text += "    s : ref String; -- margin\n";
        text +=
            "    get" + n + " (p : int, q : list O" + n + " [in]) : int {{\n  return p; }\n}};\n";
        text += "end [note={{two\nlines " + n + "}}];\n\n";
    }
    const std::string path = WriteText("large.dsm", text);
    DsmObjectModel* first = Parse(path);
    ASSERT_NE(first, nullptr);
    const std::string dump = Dump(first);
    EXPECT_NE(dump.find("object O5000 "), std::string::npos);

    DsmObjectModel* second = ReadBack(first);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(Dump(second) == dump);
    const std::string written = ReadBytes(Path("out.dsm"));
    ASSERT_GT(written.size(), size_t{1} << 20);
    ASSERT_TRUE(WriteDsmFile(second, Path("again.dsm").c_str(), os::RealFileSystem()));
    EXPECT_TRUE(ReadBytes(Path("again.dsm")) == written);

    SetTakesSlowPaths(true);
    DsmObjectModel* alone = Parse(path);
    SetTakesSlowPaths(false);
    ASSERT_NE(alone, nullptr);
    EXPECT_TRUE(Dump(alone) == dump);
}

// Without namespaces the objects of namespaces come back as top-level objects under
// their dotted names, and the text stays the same.
TEST_F(DsmWriterTest, NamespacedObjectsWithoutNamespaces) {
    DsmObjectModel* first = ParseText(
        "namespace ns object A end; namespace inner object B parent A end; end; end;\nobject C "
        "end;\n");
    const std::string a = DsmModelText(first);
    EXPECT_EQ(a,
              "object \"C\"\r\nend [] ;\r\n\r\n"
              "object \"ns.A\"\r\nend [] ;\r\n\r\n"
              "object \"ns.inner.B\" parent \"A\"\r\nend [] ;\r\n\r\n");
    DsmObjectModel* second = Parse(WriteText("a.dsm", a));
    EXPECT_NE(second->FindClass("ns.inner.B"), nullptr);
    EXPECT_TRUE(second->namespaces.IsEmpty());
    EXPECT_EQ(DsmModelText(second), a);
}

// A type word is written bare when the parser of this run reads it back as one word.
TEST_F(DsmWriterTest, TypeWordsQuotedOnlyWhenNeeded) {
    DsmObjectModel* m =
        ParseText("object A\n a : virtual Foo;\n b : ref.x-1 Foo;\n c : \"\" Foo;\nend;\n");
    EXPECT_EQ(DsmModelText(m),
              "object \"A\"\r\n"
              "    \"a\" : virtual \"Foo\" [] ;\r\n"
              "    \"b\" : ref.x-1 \"Foo\" [] ;\r\n"
              "    \"c\" :  \"Foo\" [] ;\r\n"
              "end [] ;\r\n\r\n");
    theVarMgr().SetVar("NoCxxKeywords", "true");
    const std::string strict = DsmModelText(m);
    EXPECT_NE(strict.find("\"a\" : \"virtual\" \"Foo\""), std::string::npos) << strict;
    DsmObjectModel* back = Parse(WriteText("a.dsm", strict));
    EXPECT_STREQ(back->FindAttribute("A.a")->type.Text(), "virtual");
}

TEST_F(DsmWriterTest, FunctionsParametersAndCharacteristics) {
    DsmObjectModel* m = ParseText(
        "object A\n"
        " f (p : int = none [in], q : ref B) : ref int [const, doc=\"x\"] {{ body }};\n"
        " g ();\n"
        "end [multi={{l1\nl2}}, flag];\n");
    EXPECT_EQ(DsmModelText(m),
              "object \"A\"\r\n"
              "    \"f\" (\"p\" : \"int\" [in], \"q\" : ref \"B\" []) : \"int\" [const, doc=\"x\"] "
              "{{ body }} ;\r\n"
              "    \"g\" () []  ;\r\n"
              "end [multi={{l1\r\nl2}}, flag] ;\r\n\r\n");
}

// Characteristics that the reference pass copied from the referenced object are left
// out; the element's own ones stay.
TEST_F(DsmWriterTest, CharacteristicsOfReferencedObjectLeftOut) {
    DsmObjectModel* m = ParseText(
        "object B end [color=\"red\", abstract];\n"
        "object A\n x : B [own];\n f (p : B [in]) ;\nend;\n");
    m->ResolveReferences();
    DsmClassAttr* x = m->FindAttribute("A.x");
    ASSERT_EQ(x->refdClass, m->FindClass("B"));
    ASSERT_NE(x->NamedString(IStr("color")), nullptr);  // copied in by the pass
    const std::string text = DsmModelText(m);
    EXPECT_NE(text.find("    \"x\" : \"B\" [own] ;\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("(\"p\" : \"B\" [in])"), std::string::npos) << text;
}

TEST_F(DsmWriterTest, DeletedElementsSkippedButPragmasKept) {
    DsmObjectModel* m = ParseText(
        "object P end;\n"
        "object A parent P\n x : int;\n y : int;\n object N end;\n literal l {{t}};\nend;\n"
        "object Gone end;\n"
        "pragma kept [a];\n");
    m->FindAttribute("A.x")->deleted = 1;
    m->FindClass("A.N")->deleted = 1;
    m->FindClass("Gone")->deleted = 1;
    TIterator<DsmClassParent>(m->FindClass("A")->parents).First()->deleted = 1;
    TIterator<DsmPragma>(m->pragmas).First()->deleted = 1;
    const std::string text = DsmModelText(m);
    EXPECT_EQ(text,
              "object \"P\"\r\nend [] ;\r\n\r\n"
              "object \"A\"\r\n"
              "    \"y\" : \"int\" [] ;\r\n"
              "    literal l {{t}} ;\r\n"
              "end [] ;\r\n\r\n"
              "\r\npragma kept [a];\r\n");
    DsmObjectModel* back = Parse(WriteText("a.dsm", text));
    EXPECT_EQ(DsmModelText(back), text);
}

// A braced value is written without its CRs; a blank goes where two braces would
// make a pair before the value's last run of closing braces, which reads back
// whole, so that the text loads again.
TEST_F(DsmWriterTest, BracesAndCarriageReturnsInBracedValues) {
    const struct {
        const char* value;
        const char* back;
    } cases[] = {
        // The file's line ends read back as CR LF.
        {"a\r\nb\r", "a\r\nb"},  {"a\n}\r}b", "a\r\n} }b"}, {"a\n{\r\r{b", "a\r\n{ {b"},
        {"a\n}\r", "a\r\n}"},    {"\r{a\n", "{a\r\n"},      {"\r\n}", "\r\n}"},
        {"a}}\nb", "a} }\r\nb"}, {"a\n}\r}", "a\r\n}}"},    {"a}}\n}}}", "a} }\r\n}}}"},
    };
    for (const auto& c : cases) {
        DsmObjectModel* m = Parse(WriteText("m.dsm", "object A end;\n"));
        ASSERT_NE(m, nullptr);
        m->FindClass("A")->PutNamedString(IStr("v"), c.value);
        DsmObjectModel* back = ReadBack(m);
        ASSERT_NE(back, nullptr) << c.value;
        EXPECT_STREQ(back->FindClass("A")->NamedString(IStr("v")), c.back) << c.value;
    }
}

// A quoted text is read on one line: a line feed in it is written as a blank.
TEST_F(DsmWriterTest, LineFeedsInQuotedTextsBecomeBlanks) {
    DsmObjectModel* m = Parse(WriteText("m.dsm", "object A\n x : int;\nend;\n"));
    ASSERT_NE(m, nullptr);
    m->FindAttribute("A.x")->SetType("two\r\nwords");
    DsmObjectModel* back = ReadBack(m);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->FindAttribute("A.x")->type.Text(), "two\r words");
}

// A body may end in closing braces: they run into the text's own end and read
// back whole. A "}}" before them (a preserved section can bring one) would end
// the text: a blank goes between its braces.
TEST_F(DsmWriterTest, FunctionBodyEndingInABraceLoadsAgain) {
    DsmObjectModel* m = Parse(WriteText("m.dsm", "object A\n f () {{x}};\nend;\n"));
    ASSERT_NE(m, nullptr);
    for (const auto& [body, back] :
         {std::pair{"if (a) { b(); }", "if (a) { b(); }"}, std::pair{"{ { } }}", "{ { } }}"},
          std::pair{"a}}b }", "a} }b }"}}) {
        m->FindFunction("A.f")->SetBody(body);
        ASSERT_TRUE(WriteDsmFile(m, Path("out.dsm").c_str(), os::RealFileSystem()));
        m = Parse(Path("out.dsm"));
        ASSERT_NE(m, nullptr) << body;
        EXPECT_STREQ(m->FindFunction("A.f")->body.Text(), back);
    }
}

TEST_F(DsmWriterTest, FileHandling) {
    DsmObjectModel* m = ParseText("object A end;\n");
    const std::string path = WriteText("out.dsm", std::string(1000, 'x'));

    EXPECT_FALSE(WriteDsmFile(nullptr, path.c_str(), os::RealFileSystem()));
    EXPECT_EQ(ReadBytes(path).size(), 1000u);  // a null model writes nothing

    ASSERT_TRUE(WriteDsmFile(m, path.c_str(), os::RealFileSystem()));
    EXPECT_EQ(ReadBytes(path),
              "object \"A\"\r\nend [] ;\r\n\r\n");  // replaced, not overwritten in place

    sink_.messages.clear();
    DsmModelWriter writer;
    writer.model = m;
    EXPECT_FALSE(writer.Write(Path("missing/dir/out.dsm").c_str(), os::RealFileSystem()));
    EXPECT_FALSE(fs::exists(Path("missing")));
    EXPECT_TRUE(sink_.messages.empty());
}

}  // namespace
