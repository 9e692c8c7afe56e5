/*
 * Tests the parser as a whole. ParseText reads the main file from memory under the name m.dsm, and
 * Parse reads a file from disk. Keep stores the result's offset, length, line and file for each
 * parse, and checks that it matches LastCompileResult. The cases cover error positions, NUL bytes,
 * extra semicolons, nesting limits, name maps, imports and namespaces, refused language words,
 * models the caller owns, rule flags, built-in types, and damaged input.
 */
#include "model/dsm_parser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "foundation/messages.h"
#include "foundation/varmgr.h"
#include "model/compile_options.h"
#include "model/dsm_model.h"
#include "model/publish_filter.h"
#include "platform/file_system.h"
#include "tests/model/support/model_test_support.h"

namespace fs = std::filesystem;

namespace {

// Catches plain messages by level. TitledError is folded into level 1 as "title|text", so Errors
// also sees titled errors.
struct Captured : MsgHandler {
    std::vector<std::pair<int, std::string>> messages;
    void Message(int level, const char* text) override {
        messages.emplace_back(level, text ? text : "");
    }
    void TitledError(const char* title, const char* text) override {
        messages.emplace_back(1, std::string(title) + "|" + text);
    }
    // Joins the level 1 messages, each followed by a line end; gives an empty string when there
    // are none.
    std::string Errors() const {
        std::string all;
        for (auto& m : messages)
            if (m.first == 1) all += m.second + "\n";
        return all;
    }
};

class DsmParserTest : public modeltest::ParserFixture<Captured> {
protected:
    void SetUp() override {
        ParserFixture::SetUp();
        // Clears every variable these tests change, so keyword checks, the search path, namespaces
        // and line ends start from their defaults in each test.
        modeltest::ClearVars({"UseNamespaces", "NoAdaKeywords", "NoCxxKeywords", "NoJavaKeywords",
                              "DsmSearchPath", "StripReturns"});
    }

    int Parse(const std::string& path) {
        // Clears the caught messages, so Errors reflects this parse only.
        sink_.messages.clear();
        return Keep(theDsmParser().ParseFile(path.c_str(), os::RealFileSystem()));
    }
    // The main file's text from memory, under the name m.dsm in the test directory.
    int ParseText(const std::string& text) {
        // Clears the caught messages, so Errors reflects this parse only.
        sink_.messages.clear();
        return Keep(theDsmParser().ParseText(Path("m.dsm").c_str(), text, os::RealFileSystem()));
    }
    // The parser's result as the fields below; 1 when it parsed. The last compile's result
    // is the same.
    int Keep(const ParseResult& result) {
        // Every parse also checks that the recorded last compile agrees on status, line and file.
        const ParseResult& last = LastCompileResult();
        EXPECT_EQ(last.status, result.status);
        EXPECT_EQ(last.line, result.line);
        EXPECT_STREQ(last.file.Text(), result.file.Text());
        // These fields stay as the latest parse left them. On success they describe no bad token:
        // offset and line are 0, and the file is empty.
        offset_ = result.offset;
        length_ = result.length;
        line_ = result.line;
        badFile_ = result.file;
        return result.Ok() ? 1 : 0;
    }

    static std::string Status() { return theVarMgr().GetVar("CompileStatus"); }

    // Lists only the top-level objects, in model order. Objects inside namespaces or other objects
    // are left out.
    std::vector<std::string> TopObjectNames() {
        std::vector<std::string> names;
        TIterator<DsmClass> it = M()->Objects();
        for (DsmClass* o = it.First(); o; o = it.Next()) names.push_back(o->name.Text());
        return names;
    }

