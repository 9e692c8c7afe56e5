#include "model/model_loader.h"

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
#include "model/dsm_scanner.h"
#include "platform/file_system.h"
#include "tests/model/support/model_test_support.h"

namespace fs = std::filesystem;

namespace {

struct Captured : MsgHandler {
    std::vector<std::pair<int, std::string>> messages;
    std::vector<std::string> files;
    void Message(int level, const char* text) override {
        messages.emplace_back(level, text ? text : "");
    }
    void FileCreated(const char* path) override { files.push_back(path); }
    std::string Errors() const {
        std::string all;
        for (auto& m : messages)
            if (m.first == 1) all += m.second + "\n";
        return all;
    }
};

struct Tok {
    DsmToken kind;
    std::string text;
    int line;
    int offset;
    int length;
    bool operator==(const Tok&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Tok& t) {
    return os << "{" << static_cast<int>(t.kind) << ",'" << t.text << "'," << t.line << ","
              << t.offset << "," << t.length << "}";
}

class ModelLoaderTest : public modeltest::ParserFixture<Captured> {
protected:
    void SetUp() override {
        ParserFixture::SetUp();
        modeltest::ClearVars({"StripReturns", "ShowFileNames", "NameTag", "UseNamespaces"});
    }
    std::vector<Tok> Tokens(const std::string& path, int* okOut = nullptr) {
        int ok = -1;
        ScannerForDsmFile f(path.c_str(), os::RealFileSystem(), &ok, 1, 1, 1, 1);
        if (okOut) *okOut = ok;
        return Tokens(f);
    }
    static std::vector<Tok> Tokens(ScannerForDsmFile& f) {
        std::vector<Tok> out;
        for (int guard = 0; guard < 10000; ++guard) {
            DsmToken k = f.NextToken();
            out.push_back({k, f.TokenText(1), f.TokenLine(), f.TokenOffset(), f.TokenLength()});
            if (k == DsmToken::Eof) break;
        }
        return out;
    }
    int Parse(const std::string& path) {
        sink_.messages.clear();
        const ParseResult result = theDsmParser().ParseFile(path.c_str(), os::RealFileSystem());
        bad_ = result.file;
        return result.Ok() ? 1 : 0;
    }