    // -1 until the first parse stores real values.
    int offset_ = -1, length_ = -1, line_ = -1;
    AString badFile_;
};

TEST_F(DsmParserTest, EmptyFileGivesEmptyModel) {
    ASSERT_EQ(ParseText(""), 1);
    ASSERT_NE(M(), nullptr);
    EXPECT_TRUE(M()->objects.IsEmpty());
    EXPECT_EQ(Status(), "ok");
    EXPECT_EQ(offset_, 0);
    EXPECT_EQ(line_, 0);
    EXPECT_STREQ(badFile_.Text(), "");
    EXPECT_EQ(theDsmParser().uniqueObjNames, 1);
    EXPECT_STREQ(theVarMgr().GetVar("DSMHasUIDs"), "false");
}

TEST_F(DsmParserTest, SyntaxErrorReportsTenKindsAndBadToken) {
    std::string path = WriteText("m.dsm", "  end");
    EXPECT_EQ(Parse(path), 0);
    EXPECT_EQ(M(), nullptr);
    EXPECT_EQ(Status(), "syntax-error");
    // The list of expected words breaks onto a new line after "state,".
    EXPECT_EQ(sink_.Errors(),
              "Expecting one of [namespace, object, pragma, identifier, events, state,\n"
              "process, foreign, literal, import], but found 'end' (type = end) on line 1.\n");
    EXPECT_EQ(offset_, 2);
    EXPECT_EQ(length_, 3);
    EXPECT_EQ(line_, 1);
    EXPECT_EQ(badFile_.Text(), fs::path(path).string());
}

TEST_F(DsmParserTest, ExpectationMessages) {
    // Each case gives its full message and the bad token's position. The offset counts from the
    // start of the token's own line, not the file.
    struct Case {
        const char* text;
        const char* message;
        int line, offset, length;
    } cases[] = {
        {"object A end;\n\"x y\"",
         "Expecting one of [namespace, object, pragma, identifier, events, state,\nprocess, "
         "foreign, literal, import], but found 'x y' (type = str_literal) on line 2.",
         2, 0, 5},
        {"object A end;;",
         "Expecting one of [namespace, object, pragma, identifier, events, state,\nprocess, "
         "foreign, literal, import], but found ';' (type = semi) on line 1.",
         1, 13, 1},
        {"object A parent B parent C end;",
         "Expecting one of [identifier, str_literal, state, process, literal, pragma,\nevents, "
         "object, end], but found 'parent' (type = parent) on line 1.",
         1, 18, 6},
        {"object 12 end;",
         "Expecting one of [identifier, str_literal], but found '12' (type = unknown) on line 1.",
         1, 7, 2},
        {"object A end", "Expecting semi, but found '<eof>' (type = eof) on line 2.", 2, 0, 0},
        {"\n\nevents x;", "Expecting colon, but found 'x' (type = identifier) on line 3.", 3, 7, 1},
        {"object A x ; end;",
         "Expecting one of [colon, left_paren], but found ';' (type = semi) on line 1.", 1, 11, 1},
        {"object A f() : int [a=1]; end;",
         "Expecting one of [identifier, str_literal, double_l_brace], but found '1];' (type = "
         "unknown) on line 1.",
         1, 22, 3},
        {"object A [,] ;",
         "Expecting one of [parent, identifier, str_literal, state, process, literal,\npragma, "
         "events, object, end], but found '[' (type = left_bracket) on line 1.",
         1, 9, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseText(c.text), 0) << c.text;
        EXPECT_EQ(sink_.Errors(), std::string(c.message) + "\n") << c.text;
        EXPECT_EQ(line_, c.line) << c.text;
        EXPECT_EQ(offset_, c.offset) << c.text;
        EXPECT_EQ(length_, c.length) << c.text;
        EXPECT_EQ(Status(), "syntax-error");
        EXPECT_EQ(M(), nullptr);
    }
}

// The bad token of a model with a NUL byte is the byte itself, which the workbench
// selects: its line and its offset in that line, on the fast path and on the slow one.
TEST_F(DsmParserTest, ANulByteIsTheBadToken) {
    using namespace std::string_literals;
    // The offset is the NUL byte's place in its own line. In 'end [c = "ab' the byte follows 12
    // characters, so its offset is 12. In '  tw' it follows 4, so its offset is 4.
    struct Case {
        std::string text;
        int line, offset;
    } cases[] = {
        {"object A\nend [c = \"ab\0cd\"];\n"s, 2, 12},
        {"object A\n  f () {{ one\n  tw\0o }};\nend;\n"s, 3, 4},
        {"\0object A end;"s, 1, 0},
        {"object A end;\n\0"s, 2, 0},
    };
    // Both settings of SetTakesSlowPaths must report the same line, offset and message.
    for (bool slow : {false, true}) {
        SetTakesSlowPaths(slow);
        for (const Case& c : cases) {
            EXPECT_EQ(ParseText(c.text), 0) << c.text;
            EXPECT_EQ(sink_.Errors(), "Found a NUL byte on line " + std::to_string(c.line) +
                                          ": model text cannot hold one.\n")
                << c.text;
            EXPECT_EQ(line_, c.line) << c.text;
            EXPECT_EQ(offset_, c.offset) << c.text;
            EXPECT_EQ(length_, 1) << c.text;
            EXPECT_EQ(Status(), "syntax-error");
        }
    }
    // Turned off again, so later tests do not inherit the slow setting.
    SetTakesSlowPaths(false);
}

TEST_F(DsmParserTest, OnlyTheIdentifierFormsSkipOneMoreSemicolon) {
    // A typedef ends either without a semicolon or with one. Instances and top-level functions may
    // carry one extra semicolon after their own.
    EXPECT_EQ(ParseText("T = \"unsigned int\"\nU = \"long\";\ni : K;;\nf();;\n"), 1)
        << sink_.Errors();
    // Only one extra semicolon is skipped, so the third one fails. A typedef takes none beyond its
    // own.
    EXPECT_EQ(ParseText("i : K;;;"), 0);
    EXPECT_EQ(ParseText("T = \"x\";;"), 0);
    // Every other top-level form refuses even one extra semicolon and reports it as the bad token.
    for (const char* text :
         {"state S end;;", "process P end;;", "namespace N end;;", "pragma p;;", "foreign F;;",
          "literal L {{x}};;", "events: e;;", "import \"m.dsm\";;"}) {
        EXPECT_EQ(ParseText(text), 0) << text;
        EXPECT_NE(sink_.Errors().find("but found ';' (type = semi)"), std::string::npos) << text;
    }
}

TEST_F(DsmParserTest, ObjectMembersAndNesting) {
    ASSERT_EQ(ParseText("object A parent B [x], \"C\"\n"
                        "  a : int;\n"
                        "  class Inner end;\n"
                        "  state S end;\n"
                        "  process P end;\n"
                        "  literal L {{t}};\n"
                        "  pragma p;\n"
                        "  events: e1, e2;\n"
                        "  f();\n"
                        "end [k];\n"
                        "class B end;\n"),
              1)
        << sink_.Errors();
    // Inner is nested inside A, so it is not a top-level object, even though B comes after it in
    // the file.
    EXPECT_EQ(TopObjectNames(), (std::vector<std::string>{"A", "B"}));
    DsmClass* a = M()->FindClass("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->parents.Count(), 2);
    TIterator<DsmClassParent> pit = a->Parents();
    DsmClassParent* p1 = pit.First();
    EXPECT_STREQ(p1->name.Text(), "B");
    EXPECT_STREQ(p1->NamedString(IStr("x")), "true");
    EXPECT_STREQ(pit.Next()->name.Text(), "C");
    EXPECT_EQ(a->attributes.Count(), 1);
    EXPECT_EQ(a->states.Count(), 1);
    EXPECT_EQ(a->Links().processes.Count(), 1);
    EXPECT_EQ(a->Links().literals.Count(), 1);
    EXPECT_EQ(a->Links().pragmas.Count(), 1);
    EXPECT_EQ(a->Links().events.Count(), 2);
    EXPECT_EQ(a->functions.Count(), 1);
    EXPECT_STREQ(a->NamedString(IStr("k")), "true");
    DsmClass* inner = M()->FindClass("A.Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->owner, a);
    // depth counts enclosing objects: 0 for A and 1 for Inner. sourceLine is the line of the
    // opening keyword.
    EXPECT_EQ(inner->depth, 1);
    EXPECT_EQ(a->sourceLine, 1);
    EXPECT_EQ(inner->sourceLine, 3);
    EXPECT_EQ(a->sourceFile.Str().View(), fs::path(dir_ + "/m.dsm").string());
    TIterator<DsmState> sit = a->States();
    EXPECT_EQ(sit.First()->owner, a);
    TIterator<DsmEvent> eit = a->Events();
    EXPECT_EQ(eit.First()->owner, a);
    EXPECT_EQ(eit.First()->sourceLine, 8);  // the line of its events list
}

TEST_F(DsmParserTest, NamespaceBlocks) {
    // Namespaces nest, may have quoted names and take characteristics after their end. Objects
    // inside them are reached only by qualified name, never from the top-level object list.
    ASSERT_EQ(ParseText("namespace N\n"
                        "  object A end;\n"
                        "  namespace \"Inner\" object B end; end [c = \"v\"];\n"
                        "  object C end;\n"
                        "end;\n"),
              1)
        << sink_.Errors();
    DsmNamespace* n = M()->FindNamespace("N");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->objects.Count(), 2);
    DsmNamespace* inner = M()->FindNamespace("N.Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->owner, n);
    EXPECT_STREQ(inner->NamedString(IStr("c")), "v");
    EXPECT_NE(M()->FindClass("N.Inner.B"), nullptr);
    EXPECT_NE(M()->FindClass("N.A"), nullptr);
    EXPECT_TRUE(M()->objects.IsEmpty());
}

TEST_F(DsmParserTest, NestedObjectsAreFoundOnlyUnderTheirFullNames) {
    // Each level adds its name to the qualified name, so C is A.B.C and its members are A.B.C.x
    // and A.B.C.f. Each object gets exactly one map entry, 3 in all.
    ASSERT_EQ(ParseText("object A object B object C x : int; f(); end; end; end;\n"), 1)
        << sink_.Errors();
    DsmClass* c = M()->FindClass("A.B.C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(M()->FindClass("A.B"), c->owner);
    EXPECT_EQ(c->depth, 2);
    EXPECT_NE(M()->FindAttribute("A.B.C.x"), nullptr);
    EXPECT_NE(M()->FindFunction("A.B.C.f"), nullptr);
    for (const char* partial : {"B", "C", "B.C"})
        EXPECT_EQ(M()->FindClass(partial), nullptr) << partial;
    for (const char* partial : {"B.C.x", "C.x"})
        EXPECT_EQ(M()->FindAttribute(partial), nullptr) << partial;
    EXPECT_EQ(M()->FindFunction("B.C.f"), nullptr);
    EXPECT_EQ(M()->classMap.Count(), 3);
}

TEST_F(DsmParserTest, DeepNestingRegistersEachObjectOnce) {
    // 2000 levels is far below the nesting limit, so this checks that registration works at depth:
    // 2000 map entries, with the deepest object at depth 1999.
    const int levels = 2000;
    std::string text;
    for (int i = 0; i < levels; ++i) text += "object O" + std::to_string(i) + "\n";
    for (int i = 0; i < levels; ++i) text += "end;\n";
    ASSERT_EQ(ParseText(text.c_str()), 1) << sink_.Errors();
    EXPECT_EQ(M()->classMap.Count(), levels);
    std::string qname = "O0";
    for (int i = 1; i < levels; ++i) qname += ".O" + std::to_string(i);
    DsmClass* deepest = M()->FindClass(qname.c_str());
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->depth, levels - 1);
}

// Of two definitions of one qualified name, the name maps hold the one read last,
// whether objects or namespaces define it.
TEST_F(DsmParserTest, TheLastDefinitionOfANameIsTheOneFound) {
    struct Case {
        const char* text;
        bool topLevelWins;
    };
    const Case cases[] = {
        {"object A x : int; end;\nobject A x : int; end;\n", true},
        {"object \"N.A\" x : int; end;\nnamespace N object A x : int; end; end;\n", false},
        {"namespace N object A x : int; end; end;\nobject \"N.A\" x : int; end;\n", true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ParseText(c.text), 1) << c.text << sink_.Errors();
        // Only the first case has two top-level objects, both named A. The others register their
        // object under N.A, whether it comes from the quoted top-level name or from namespace N.
        const std::string name = M()->objects.Count() == 2 ? "A" : "N.A";
        DsmClass* found = M()->FindClass(name.c_str());
        ASSERT_NE(found, nullptr) << c.text;
        DsmClass* top = nullptr;
        TIterator<DsmClass> it = M()->Objects();
        // After the loop, top is the last top-level object in model order.
        for (DsmClass* o = it.First(); o; o = it.Next()) top = o;
        EXPECT_EQ(found == top, c.topLevelWins) << c.text;
        // The attribute map follows the same winner, so x's owner is the class the name map
        // returns.
        DsmClassAttr* x = M()->FindAttribute((name + ".x").c_str());
        ASSERT_NE(x, nullptr) << c.text;
        EXPECT_EQ(x->owner, found) << c.text;
    }
}

// Objects and namespaces nest at most 10000 levels deep; the level past that is a
// syntax error at its keyword, however the levels are made.
TEST_F(DsmParserTest, NestingPastTheLimitIsASyntaxErrorAtItsLine) {
    // Opens the namespaces outside and the objects inside, then closes them all, one line per
    // keyword. Line n therefore holds the nth opening keyword.
    auto nested = [](int objects, int namespaces) {
        std::string text;
        for (int i = 0; i < namespaces; ++i) text += "namespace n\n";
        for (int i = 0; i < objects; ++i) text += "object o\n";
        for (int i = 0; i < objects + namespaces; ++i) text += "end;\n";
        return text;
    };
    // Exactly 10000 levels parse, whether they are all objects or mixed with namespaces.
    ASSERT_EQ(ParseText(nested(10000, 0)), 1) << sink_.Errors();
    EXPECT_EQ(M()->classMap.Count(), 10000);
    ASSERT_EQ(ParseText(nested(9000, 1000)), 1) << sink_.Errors();

    const struct {
        int objects, namespaces;
    } cases[] = {{10001, 0}, {20000, 0}, {1, 10000}, {5000, 5001}, {0, 10001}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParseText(nested(c.objects, c.namespaces)), 0) << c.objects;
        EXPECT_EQ(M(), nullptr);
        EXPECT_EQ(Status(), "syntax-error");
        EXPECT_EQ(sink_.Errors(),
                  "Objects and namespaces nest deeper than 10000 levels on line "
                  "10001.\n");
        EXPECT_EQ(line_, 10001);
        EXPECT_EQ(offset_, 0);
        EXPECT_EQ(length_, c.namespaces > 10000 ? 9 : 6) << c.objects;
        EXPECT_EQ(badFile_.Text(), Path("m.dsm"));
    }
    // The count starts again with every parse.
    ASSERT_EQ(ParseText(nested(10000, 0)), 1) << sink_.Errors();
}

TEST_F(DsmParserTest, DottedObjectNamesWithAndWithoutNamespaces) {
    // With UseNamespaces cleared, dotted names, even with empty parts or a leading dot, stay whole
    // as top-level object names.
    const char* text = "object a.b.C end;\nobject \"x..y.D\" end;\nobject \".E\" end;\n";
    ASSERT_EQ(ParseText(text), 1);
    EXPECT_EQ(TopObjectNames(), (std::vector<std::string>{"a.b.C", "x..y.D", ".E"}));
    EXPECT_TRUE(M()->namespaces.IsEmpty());

    theVarMgr().SetVar("UseNamespaces", "true");
    // With UseNamespaces set, the part before the last dot becomes namespaces, and empty parts are
    // skipped, so "x..y.D" is found as x.y.D. Only a and x are namespaces at the top.
    ASSERT_EQ(ParseText(text), 1) << sink_.Errors();
    DsmClass* c = M()->FindClass("a.b.C");
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->name.Text(), "C");
    DsmNamespace* b = M()->FindNamespace("a.b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(c->owner, b);
    EXPECT_EQ(M()->namespaces.Count(), 2);  // a and x
    ASSERT_NE(M()->FindClass("x.y.D"), nullptr);
    // Nothing but dots before the last dot: stays at the top level, unchanged.
    EXPECT_EQ(TopObjectNames(), (std::vector<std::string>{".E"}));
}

TEST_F(DsmParserTest, FindOrCreateNamespaceSkipsEmptyParts) {
    // Empty parts are skipped, so "a..b." creates a.b, and a second call returns the same
    // namespace. A name with nothing but dots gives a null pointer and creates nothing.
    ASSERT_EQ(ParseText(""), 1);
    DsmNamespace* ab = theDsmParser().FindOrCreateNamespace("a..b.");
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(M()->FindNamespace("a.b"), ab);
    EXPECT_EQ(theDsmParser().FindOrCreateNamespace("a.b"), ab);
    EXPECT_EQ(theDsmParser().FindOrCreateNamespace("..."), nullptr);
    EXPECT_EQ(M()->namespaces.Count(), 1);
}

TEST_F(DsmParserTest, ImportsAreReadOnceEachInOrder) {
    // b.dsm imports the main file and c.dsm again. Neither is read a second time.
    WriteText("b.dsm", "object B end;\nimport \"m.dsm\";\nimport \"c.dsm\";\n");
    WriteText("c.dsm", "object C end;\n");
    WriteText("lib/s.dsm", "object S end;\n");
    // The empty entry between the two semicolons is skipped, and the missing "nowhere" folder just
    // fails to match, so s.dsm is found in lib.
    theVarMgr().SetVar("DsmSearchPath", (dir_ + "/nowhere;;" + dir_ + "/lib").c_str());
    ASSERT_EQ(ParseText("import \"c.dsm\";\nimport \"b.dsm\";\nimport \"c.dsm\";\n"
                        "import \"s.dsm\";\nobject M end;\n"),
              1)
        << sink_.Errors();
    // The main file's own object comes first, then each imported file's objects in the order the
    // files were first imported: C, B, then S.
    EXPECT_EQ(TopObjectNames(), (std::vector<std::string>{"M", "C", "B", "S"}));
    // The same file under another text is the same file.
    WriteText("sub/d.dsm", "import \"../c.dsm\";\nimport \"./../sub/d.dsm\";\n");
    ASSERT_EQ(ParseText("import \"c.dsm\";\nimport \"./c.dsm\";\nimport \"sub/d.dsm\";\n"), 1)
        << sink_.Errors();
    EXPECT_EQ(TopObjectNames(), (std::vector<std::string>{"C"}));
}

TEST_F(DsmParserTest, ImportsWithBackslashesAndSubfoldersIntoNamespaces) {
    // A backslash in the import path works as a folder separator.
    WriteText("sub/inner/x.dsm",
              "object X end;\nobject q.Y end;\nnamespace Z object W end; end;\n");
    WriteText("sub/y.dsm", "object Y end;\n");
    const char* text = "import \"sub\\\\inner\\\\x.dsm\";\nimport \"sub/y.dsm\";\n";
    ASSERT_EQ(ParseText(text), 1) << sink_.Errors();
    EXPECT_EQ(TopObjectNames(), (std::vector<std::string>{"X", "q.Y", "Y"}));

    // With UseNamespaces set, an imported file's folders become its namespaces. A dotted object
    // name inside it, q.Y, is still counted from the root, while a nested namespace goes under the
    // folders.
    theVarMgr().SetVar("UseNamespaces", "true");
    ASSERT_EQ(ParseText(text), 1) << sink_.Errors();
    EXPECT_TRUE(M()->objects.IsEmpty());
    EXPECT_NE(M()->FindClass("sub.inner.X"), nullptr);
    EXPECT_NE(M()->FindClass("q.Y"), nullptr);  // counted from the root
    EXPECT_NE(M()->FindClass("sub.inner.Z.W"), nullptr);
    EXPECT_NE(M()->FindClass("sub.Y"), nullptr);
    // A file read into a namespace takes no extra semicolons.
    WriteText("sub/bad.dsm", "object A end;;\n");
    // At the top of a file read into a namespace, only namespace, object and import may appear.
    // The error names the imported file, not the main one.
    EXPECT_EQ(ParseText("import \"sub/bad.dsm\";\n"), 0);
    EXPECT_NE(sink_.Errors().find("Expecting one of [namespace, object, import], but found ';'"),
              std::string::npos);
    EXPECT_EQ(badFile_.Text(), dir_ + "/sub/bad.dsm");
}

TEST_F(DsmParserTest, MissingImportIsAFileError) {
    // A missing import is a file error, not a syntax error. The model is dropped, offset and line
    // are 0, and the message gives the import's line, the importing file and the system's reason.
    EXPECT_EQ(ParseText("object A end;\nimport \"gone.dsm\";\n"), 0);
    EXPECT_EQ(Status(), "file-error");
    EXPECT_EQ(M(), nullptr);
    EXPECT_EQ(badFile_.Text(), dir_ + "/gone.dsm");
    EXPECT_EQ(sink_.Errors(), "The file '" + dir_ +
                                  "/gone.dsm' cannot be loaded, imported on "
                                  "line 2 of '" +
                                  dir_ + "/m.dsm': No such file or directory.\n");
    EXPECT_EQ(offset_, 0);
    EXPECT_EQ(line_, 0);

    // A main file that does not exist is a file error too.
    EXPECT_EQ(Parse(dir_ + "/none.dsm"), 0);
    EXPECT_EQ(Status(), "file-error");
}

TEST_F(DsmParserTest, EmptyImportIsSkippedWithAWarning) {
    WriteText("c.dsm", "object C end;\n");
    // An empty import path adds nothing. It raises a single level 2 warning that names the line
    // and the importing file, and parsing goes on to the next import.
    ASSERT_EQ(ParseText("object A end;\nimport \"\";\nimport \"c.dsm\";\n"), 1);
    EXPECT_EQ(TopObjectNames(), (std::vector<std::string>{"A", "C"}));
    ASSERT_EQ(sink_.messages.size(), 1u);
    EXPECT_EQ(sink_.messages[0].first, 2);
    EXPECT_NE(sink_.messages[0].second.find("line 2"), std::string::npos);
    EXPECT_NE(sink_.messages[0].second.find(dir_ + "/m.dsm"), std::string::npos);
}

TEST_F(DsmParserTest, RefusedLanguageWords) {
    // With NoCxxKeywords set to "true", a C++ word lexes as a language keyword and is refused
    // wherever an identifier is required.
    theVarMgr().SetVar("NoCxxKeywords", "true");
    EXPECT_EQ(ParseText("object template end;"), 0);
    EXPECT_EQ(sink_.Errors(),
              "Expecting one of [identifier, str_literal], but found 'template' (type = "
              "language_keyword) on line 1.\n");
    EXPECT_EQ(ParseText("object A x : virtual; end;"), 0);
    EXPECT_EQ(ParseText("object A friend : int; end;"), 0);
    // Quoting works around the check, and characteristic names such as class and union are still
    // accepted.
    EXPECT_EQ(ParseText("object \"template\" \"friend\" : \"virtual\"; end [class, union = x];"), 1)
        << sink_.Errors();
    // The uppercase value "TRUE" leaves the check off, so template parses again.
    theVarMgr().SetVar("NoCxxKeywords", "TRUE");
    EXPECT_EQ(ParseText("object template end;"), 1);
    theVarMgr().SetVar("NoJavaKeywords", "true");
    EXPECT_EQ(ParseText("object synchronized end;"), 0);
    theVarMgr().SetVar("NoAdaKeywords", "true");
    EXPECT_EQ(ParseText("object Begin end;"), 0);
}

TEST_F(DsmParserTest, GivenModelIsFilledAndNeverDeleted) {
    // A model the caller passes in is filled on success and returned by M(). On any failure M()
    // gives nothing, but the model stays alive and still holds what the earlier parse put in it,
    // so the caller must delete it.
    auto* mine = new DsmObjectModel;
    os::FileSystem& disk = os::RealFileSystem();
    std::string good = WriteText("g.dsm", "object G end;\n");
    ASSERT_TRUE(theDsmParser().ParseFile(good.c_str(), disk, mine).Ok());
    EXPECT_EQ(M(), mine);
    EXPECT_NE(mine->FindClass("G"), nullptr);
    std::string broken = WriteText("b.dsm", "object end;\n");
    EXPECT_EQ(theDsmParser().ParseFile(broken.c_str(), disk, mine).status,
              CompileStatus::kSyntaxError);
    EXPECT_EQ(M(), nullptr);
    EXPECT_EQ(mine->objects.Count(), 1);  // still alive: the caller deletes it
    std::string missing = dir_ + "/nothing.dsm";
    EXPECT_EQ(theDsmParser().ParseFile(missing.c_str(), disk, mine).status,
              CompileStatus::kFileError);
    EXPECT_EQ(M(), nullptr);
    delete mine;
}

TEST_F(DsmParserTest, RuleFlagsAreResetByEveryParse) {
    ASSERT_EQ(ParseText("pragma disable_rule(unique_obj_names, \"parent_obj_in_model\" other);\n"
                        "object A pragma disable_rule(unique_attr_names); end;\n"),
              1);
    EXPECT_EQ(theDsmParser().uniqueObjNames, 0);
    EXPECT_EQ(theDsmParser().uniqueAttrNames, 1);
    EXPECT_EQ(theDsmParser().parentObjInModel, 0);
    EXPECT_EQ(theDsmParser().foreignTypedefUsage, 1);
    // The next parse sets every flag back to 1.
    ASSERT_EQ(ParseText(""), 1);
    EXPECT_EQ(theDsmParser().uniqueObjNames, 1);
    EXPECT_EQ(theDsmParser().parentObjInModel, 1);
}

TEST_F(DsmParserTest, AddBuiltinTypes) {
    // The C++ built-in names skip int, which is already an object, and char, which is already a
    // foreign definition. The new ones go after the existing char, in a fixed order, and have no
    // source line.
    ASSERT_EQ(ParseText("object int end;\nforeign char;\n"), 1);
    theDsmParser().AddBuiltinTypes(M(), "C++");
    std::vector<std::string> names;
    TIterator<DsmForeignDef> it = M()->ForeignDefs();
    for (DsmForeignDef* f = it.First(); f; f = it.Next()) names.push_back(f->name.Text());
    EXPECT_EQ(names, (std::vector<std::string>{"char", "bool", "BOOL", "unsigned", "short", "long",
                                               "float", "double", "string"}));
    DsmForeignDef* str = nullptr;
    DsmForeignDef* shrt = nullptr;
    for (DsmForeignDef* f = it.First(); f; f = it.Next()) {
        if (f->name.Str() == "string") str = f;
        if (f->name.Str() == "short") shrt = f;
    }
    ASSERT_TRUE(str && shrt);
    // Among the built-ins, string is marked as passed by reference, while short gets no use_ref
    // and no type_decl.
    EXPECT_STREQ(str->NamedString(IStr("use_ref")), "true");
    EXPECT_STREQ(str->NamedString(IStr("is_builtin")), "true");
    EXPECT_EQ(shrt->NamedString(IStr("use_ref")), nullptr);
    EXPECT_EQ(shrt->NamedString(IStr("type_decl")), nullptr);
    EXPECT_EQ(shrt->sourceLine, 0);

    int before = M()->foreignDefs.Count();
    theDsmParser().AddBuiltinTypes(M(), "Java");
    EXPECT_EQ(M()->foreignDefs.Count(),
              before + 6);  // int is an object, double and float are there
    // Ada adds 3 more names on top of the earlier ones. A language the parser does not know adds
    // nothing.
    theDsmParser().AddBuiltinTypes(M(), "ada");
    EXPECT_EQ(M()->foreignDefs.Count(), before + 9);
    theDsmParser().AddBuiltinTypes(M(), "cobol");
    EXPECT_EQ(M()->foreignDefs.Count(), before + 9);
}

// Every prefix of a model that uses the whole grammar, and random damage to it,
// must end in a clean success or a syntax error.
TEST_F(DsmParserTest, MalformedInputsNeverCrashOrHang) {
    // Uses every top-level and member form at least once; the first assertion shows the text
    // parses as a whole.
    const std::string full =
        "-- all constructs\n"
        "pragma options(a, \"b\") [x];\n"
        "foreign F [use_ref, type_decl = \"int *\"];\n"
        "T = \"unsigned int\"\n"
        "events: go, stop;\n"
        "literal Lit [uid = u1] {{ text &#123;\n line }};\n"
        "inst : A (k = v, j = \"w\") [c];\n"
        "mf(p : int = {{ d }}, q : ref A [z],) : long [m] {{ body\n}};\n"
        "state Top go => Top [t]; action : act [a = {{x}}] {{ do\n it }}; end [s];\n"
        "process P flow f1 from Q [f]; flow f2 to R; end;\n"
        "namespace N object NA end; namespace M end; end;\n"
        "object A parent B [p], C\n"
        "  a : int = \"1\" [k = v];\n"
        "  b : ref A = {{ init\n more }};\n"
        "  g(x : A, y : int) : A;\n"
        "  class Inner end;\n"
        "end [q = x];\n"
        "object B end; object C end;\n";
    ASSERT_EQ(ParseText(full), 1) << sink_.Errors();
    // Every prefix of the full model must either parse or end in a syntax error, never any other
    // status.
    for (size_t n = 0; n < full.size(); ++n) {
        int r = ParseText(full.substr(0, n));
        EXPECT_TRUE(r == 1 || Status() == "syntax-error") << n;
    }
    // A fixed seed makes every run apply the same damage, so a failure can be repeated.
    std::mt19937 rng(12345);
    // The junk characters are punctuation that the grammar uses, whitespace, two bytes above 127,
    // and letters.
    const char junk[] =
        "{}[]();:,=>\"\\-\n\r\t \x80\xff"
        "abc";
    for (int round = 0; round < 300; ++round) {
        std::string text = full;
        // Each round makes 1 to 4 edits: replace one character, erase 1 to 8, or insert one.
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t at = rng() % text.size();
            switch (rng() % 3) {
            case 0: text[at] = junk[rng() % (sizeof junk - 1)]; break;
            case 1: text.erase(at, 1 + rng() % 8); break;
            default: text.insert(at, 1, junk[rng() % (sizeof junk - 1)]); break;
            }
            // The text is kept non-empty so that rng() % text.size() never divides by zero on the
            // next edit.
            if (text.empty()) text = "x";
        }
        int r = ParseText(text);
        EXPECT_TRUE(r == 1 || Status() == "syntax-error") << text;
    }
}

}  // namespace