    AString bad_;
};

TEST_F(ModelLoaderTest, LinesAndOffsets) {
    auto t = Tokens(WriteText("m.dsm", "object A  \r\n\n  end ;\n"));
    EXPECT_EQ(t, (std::vector<Tok>{{DsmToken::Object, "object", 1, 0, 6},
                                   {DsmToken::Identifier, "A", 1, 7, 1},
                                   {DsmToken::End, "end", 3, 2, 3},
                                   {DsmToken::Semi, ";", 3, 6, 1},
                                   {DsmToken::Eof, "<eof>", 4, 0, 0}}));
}

TEST_F(ModelLoaderTest, OpenTextsHoldFollowingLines) {
    std::string text;
    for (int i = 1; i < 10; ++i) text += "-- line " + std::to_string(i) + "\n";
    text += "x = {{ one   \n two\n three\n}} y  ;\n";  // lines 10 to 13
    text += "a {{b}} c\n";                             // line 14, closed on its own line
    auto t = Tokens(WriteText("m.dsm", text));
    ASSERT_EQ(t.size(), 13u);
    EXPECT_EQ(t[0], (Tok{DsmToken::Identifier, "x", 10, 0, 1}));
    EXPECT_EQ(t[3], (Tok{DsmToken::MultilineText, " one\r\n two\r\n three\r\n", 10, 6, 20}));
    EXPECT_EQ(t[4], (Tok{DsmToken::DoubleRBrace, "}}", 13, 26, 2}));
    EXPECT_EQ(t[5], (Tok{DsmToken::Identifier, "y", 13, 29, 1}));
    EXPECT_EQ(t[7], (Tok{DsmToken::Identifier, "a", 14, 0, 1}));
    EXPECT_EQ(t[9], (Tok{DsmToken::MultilineText, "b", 14, 4, 1}));

    theVarMgr().SetVar("StripReturns", "true");
    auto s = Tokens(WriteText("m.dsm", "{{ a \n b }}\nz"));
    EXPECT_EQ(s[1].text, " a\n b ");
    EXPECT_EQ(s[3], (Tok{DsmToken::Identifier, "z", 3, 0, 1}));
}

// Text from memory reads exactly as the same bytes in a file.
TEST_F(ModelLoaderTest, TextReadsLikeTheSameFile) {
    const std::string text = "object A\r\n  x : int;\r\r\n{{ a  \r\n b }} -- c\nend;";
    const std::string path = WriteText("m.dsm", text);
    ScannerForDsmFile fromText(path.c_str(), text, 1, 1, 1, 1);
    EXPECT_EQ(Tokens(fromText), Tokens(path));
    EXPECT_EQ(fromText.Path(), path.c_str());
}

// Bytes the scanner does not expect keep their lines and offsets, from a file
// and from memory alike: a CR alone ends no line, a NUL is no line end, bytes
// of broken UTF-8 are bad tokens, and a last line needs no line end.
TEST_F(ModelLoaderTest, AwkwardBytesKeepTheirLinesAndOffsets) {
    using K = DsmToken;
    const struct {
        std::string text;
        std::vector<Tok> tokens;
    } cases[] = {
        {"a\rb\r\nc\r",
         {{K::Identifier, "a", 1, 0, 1},
          {K::Identifier, "b", 1, 2, 1},
          {K::Identifier, "c", 2, 0, 1},
          {K::Eof, "<eof>", 3, 0, 0}}},
        // Nothing is handed out from a NUL byte on: the end stands on the byte.
        {std::string("x\0y\n\0\n z", 8),
         {{K::Identifier, "x", 1, 0, 1}, {K::Eof, "<eof>", 1, 1, 1}}},
        {"\xff\xfe a \"\xc3\" \xe2\x82\n",
         {{K::Unknown, "\xff\xfe", 1, 0, 2},
          {K::Identifier, "a", 1, 3, 1},
          {K::StrLiteral, "\xc3", 1, 5, 3},
          {K::Unknown, "\xe2\x82", 1, 9, 2},
          {K::Eof, "<eof>", 2, 0, 0}}},
        {"x {{ a\r\n\nb }}",
         {{K::Identifier, "x", 1, 0, 1},
          {K::DoubleLBrace, "{{", 1, 2, 2},
          {K::MultilineText, " a\r\n\r\nb ", 1, 4, 8},
          {K::DoubleRBrace, "}}", 3, 12, 2},
          {K::Eof, "<eof>", 4, 0, 0}}},
        {"\r\n\r\nobject\n\n", {{K::Object, "object", 3, 0, 6}, {K::Eof, "<eof>", 5, 0, 0}}},
        // An editor's byte-order mark is skipped; the first line's offsets still count it.
        {"\xEF\xBB\xBF-- c\nobject A",
         {{K::Object, "object", 2, 0, 6},
          {K::Identifier, "A", 2, 7, 1},
          {K::Eof, "<eof>", 3, 0, 0}}},
        {"\xEF\xBB\xBFobject A\n",
         {{K::Object, "object", 1, 3, 6},
          {K::Identifier, "A", 1, 10, 1},
          {K::Eof, "<eof>", 2, 0, 0}}},
        // An open string ends with its line, the line end with it.
        {"a \"b c  \n d \"e\\\"\"",
         {{K::Identifier, "a", 1, 0, 1},
          {K::Unknown, "\"b c\r\n", 1, 2, 6},
          {K::Identifier, "d", 2, 1, 1},
          {K::StrLiteral, "e\"", 2, 3, 5},
          {K::Eof, "<eof>", 3, 0, 0}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tokens(WriteText("m.dsm", c.text)), c.tokens) << c.text;
        ScannerForDsmFile fromText("m.dsm", c.text, 1, 1, 1, 1);
        EXPECT_EQ(Tokens(fromText), c.tokens) << c.text;
    }
}

// The messages and source lines count the file's lines through those bytes; an
// unclosed braced text is named at the line where it opens.
TEST_F(ModelLoaderTest, MessagesNameFileLinesThroughAwkwardBytes) {
    const std::string top =
        "Expecting one of [namespace, object, pragma, identifier, events, state,\n"
        "process, foreign, literal, import], but found ";
    const struct {
        std::string text;
        std::string errors;
    } cases[] = {
        {std::string("object A\r\n\0 end;", 16),
         "Found a NUL byte on line 2: model text cannot hold one.\n"},
        {"object A\r  x : int;\r\nend [k = {{ v\r\n\n",
         "Expecting multiline_text, but found '<eof>' (type = eof) on line 2.\n"},
        // A byte-order mark is skipped before the first line only.
        {"object A end;\n\xef\xbb\xbfobject B end;",
         top + "'\xef\xbb\xbfobject' (type = unknown) on line 2.\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(WriteText("m.dsm", c.text)), 0);
        EXPECT_EQ(sink_.Errors(), c.errors) << c.text;
    }

    ASSERT_EQ(Parse(WriteText("m.dsm", "object A\rparent B\r\nend;\n\nobject C parent D end;")), 1);
    const DsmClass* a = theDsmParser().model->FindClass("A");
    const DsmClass* c = theDsmParser().model->FindClass("C");
    ASSERT_TRUE(a && c);
    EXPECT_EQ(a->sourceLine, 1);
    EXPECT_EQ(c->sourceLine, 4);
}

TEST_F(ModelLoaderTest, UnbalancedGroupHoldsTheRestOfTheFile) {
    // The counts go from more "{{" to more "}}" without being equal.
    auto t = Tokens(WriteText("m.dsm", "{{ a\n}} }} b\nc\nd"));
    std::vector<DsmToken> kinds;
    for (auto& k : t) kinds.push_back(k.kind);
    EXPECT_EQ(kinds, (std::vector<DsmToken>{DsmToken::DoubleLBrace, DsmToken::MultilineText,
                                            DsmToken::DoubleRBrace, DsmToken::DoubleRBrace,
                                            DsmToken::Identifier, DsmToken::Identifier,
                                            DsmToken::Identifier, DsmToken::Eof}));
    EXPECT_EQ(t[4], (Tok{DsmToken::Identifier, "b", 2, 12, 1}));
    EXPECT_EQ(t[6], (Tok{DsmToken::Identifier, "d", 4, 18, 1}));
    // A "{{" that is never closed holds every remaining line and ends the text.
    auto u = Tokens(WriteText("n.dsm", "x {{ a\nb\nc\n"));
    ASSERT_EQ(u.size(), 3u);
    EXPECT_EQ(u[2].kind, DsmToken::Eof);
}

TEST_F(ModelLoaderTest, EmptyMissingAndPlainFiles) {
    int ok = -1;
    auto t = Tokens(WriteText("e.dsm", ""), &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].kind, DsmToken::Eof);

    std::string missing = dir_ + "/none.dsm";
    t = Tokens(missing, &ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(t[0], (Tok{DsmToken::Eof, "<eof>", 0, 0, 0}));
    EXPECT_EQ(sink_.Errors(),
              "The file '" + missing + "' cannot be loaded: No such file or directory.\n");

    sink_.messages.clear();
    t = Tokens(dir_, &ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(sink_.Errors(), "The file '" + dir_ + "' cannot be loaded: it is a folder.\n");

    t = Tokens(WriteText("model.txt", "object"), &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(t[0].kind, DsmToken::Object);
}

TEST_F(ModelLoaderTest, LongLinesArriveWhole) {
    std::string name(70000, 'n');
    auto t = Tokens(WriteText("m.dsm", "object " + name + " end;\nobject B"));
    EXPECT_EQ(t[1].length, 70000);
    EXPECT_EQ(t[2].kind, DsmToken::End);
    EXPECT_EQ(t[4].line, 2);
}

TEST_F(ModelLoaderTest, NamesInStoredTextsFallBackToAnyLetterCase) {
    WriteText("Mixed.DSM", "object M end;");
    int ok = -1;
    auto t = Tokens(dir_ + "/mixed.dsm", &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(t[0].kind, DsmToken::Object);
}

const char* kXdsm =
    "<?xml version=\"1.0\"?>\n"
    "<xdsm>\n"
    "  <object name=\"Thing\"/>\n"
    "</xdsm>\n";

TEST_F(ModelLoaderTest, XdsmIsConvertedBesideTheInput) {
    std::string in = WriteText("Model.XDSM", kXdsm);
    theVarMgr().SetVar("ShowFileNames", "true");
    ASSERT_EQ(Parse(in), 1) << sink_.Errors();
    EXPECT_TRUE(fs::exists(in + ".dsm"));
    EXPECT_EQ(sink_.files, (std::vector<std::string>{in + ".dsm"}));
    DsmClass* thing = theDsmParser().model->FindClass("Thing");
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->sourceFile.Str().View(), in + ".dsm");
}

TEST_F(ModelLoaderTest, XmlConversionUsesTheNameTag) {
    std::string in = WriteText("d.xml", "<root id=\"R\"><item id=\"I\"/></root>\n");
    theVarMgr().SetVar("NameTag", "id");
    ASSERT_EQ(Parse(in), 1) << sink_.Errors();
    const std::string text = modeltest::ReadBytes(in + ".dsm");
    EXPECT_NE(text.find("pragma disable_rule(unique_obj_names);"), std::string::npos);
    EXPECT_NE(text.find("R"), std::string::npos);
    EXPECT_EQ(theDsmParser().uniqueObjNames, 0);

    // "not-set" names the objects after their "name" attribute; an unset
    // "NameTag" names them after their tag.
    std::string named = WriteText("n.xml", "<root name=\"Top\"/>\n");
    theVarMgr().SetVar("NameTag", "not-set");
    ASSERT_EQ(Parse(named), 1) << sink_.Errors();
    EXPECT_NE(theDsmParser().model->FindClass("Top"), nullptr);
    theVarMgr().SetVar("NameTag", nullptr);
    ASSERT_EQ(Parse(named), 1) << sink_.Errors();
    EXPECT_NE(theDsmParser().model->FindClass("root"), nullptr);
    EXPECT_EQ(theDsmParser().model->FindClass("Top"), nullptr);
}

TEST_F(ModelLoaderTest, ImporterFailuresAreFileErrors) {
    // Only a failure comment: an error naming the input, not an empty model.
    std::string in = WriteText("bad.xdsm", "<?xml version=\"1.0\"?>\n<other/>\n");
    EXPECT_EQ(Parse(in), 0);
    EXPECT_STREQ(theVarMgr().GetVar("CompileStatus"), "file-error");
    EXPECT_EQ(bad_.View(), in);
    EXPECT_NE(sink_.Errors().find("'" + in + "'"), std::string::npos) << sink_.Errors();
    EXPECT_NE(sink_.Errors().find("Unexpected top level tag (other)"), std::string::npos);
    EXPECT_EQ(theDsmParser().model, nullptr);

    // Not XML at all: the reader's own reason, never a syntax error in its text.
    for (const char* name : {"junk.xmi", "junk.xml"}) {
        std::string junk = WriteText(name, "<a>this is < not xml");
        EXPECT_EQ(Parse(junk), 0);
        EXPECT_STREQ(theVarMgr().GetVar("CompileStatus"), "file-error");
        EXPECT_NE(sink_.Errors().find("The file '" + junk + "' cannot be converted: Error"),
                  std::string::npos)
            << sink_.Errors();
        EXPECT_EQ(sink_.Errors().find("on line 1."), std::string::npos) << sink_.Errors();
    }
}

// The way around names the converter that prints the same text, with the name tag
// of the run where XmlConvert's own default would name the objects otherwise.
TEST_F(ModelLoaderTest, UnwritableConvertedFileIsAFileError) {
    const std::string lead = "The converted model is written beside its input; ";
    const struct {
        const char* name;
        const char* text;
        const char* nameTag;
        std::string way;
    } cases[] = {
        {"m.xdsm", kXdsm, "not-set",
         lead + "copy the input into a folder you can write and generate from the copy."},
        {"m.xmi",
         "<XMI xmi.version=\"1.2\"><XMI.header/><XMI.content><UML:Model xmlns:UML=\"u\" "
         "xmi.id=\"m\" name=\"M\"/></XMI.content></XMI>\n",
         "not-set",
         lead + "convert it into a folder you can write with 'XmiConvert DIR/m.xmi > m.dsm' and "
                "generate from m.dsm."},
        {"d.xml", "<root/>\n", "not-set",
         lead + "convert it into a folder you can write with 'XmlConvert DIR/d.xml > d.dsm' and "
                "generate from d.dsm."},
        {"d.xml", "<root/>\n", "id",
         lead + "convert it into a folder you can write with 'XmlConvert DIR/d.xml /nametag id > "
                "d.dsm' and generate from d.dsm."},
        {"d.xml", "<root/>\n", "",
         lead + "convert it into a folder you can write with 'XmlConvert DIR/d.xml /nametag '' > "
                "d.dsm' and generate from d.dsm."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.nameTag);
        sink_.messages.clear();
        theVarMgr().SetVar("NameTag", c.nameTag);
        const std::string in = WriteText(c.name, c.text);
        // An older converted file must not be read in place of the new one.
        fs::create_directory(in + ".dsm");
        EXPECT_EQ(Parse(in), 0);
        EXPECT_STREQ(theVarMgr().GetVar("CompileStatus"), "file-error");
        EXPECT_EQ(bad_.View(), in);
        std::string way = c.way;
        if (const size_t at = way.find("DIR"); at != std::string::npos) way.replace(at, 3, dir_);
        EXPECT_EQ(sink_.Errors(),
                  "The file '" + in + ".dsm' cannot be written: Is a directory.\n" + way + "\n");
    }
    theVarMgr().SetVar("NameTag", nullptr);
}

}  // namespace

// Braces inside a quoted string neither close nor open a braced text; inside a
// braced text a quote is an ordinary character.
TEST_F(ModelLoaderTest, QuotedBracesDoNotCount) {
    const std::string text =
        "object A end [a=\"}}\", b={{1\n2}}];\n"
        "object B end [c=\"{{\"];\n"
        "object C end [d={{say \"x}}, e=\"\\\"}}\"];\n";
    ASSERT_EQ(Parse(WriteText("m.dsm", text)), 1) << sink_.Errors();
    DsmObjectModel* m = theDsmParser().model;
    const DsmClass* a = m->FindClass("A");
    const DsmClass* b = m->FindClass("B");
    const DsmClass* c = m->FindClass("C");
    ASSERT_TRUE(a && b && c);
    EXPECT_STREQ(a->NamedString(IStr("a")), "}}");
    EXPECT_STREQ(a->NamedString(IStr("b")), "1\r\n2");
    EXPECT_STREQ(b->NamedString(IStr("c")), "{{");
    EXPECT_STREQ(c->NamedString(IStr("d")), "say \"x");
    EXPECT_STREQ(c->NamedString(IStr("e")), "\"}}");
    EXPECT_EQ(b->sourceLine, 3);
}

// Outside a braced text the loader splits a line into tokens as the scanner
// does: a "{{" in a comment or in a run the scanner reads as one token opens
// nothing, so the next line is scanned alone (its first token at offset 0).
TEST_F(ModelLoaderTest, BracesCountOnlyWhereTheScannerSeesThem) {
    const struct {
        const char* text;
        int lastOffset;  // of the last token before the end
    } cases[] = {
        {"-- {{\nx", 0},          {"a -- {{\nx", 0},
        {"{{ -- }} -- {{\nx", 0}, {"x {{ -- }}\ny", 0},
        {"-x--{{\ny", 0},         {"@{{\ny", 0},
        {"a--{{\nx}} y", 11},      // "--" inside a word starts no comment
        {"\"--\" {{\ny}} z", 13},  // nor inside a string
        {"(--{{\ny}} z", 4},       // after a one-character token it does
        {"{{ {{ }}\nx", 0},        // a braced text ends at its first "}}"
        {"f {{a\n{{b}} c\nx", 0}, {"f {{a\n}}} {{b\n}}}}\nx", 0},  // the last two of a run end it
        {"f {{a\n}}}}}\nx", 0},
    };
    for (const auto& c : cases) {
        auto t = Tokens(WriteText("m.dsm", c.text));
        ASSERT_GE(t.size(), 2u) << c.text;
        EXPECT_EQ(t[t.size() - 2].offset, c.lastOffset) << c.text;
    }
    // A quote left open after such a comment ends on its own line.
    auto t = Tokens(WriteText("b.dsm", "--{{\nobject\"\n\"end;"));
    EXPECT_EQ(t, (std::vector<Tok>{{DsmToken::Object, "object", 2, 0, 6},
                                   {DsmToken::Unknown, "\"\r\n", 2, 6, 3},
                                   {DsmToken::Unknown, "\"end;\r\n", 3, 0, 7},
                                   {DsmToken::Eof, "<eof>", 4, 0, 0}}));
}
