#include "template/output_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "foundation/varmgr.h"
#include "model/dsm_parser.h"
#include "model/object_model.h"
#include "model/values.h"
#include "platform/memory_file_system.h"
#include "platform/os_dir.h"
#include "template/generation_run.h"
#include "tests/template/support/tem_test_support.h"

namespace fs = std::filesystem;

namespace {

using temtest::ReadBytes;

// Each test runs in a fresh directory that is also the current directory (the
// fallback file "noname.xxx" lands there) with a current model installed.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldCwd_ = os::GetCwd();
        ASSERT_TRUE(os::SetCwd(dir_.Path().string()));
        AVarMgr& vars = theVarMgr();
        vars.SetVar("CGenOutdir", "out");
        vars.SetVar("StripReturns", "false");
        vars.SetVar("TraceTemLines", "false");
        vars.SetVar("MakeBackupFiles", "true");
        vars.SetVar("BackupFileMap", "h bkh hxx bkh cpp bkc cxx bkc c bkc");
        vars.SetVar("ShowFileNames", "false");
        fs::create_directories(dir_.Path() / "out");
        theDsmParser().model = new DsmObjectModel;
        file().lines = 0;
        file().files = 0;
        GenIndentLevel() = 0;
    }
    void TearDown() override {
        file().Close();
        file().SetPath(AString());
        delete theDsmParser().model;
        theDsmParser().model = nullptr;
        os::SetCwd(oldCwd_);
    }

    static GenOutputFile& file() { return theGenOutputFile(); }
    fs::path At(const std::string& rel) const { return dir_.Path() / rel; }
    std::string Orphans() const {
        std::string all;
        TIterator<DsmLiteralText> it = theDsmParser().model->OrphanLiterals();
        for (DsmLiteralText* l = it.First(); l; l = it.Next())
            all += std::string(l->name.Text()) + "=" + l->text.Text() + ";";
        return all;
    }

    temtest::TempDir dir_;
    temtest::MessageCapture messages_;
    std::string oldCwd_;
};

TEST(MakeOutputPath, JoinsUnderTheDirectoryUnlessTheNameIsAPathOfItsOwn) {
    struct Case {
        const char* dir;
        const char* name;
        const char* expected;
    } cases[] = {
        {"out", "a.h", "out/a.h"},         {"out", "sub\\a.h", "sub\\a.h"},
        {"out", "/abs/a.h", "/abs/a.h"},   {"", "a.h", "a.h"},
        {nullptr, "a.h", "a.h"},           {"C:/gen", "a.h", "C:/gen/a.h"},
        {"C:/gen/", "a.h", "C:/gen/a.h"},  {"out\\", "a.h", "out\\a.h"},
        {"out", "sub/a.h", "out/sub/a.h"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(MakeOutputPath(c.dir, c.name).Text(), c.expected)
            << (c.dir ? c.dir : "(null)") << " + " << c.name;
}

TEST(MakeBackupPath, ReplacesTheLastExtensionBesideTheFile) {
    const char* map = "h bkh hxx bkh cpp bkc cxx bkc c bkc";
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"out/a.cpp", "out/a.bkc"},
        {"out/a.java", "out/a.bak"},
        {"C:\\out\\a.h", "C:\\out\\a.bkh"},
        {"x.test.cpp", "x.test.bkc"},  // distinct from x.impl.cpp's backup
        {"x.impl.cpp", "x.impl.bkc"},
        {"out/Makefile", "out/Makefile.bak"},
        {"my.dir/file", "my.dir/file.bak"},
        {"out/.profile", "out/.profile.bak"},
        {"out/a.CPP", "out/a.bak"},  // extensions compare exactly
    };
    for (const Case& c : cases)
        EXPECT_STREQ(MakeBackupPath(AString(c.path), map).Text(), c.expected) << c.path;
    EXPECT_STREQ(MakeBackupPath(AString("a.c"), "").Text(), "a.bak");
}

TEST_F(OutputFileTest, LinesEndWithCrLfOrLfAndAreCounted) {
    file().Open("a.txt");
    file().WriteLine(AString("one"), 1, 3);
    file().WriteLine(AString("tw"), 0, 4);
    file().WriteLine(AString("o"), 1, 4);
    theVarMgr().SetVar("StripReturns", "true");
    file().Open("b.txt");
    file().WriteLine(AString("x"), 1, 5);
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/a.txt")), "one\r\ntwo\r\n");
    EXPECT_EQ(ReadBytes(At("out/b.txt")), "x\n");
    EXPECT_EQ(file().lines, 3);
    EXPECT_EQ(file().files, 2);
    EXPECT_TRUE(messages_.lines.empty()) << messages_.Joined();
}

TEST_F(OutputFileTest, IndentGoesOnceBeforeTheLineAndTraceBeforeTheIndent) {
    theVarMgr().SetVar("TraceTemLines", "true");
    file().Open("a.txt");
    GenIndentLevel() = 4;
    EXPECT_EQ(file().NextColumn(), 5);
    file().WriteLine(AString("ab"), 0, 12);
    EXPECT_EQ(file().column, 7);
    file().WriteLine(AString("cd"), 1, 0);
    file().WriteLine(AString("ef"), 1, 13);
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/a.txt")), " ( 12 )     abcd\r\n ( 13 )     ef\r\n");
}

// Text lines lend their buffer to the file, which writes text and line end at once: the
// bytes, the counts and the sections seen must be those of WriteLine, and the buffer
// must come back as it was lent. On the disk most pieces go straight into the stream's
// buffer, long ones and those at its end through its writes; the memory double takes
// every piece through its writes.
TEST_F(OutputFileTest, ALentLineIsWrittenAndCountedAsAnyLine) {
    const std::string nearlyFull(65530, 'n');
    const std::string tooLong(70000, 'w');
    struct Piece {
        const char* text;
        int newline;
        int indent;
    } pieces[] = {
        {"// BEGIN-", 0, 0},
        {"UID. kept", 1, 0},
        {"", 1, 40},
        {"k", 0, 3},
        {"\nin\r", 1, 3},
        {"// END-UID. kept", 1, 0},
        {"x\ny", 1, 0},
        {nearlyFull.c_str(), 1, 0},
        {"ab", 0, 0},
        {"cdef", 1, 2},
        {"g\nh", 0, 0},
        {tooLong.c_str(), 0, 0},
        {"i", 1, 0},
        {tooLong.c_str(), 1, 1},
        {"BEGIN-UID. tail", 0, 0},
    };
    const std::string old =
        "// BEGIN-UID. kept\nold\n// END-UID. kept\n"
        "BEGIN-UID. gone\ng\nEND-UID. gone\n";
    for (const char* strip : {"false", "true"}) {
        theVarMgr().SetVar("StripReturns", strip);
        std::string written[4];
        int lines[4];
        int columns[4];
        for (int way = 0; way < 4; ++way) {
            const bool lent = way % 2 != 0;
            const bool inMemory = way >= 2;
            const std::string name = lent ? "lent.h" : "plain.h";
            os::MemoryFileSystem memory;
            GenerationRun run(memory, AString("out"), theDsmParser().model, RunLimits());
            std::optional<ActiveGenerationRun> active;
            if (inMemory) {
                active.emplace(run);
                memory.AddFile("out/" + name, old);
            } else {
                dir_.Write("out/" + name, old);
                fs::remove(At("out/" + name + ".lost"));
            }
            file().lines = 0;
            file().Open(name.c_str());
            file().NoteSectionRead("kept");  // as a template's <literal.kept> does
            for (const Piece& p : pieces) {
                GenIndentLevel() = p.indent;
                AString text(p.text);
                if (lent) {
                    file().WriteLineOf(text, p.newline, 7);
                    EXPECT_STREQ(text.Text(), p.text);
                } else {
                    file().WriteLine(text, p.newline, 7);
                }
            }
            lines[way] = file().lines;
            columns[way] = file().column;
            file().Close();
            const std::string path = "out/" + name;
            if (inMemory) {
                const std::string* bytes = memory.FileBytes(path);
                const std::string* lost = memory.FileBytes(path + ".lost");
                written[way] = (bytes ? *bytes : "") + "|" + (lost ? *lost : "");
            } else {
                written[way] = ReadBytes(At(path)) + "|" + ReadBytes(At(path + ".lost"));
            }
        }
        for (int way = 1; way < 4; ++way) {
            EXPECT_EQ(written[way], written[0]) << strip << " " << way;
            EXPECT_EQ(lines[way], lines[0]) << strip << " " << way;
            EXPECT_EQ(columns[way], columns[0]) << strip << " " << way;
        }
        const std::string end = strip[0] == 't' ? "\n" : "\r\n";
        EXPECT_NE(written[0].find(std::string(40, ' ') + end), std::string::npos);
        EXPECT_NE(written[0].find(end + "abcdef" + end + "g\nh" + tooLong + "i" + end + " " +
                                  tooLong + end + "BEGIN-UID. tail|BEGIN-UID. gone" + end + "g" +
                                  end + "END-UID. gone" + end),
                  std::string::npos)
            << strip;
        EXPECT_EQ(lines[0], 12) << strip;
        EXPECT_EQ(columns[0], 16) << strip;
    }
}

TEST_F(OutputFileTest, OpeningTheOpenFileAgainKeepsWritingIntoIt) {
    file().Open("a.txt");
    file().WriteLine(AString("1"), 1, 0);
    GenIndentLevel() = 2;
    file().Open("a.txt");
    EXPECT_EQ(GenIndentLevel(), 2);
    file().WriteLine(AString("2"), 1, 0);
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/a.txt")), "1\r\n  2\r\n");
    EXPECT_EQ(file().files, 1);
    // Opening it again once closed starts it afresh.
    file().Open("a.txt");
    EXPECT_EQ(GenIndentLevel(), 0);
    file().WriteLine(AString("3"), 1, 0);
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/a.txt")), "3\r\n");
}

TEST_F(OutputFileTest, WritingWithoutAnOpenFileGoesToNoname) {
    file().WriteLine(AString("lost"), 1, 0);
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/noname.xxx")), "lost\r\n");
}

TEST_F(OutputFileTest, SectionsAreHandedToTheModelWithTheOutputsLineEnd) {
    dir_.Write(
        "out/a.h",
        "head\r\n// BEGIN-UID. 17 user code\r\n  x = 1;   \r\n\r\n  y = 2;\r\n// END-UID. 17\r\n"
        "/* BEGIN-UID. empty */\n/* END-UID. empty */\n");
    file().Open("a.h");
    EXPECT_EQ(Orphans(), "17=  x = 1;\r\n\r\n  y = 2;;empty=;");
    file().Close();

    theVarMgr().SetVar("StripReturns", "true");
    dir_.Write("out/b.h", "BEGIN-UID. u\r\nl1\r\nl2\r\nEND-UID. u\r\n");
    file().Open("b.h");
    EXPECT_EQ(Orphans(), "u=l1\nl2;");
    for (const std::string& line : messages_.lines)
        EXPECT_EQ(line.rfind("W: The hand-written section", 0), 0u) << line;
}

TEST_F(OutputFileTest, TheOldFileIsBackedUpOnlyWhenItHeldASection) {
    dir_.Write("out/a.cpp", "BEGIN-UID. u\nkeep\nEND-UID. u\n");
    dir_.Write("out/plain.cpp", "no sections\n");
    file().Open("a.cpp");
    file().Open("plain.cpp");
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/a.bkc")), "BEGIN-UID. u\nkeep\nEND-UID. u\n");
    EXPECT_FALSE(fs::exists(At("out/plain.bkc")));

    theVarMgr().SetVar("MakeBackupFiles", "TRUE");
    dir_.Write("out/b.cpp", "BEGIN-UID. u\nkeep\nEND-UID. u\n");
    file().Open("b.cpp");
    file().Close();
    EXPECT_FALSE(fs::exists(At("out/b.bkc")));
}

TEST_F(OutputFileTest, SectionsTheNewFileNoLongerHoldsAreSavedBesideIt) {
    dir_.Write("out/a.h",
               "// BEGIN-UID. kept\r\nk\r\n// END-UID. kept\r\n"
               "-- BEGIN-UID. gone x\r\n  hand   \r\n-- END-UID. gone\r\n");
    file().Open("a.h");
    // Text inside a section is not a section of its own.
    file().WriteLine(AString("// BEGIN-UID. other"), 1, 0);
    file().WriteLine(AString("BEGIN-UID. gone"), 1, 0);
    file().WriteLine(AString("// END-UID. other"), 1, 0);
    // Not read, but written again as it was, with other blanks around it.
    file().WriteLine(AString("// BEGIN-UID. kept"), 1, 0);
    file().WriteLine(AString("  k "), 1, 0);
    file().WriteLine(AString("// END-UID. kept"), 1, 0);
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/a.h.lost")),
              "-- BEGIN-UID. gone x\r\n  hand   \r\n-- END-UID. gone\r\n");
    ASSERT_EQ(messages_.lines.size(), 1u) << messages_.Joined();
    EXPECT_EQ(messages_.lines[0],
              "W: The hand-written section 'gone' of 'out/a.h' is no longer generated; it was "
              "saved in 'out/a.h.lost'.");

    // Closing again adds nothing.
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/a.h.lost")),
              "-- BEGIN-UID. gone x\r\n  hand   \r\n-- END-UID. gone\r\n");

    // A file left alone (malformed sections) loses nothing.
    messages_.lines.clear();
    dir_.Write("out/bad.h", "BEGIN-UID. a\nx\nBEGIN-UID. b\ny\n");
    file().Open("bad.h");
    file().Close();
    EXPECT_FALSE(fs::exists(At("out/bad.h.lost")));
    EXPECT_FALSE(fs::exists(At("noname.xxx.lost")));
}

TEST_F(OutputFileTest, ASectionWrittenInPiecesIsKeptAndOnlyTheLastOneCountsAtTheEnd) {
    dir_.Write("out/a.h",
               "BEGIN-UID. split\nx\nEND-UID. split\nBEGIN-UID. last\ny\nEND-UID. last\n"
               "BEGIN-UID. gone\nz\nEND-UID. gone\nBEGIN-UID. multi\nEND-UID. multi\n");
    file().Open("a.h");
    file().NoteSectionRead("split");
    file().NoteSectionRead("last");
    file().WriteLine(AString("// BEGIN-"), 0, 0);
    file().WriteLine(AString("UID. split"), 1, 0);
    file().WriteLine(AString("END-UID. split"), 1, 0);
    file().WriteLine(AString("x\nBEGIN-UID. multi\nEND-UID. multi"), 1, 0);
    file().WriteLine(AString("BEGIN-UID. last"), 0, 0);  // no line end at the end of the file
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/a.h.lost")), "BEGIN-UID. gone\r\nz\r\nEND-UID. gone\r\n");
    ASSERT_EQ(messages_.lines.size(), 1u) << messages_.Joined();
}

// The sections the new file holds are known from what was written, unless the
// file changed by other means: then it is read back, and nothing is reported
// lost that the file holds, nor kept that it does not.
TEST_F(OutputFileTest, AFileChangedByOtherMeansIsReadBackForItsSections) {
    const std::string old = "BEGIN-UID. in\nx\nEND-UID. in\n";
    dir_.Write("out/ins.txt", old);

    // Inserted into the file itself.
    dir_.Write("out/a.txt", old);
    file().Open("a.txt");
    file().WriteLine(AString("//MARK"), 1, 0);
    file().WriteLine(AString("//MARK"), 1, 0);
    int flag = 1;
    file().InsertFile("a.txt", "ins.txt", "//MARK", flag);
    EXPECT_EQ(flag, 1);
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/a.txt")), "//MARK\r\n" + old + "//MARK\r\n");

    // Changed by a command after the flush that lets it look.
    dir_.Write("out/b.txt", old);
    file().Open("b.txt");
    file().WriteLine(AString("start"), 1, 0);
    ASSERT_TRUE(file().Flush());
    EXPECT_EQ(ReadBytes(At("out/b.txt")), "start\r\n");
    std::ofstream(At("out/b.txt"), std::ios::app) << old;
    file().Close();
    EXPECT_FALSE(fs::exists(At("out/a.txt.lost")));
    EXPECT_FALSE(fs::exists(At("out/b.txt.lost")));
    EXPECT_TRUE(messages_.lines.empty()) << messages_.Joined();

    // Changed so that it holds the uid with another text, which the run never read.
    dir_.Write("out/d.txt", old);
    file().Open("d.txt");
    ASSERT_TRUE(file().Flush());
    std::ofstream(At("out/d.txt"), std::ios::app) << "BEGIN-UID. in\ny\nEND-UID. in\n";
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/d.txt.lost")), "BEGIN-UID. in\r\nx\r\nEND-UID. in\r\n");
    ASSERT_EQ(messages_.lines.size(), 1u) << messages_.Joined();
    EXPECT_EQ(messages_.lines[0],
              "W: The hand-written section 'in' of 'out/d.txt' was replaced: the template wrote "
              "the section 'in' without reading it; it was saved in 'out/d.txt.lost'.");
    messages_.lines.clear();

    // A file whose new text did not all reach it is put back as it was: its sections are
    // where they were, and nothing goes to ".lost".
    os::MemoryFileSystem memory;
    GenerationRun run(memory, AString("out"), theDsmParser().model, RunLimits());
    const ActiveGenerationRun active(run);
    memory.AddFile("out/c.txt", old);
    memory.SetFileSizeLimit(40);
    file().Open("c.txt");
    file().WriteLine(AString(std::string(30, 'x').c_str()), 1, 0);
    file().WriteLine(AString("BEGIN-UID. in"), 1, 0);
    file().WriteLine(AString("END-UID. in"), 1, 0);
    file().Close();
    EXPECT_EQ(*memory.FileBytes("out/c.txt"), old);
    EXPECT_EQ(memory.FileBytes("out/c.txt.lost"), nullptr);
    EXPECT_EQ(messages_.lines,
              std::vector<std::string>{"E: The file 'out/c.txt' cannot be written: File too "
                                       "large.\nIt is left as it was."});
}

// A failed rewrite is back as it was when its error is reported, not only once the
// file is closed: a host shows the message while the run waits on it. Rewritten in
// place, through a temporary, or made by the run (gone again).
TEST_F(OutputFileTest, AFailedRewriteIsPutBackBeforeItIsReported) {
    const std::string sections = "BEGIN-UID. in\nold in\nEND-UID. in\n";
    const struct {
        const char* backups;
        std::string old;  // empty: no file before the run
    } cases[] = {{"true", "old text\n"}, {"false", sections}, {"true", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("backups: ") + c.backups + ", old: " + c.old);
        theVarMgr().SetVar("MakeBackupFiles", c.backups);
        os::MemoryFileSystem memory;
        GenerationRun run(memory, AString("out"), theDsmParser().model, RunLimits());
        const ActiveGenerationRun active(run);
        file().StartRun();
        memory.MakeDirs("out");
        if (!c.old.empty()) memory.AddFile("out/c.txt", c.old);
        // What the file holds as each message arrives.
        struct Watch : MsgHandler {
            void Message(int, const char* text) override {
                const std::string* bytes = fs->FileBytes("out/c.txt");
                seen.push_back(std::string(text) + " | " + (bytes ? *bytes : "(none)"));
            }
            os::MemoryFileSystem* fs = nullptr;
            std::vector<std::string> seen;
        } watch;
        watch.fs = &memory;
        memory.SetFileSizeLimit(40);
        SetMsgHandler(&watch);
        file().Open("c.txt");
        file().NoteSectionRead("in");
        for (int line = 0; line < 6; ++line)
            file().WriteLine(AString("a line of the new text"), 1, 0);
        const std::vector<std::string> beforeClose = watch.seen;
        file().Close();
        SetMsgHandler(&messages_);
        // Without a backup, the journal cannot hold the old text either: the file is
        // refused before its first byte is overwritten.
        const std::string error =
            c.old == sections
                ? "The file 'out/c.txt' is left as it was: no copy of its hand-written text can "
                  "be kept in 'out/.vexo-run' while it is rewritten: File too large.\nThe text "
                  "up to the next file is not written."
                : "The file 'out/c.txt' cannot be written: File too large.\nIt is "
                  "left as it was.";
        EXPECT_EQ(beforeClose,
                  std::vector<std::string>{error + " | " + (c.old.empty() ? "(none)" : c.old)});
        EXPECT_EQ(watch.seen, beforeClose);
        const std::string* bytes = memory.FileBytes("out/c.txt");
        EXPECT_EQ(bytes ? *bytes : "", c.old);
    }
}

// A disk that fills up at any write of a run: every file is either its whole new
// text or byte for byte its old one, with no ".lost" but a whole one; each file
// left as it was is reported with the system's reason and counted as not written.
// Without backups, files with sections are written through a temporary: none is left.
TEST_F(OutputFileTest, AWriteThatFailsLeavesEachFileWholeOldOrNew) {
    for (const char* backups : {"true", "false"}) {
        SCOPED_TRACE(std::string("backups: ") + backups);
        theVarMgr().SetVar("MakeBackupFiles", backups);
        const std::string oldA = "head\nBEGIN-UID. a\nhand a\nEND-UID. a\n";
        const std::string oldB =
            "BEGIN-UID. kept\nhand k\nEND-UID. kept\nBEGIN-UID. gone\nhand g\n"
            "END-UID. gone\n";
        const std::string newA = "new head\r\nBEGIN-UID. a\r\nhand a\r\nEND-UID. a\r\n";
        const std::string newB = "BEGIN-UID. kept\r\nhand k\r\nEND-UID. kept\r\n";
        const std::string lostB = "BEGIN-UID. gone\r\nhand g\r\nEND-UID. gone\r\n";
        const std::string newC = "made\r\n";
        bool wholeRun = false;
        for (long writes = 0; !wholeRun; ++writes) {
            SCOPED_TRACE("writes before the disk is full: " + std::to_string(writes));
            ASSERT_LT(writes, 40);
            os::MemoryFileSystem memory;
            GenerationRun run(memory, AString("out"), theDsmParser().model, RunLimits());
            const ActiveGenerationRun active(run);
            memory.AddFile("out/a.h", oldA);
            memory.AddFile("out/b.h", oldB);
            messages_.lines.clear();
            file().StartRun();
            file().files = 0;
            memory.FailWritesAfter(writes);
            const struct {
                const char* name;
                const char* read;
                std::vector<const char*> lines;
            } outputs[] = {
                {"a.h", "a", {"new head", "BEGIN-UID. a", "hand a", "END-UID. a"}},
                {"b.h", "kept", {"BEGIN-UID. kept", "hand k", "END-UID. kept"}},
                {"c.h", nullptr, {"made"}},
            };
            for (const auto& output : outputs) {
                file().Open(output.name);
                if (output.read) file().NoteSectionRead(output.read);
                for (const char* line : output.lines) file().WriteLine(AString(line), 1, 0);
            }
            file().Close();

            int left = 0;
            auto check = [&](const char* path, const std::string& was, const std::string& now) {
                const std::string* bytes = memory.FileBytes(path);
                const bool isNew = bytes && *bytes == now;
                if (!isNew) ++left;
                if (was.empty())
                    EXPECT_TRUE(isNew || !bytes) << path;
                else
                    EXPECT_TRUE(isNew || (bytes && *bytes == was)) << path << ": " << *bytes;
                const std::string error = "E: The file 'out/" + std::string(path).substr(4) +
                                          "' cannot be written: No space left on device.\nIt is "
                                          "left as it was.";
                // A backup that the full disk refuses leaves the file as it was too.
                const std::string name = std::string(path).substr(4);
                const std::string backupError =
                    "E: Failed to create backup file 'out/" + name.substr(0, name.size() - 2) +
                    ".bkh' before\nreplacing 'out/" + name +
                    "': No space left on device.\nThe file is left as it was; the text up to the "
                    "next file is not written.";
                // So does a journal that cannot keep the copy of its old text.
                const std::string journalError =
                    "E: The file 'out/" + name +
                    "' is left as it was: no copy of its hand-written text can be kept in "
                    "'out/.vexo-run' while it is rewritten: No space left on device.\nThe text up "
                    "to the next file is not written.";
                const bool reported =
                    std::count(messages_.lines.begin(), messages_.lines.end(), error) +
                        std::count(messages_.lines.begin(), messages_.lines.end(), backupError) +
                        std::count(messages_.lines.begin(), messages_.lines.end(), journalError) ==
                    1;
                return std::pair<bool, bool>{isNew, reported};
            };
            const auto [aNew, aReported] = check("out/a.h", oldA, newA);
            const auto [bNew, bReported] = check("out/b.h", oldB, newB);
            const auto [cNew, cReported] = check("out/c.h", "", newC);
            EXPECT_NE(aNew, aReported);
            EXPECT_NE(cNew, cReported);
            const std::string* lost = memory.FileBytes("out/b.h.lost");
            if (bNew) {
                ASSERT_NE(lost, nullptr);
                EXPECT_EQ(*lost, lostB);
            } else {
                EXPECT_TRUE(lost == nullptr || lost->empty());
                const bool lostRefused =
                    std::count(messages_.lines.begin(), messages_.lines.end(),
                               "E: The file 'out/b.h' is left as it was: the hand-written sections "
                               "that its new text drops could not be saved in 'out/b.h.lost': No "
                               "space left on device.") == 1;
                EXPECT_NE(bReported, lostRefused) << messages_.Joined();
            }
            // A section is never reported as saved nowhere: its file is put back.
            for (const std::string& line : messages_.lines)
                EXPECT_TRUE(line.find("could not be saved in") == std::string::npos ||
                            line.find("is left as it was") != std::string::npos)
                    << line;
            EXPECT_EQ(file().unopened, left);
            EXPECT_EQ(file().files, 3 - left);
            for (const std::string& path : memory.FilePaths())
                EXPECT_EQ(path.find(".vexo-tmp-"), std::string::npos) << path;
            wholeRun = left == 0;
        }
    }
}

// Every file is rewritten in place; before its first byte is overwritten, the folder's
// journal says where its hand-written text is whole: its backup, or the journal itself.
// A flush shows the file as written so far. The journal goes at the end of the run.
TEST_F(OutputFileTest, AFileWithSectionsIsRewrittenInPlaceOnceItsJournalHoldsItsCopy) {
    const std::string old = "BEGIN-UID. a\nhand a\nEND-UID. a\n";
    const struct {
        const char* backups;
        std::string before;
        std::string journal;  // after the flush
    } cases[] = {
        {"false", old, "K 3 " + std::to_string(old.size()) + "\na.h" + old + "\n"},
        {"true", old, "B 3 5\na.ha.bkh\n"},
        {"false", "no sections\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("backups: ") + c.backups + ", old: " + c.before);
        theVarMgr().SetVar("MakeBackupFiles", c.backups);
        os::MemoryFileSystem memory;
        GenerationRun run(memory, AString("out"), theDsmParser().model, RunLimits());
        const ActiveGenerationRun active(run);
        memory.AddFile("out/a.h", c.before);
        messages_.lines.clear();
        file().StartRun();
        file().Open("a.h");
        file().NoteSectionRead("a");
        for (const char* line : {"BEGIN-UID. a", "hand a", "END-UID. a", "more"})
            file().WriteLine(AString(line), 1, 0);
        file().Flush();
        const std::string now = "BEGIN-UID. a\r\nhand a\r\nEND-UID. a\r\nmore\r\n";
        EXPECT_EQ(*memory.FileBytes("out/a.h"), now);
        // The journal begins with a header that binds it to its folder, from the first file.
        const std::string* journal = memory.FileBytes("out/.vexo-run");
        ASSERT_NE(journal, nullptr);
        const std::string header = journal->substr(0, journal->find('\n') + 1);
        EXPECT_EQ(header.rfind("VEXO-RUN/2 ", 0), 0u) << header;
        EXPECT_EQ(journal->substr(header.size()), c.journal);
        file().Close();
        // Done at once, and with nothing pending the journal drops the copy.
        EXPECT_EQ(*memory.FileBytes("out/.vexo-run"), header);
        memory.AddFile("out/z.h", old);
        file().Open("z.h");
        file().Close();
        file().EndRun();
        EXPECT_EQ(*memory.FileBytes("out/a.h"), now);
        EXPECT_EQ(memory.FileBytes("out/.vexo-run"), nullptr);
        messages_.lines.erase(std::remove_if(messages_.lines.begin(), messages_.lines.end(),
                                             [](const std::string& line) {
                                                 return line.find("z.h") != std::string::npos;
                                             }),
                              messages_.lines.end());
        EXPECT_TRUE(messages_.lines.empty()) << messages_.Joined();
    }
}

// Refuses to reopen one path for appending, as a disk that took it away would.
class NoReopenFileSystem : public os::MemoryFileSystem {
public:
    std::string refused;
    std::unique_ptr<os::OutputStream> OpenWrite(std::string_view path, bool append) override {
        if (append && path == refused) return nullptr;
        return MemoryFileSystem::OpenWrite(path, append);
    }
};

TEST_F(OutputFileTest, AFileNotReopenedAfterAnInsertIsSettledAtOnce) {
    NoReopenFileSystem memory;
    GenerationRun run(memory, AString("out"), theDsmParser().model, RunLimits());
    const ActiveGenerationRun active(run);
    memory.AddFile("out/a.txt", "BEGIN-UID. gone\nx\nEND-UID. gone\n");
    memory.AddFile("out/b.txt", "BEGIN-UID. b\ny\nEND-UID. b\n");
    memory.AddFile("out/t.txt", "//M\n//M\n");
    memory.AddFile("out/i.txt", "i\n");
    file().Open("a.txt");
    memory.refused = "out/a.txt";
    int flag = 1;
    file().InsertFile("t.txt", "i.txt", "//M", flag);
    EXPECT_FALSE(file().IsOpen());
    // The next file settles only its own sections.
    file().Open("b.txt");
    file().WriteLine(AString("BEGIN-UID. gone"), 1, 0);
    file().WriteLine(AString("END-UID. gone"), 1, 0);
    file().Close();
    ASSERT_NE(memory.FileBytes("out/a.txt.lost"), nullptr);
    EXPECT_EQ(*memory.FileBytes("out/a.txt.lost"), "BEGIN-UID. gone\r\nx\r\nEND-UID. gone\r\n");
    ASSERT_NE(memory.FileBytes("out/b.txt.lost"), nullptr);
    EXPECT_EQ(*memory.FileBytes("out/b.txt.lost"), "BEGIN-UID. b\r\ny\r\nEND-UID. b\r\n");
}

TEST_F(OutputFileTest, TheOldFileIsRewrittenInPlaceSoItsLinksAndModeStay) {
    const std::string old = "BEGIN-UID. u\nkeep\nEND-UID. u\nold tail that is longer\n";
    dir_.Write("out/a.cpp", old);
    fs::permissions(At("out/a.cpp"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_hard_link(At("out/a.cpp"), At("out/linked.cpp"));
    fs::create_symlink(At("out/a.cpp"), At("out/soft.cpp"));
    file().Open("soft.cpp");
    file().NoteSectionRead("u");
    file().WriteLine(AString("BEGIN-UID. u"), 1, 0);
    file().WriteLine(AString("END-UID. u"), 1, 0);
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/a.cpp")), "BEGIN-UID. u\r\nEND-UID. u\r\n");
    EXPECT_EQ(ReadBytes(At("out/linked.cpp")), "BEGIN-UID. u\r\nEND-UID. u\r\n");
    EXPECT_TRUE(fs::is_symlink(At("out/soft.cpp")));
    EXPECT_EQ(fs::status(At("out/a.cpp")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(ReadBytes(At("out/soft.bkc")), old);
    EXPECT_TRUE(messages_.lines.empty()) << messages_.Joined();
}

// A private file's copies are private from their first byte: its backup (new, or over
// an older one) and its ".lost" take its permission bits, whatever the umask.
TEST_F(OutputFileTest, ThePermissionBitsOfAFileGoToItsBackupAndLost) {
    for (const bool olderBackup : {false, true}) {
        SCOPED_TRACE(olderBackup ? "over an older backup" : "a new backup");
        fs::remove_all(At("out"));
        fs::create_directories(At("out"));
        dir_.Write("out/a.cpp", "BEGIN-UID. pw\nsecret\nEND-UID. pw\n");
        fs::permissions(At("out/a.cpp"), fs::perms::owner_read | fs::perms::owner_write);
        if (olderBackup) dir_.Write("out/a.bkc", "BEGIN-UID. pw\nolder\nEND-UID. pw\n");
        file().StartRun();
        file().Open("a.cpp");
        file().WriteLine(AString("BEGIN-UID. pw"), 1, 0);
        file().WriteLine(AString("END-UID. pw"), 1, 0);
        file().Close();
        file().EndRun();
        for (const char* copy : {"out/a.bkc", "out/a.cpp.lost"}) {
            ASSERT_TRUE(fs::exists(At(copy))) << copy;
            EXPECT_EQ(fs::status(At(copy)).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write)
                << copy;
        }
        EXPECT_EQ(ReadBytes(At("out/a.bkc")), "BEGIN-UID. pw\nsecret\nEND-UID. pw\n");
    }
}

// A backup never takes another file's hand-written text with it: over a file with
// sections of its own that the run does not write, those go to its ".lost" at the end of
// the run, with a warning; over a file the run refused to overwrite, none is made.
TEST_F(OutputFileTest, ABackupOverAnotherFilesSectionsSavesThemOrIsNotMade) {
    const std::string oldCs = "BEGIN-UID. b\nHAND-b\nEND-UID. b\n";
    os::MemoryFileSystem memory;
    GenerationRun run(memory, AString("out"), theDsmParser().model, RunLimits());
    const ActiveGenerationRun active(run);
    const auto regenerateCs = [&] {
        file().Open("A.cs");
        file().NoteSectionRead("b");
        file().WriteLine(AString("BEGIN-UID. b"), 1, 0);
        file().WriteLine(AString("END-UID. b"), 1, 0);
        file().Close();
    };

    // A.bak, generated from a class that left the model.
    memory.AddFile("out/A.cs", oldCs);
    memory.AddFile("out/A.bak", "BEGIN-UID. a\nHAND-a\nEND-UID. a\n");
    messages_.lines.clear();
    file().StartRun();
    regenerateCs();
    EXPECT_EQ(memory.FileBytes("out/A.bak.lost"), nullptr);  // not before the run ends
    file().EndRun();
    EXPECT_EQ(*memory.FileBytes("out/A.bak"), oldCs);
    ASSERT_NE(memory.FileBytes("out/A.bak.lost"), nullptr);
    EXPECT_EQ(*memory.FileBytes("out/A.bak.lost"), "BEGIN-UID. a\nHAND-a\nEND-UID. a\n");
    ASSERT_EQ(messages_.lines.size(), 1u) << messages_.Joined();
    EXPECT_EQ(messages_.lines[0],
              "W: The hand-written section 'a' of 'out/A.bak', which the backup of 'out/A.cs' "
              "replaced, was saved in 'out/A.bak.lost'.");
    EXPECT_EQ(memory.FileBytes("out/.vexo-run"), nullptr);

    // A.bak refused (a section not closed) earlier in the run.
    const std::string broken = "BEGIN-UID. a\nHAND-a\n";
    memory.AddFile("out/A.bak", broken);
    memory.AddFile("out/A.cs", oldCs);
    memory.Unlink("out/A.bak.lost");
    messages_.lines.clear();
    file().StartRun();
    file().Open("A.bak");
    file().WriteLine(AString("text"), 1, 0);
    regenerateCs();
    file().EndRun();
    EXPECT_EQ(*memory.FileBytes("out/A.bak"), broken);
    EXPECT_NE(std::find(messages_.lines.begin(), messages_.lines.end(),
                        "W: The file 'out/A.cs' is not backed up: its backup 'out/A.bak' is a "
                        "file that this run could not safely overwrite."),
              messages_.lines.end())
        << messages_.Joined();
}

// A backup made over a file that the run writes later is undone when the run
// gets there: that file is back as it was, for its sections, its lost sections
// and its appended text alike. Files kept aside go at the end of the run.
TEST_F(OutputFileTest, ABackupOverAFileTheRunWritesLaterIsUndone) {
    const std::string warning =
        "W: The file 'out/A.cs' is not backed up: its backup 'out/A.bak' is a file that this "
        "run writes. /bakext can give its extension a backup extension of its own.";
    const std::string oldCs = "BEGIN-UID. b\nHAND-b\nEND-UID. b\n";
    struct Case {
        const char* name;
        const char* before;  // A.bak before the run; null: none
        bool append;
        const char* orphans;  // of A.bak once opened; null: not asked (appended)
        const char* after;    // A.bak at the end
        const char* lost;     // A.bak.lost; null: none
    } cases[] = {
        {"sections", "BEGIN-UID. a\nHAND-a\nEND-UID. a\nBEGIN-UID. gone\nold\nEND-UID. gone\n",
         false, "a=HAND-a;gone=old;", "BEGIN-UID. a\r\nEND-UID. a\r\n",
         "BEGIN-UID. gone\r\nold\r\nEND-UID. gone\r\n"},
        {"appended", "log\n", true, nullptr, "log\nBEGIN-UID. a\r\nEND-UID. a\r\n", nullptr},
        {"none before", nullptr, false, "", "BEGIN-UID. a\r\nEND-UID. a\r\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(At("out"));
        fs::create_directories(At("out"));
        dir_.Write("out/A.cs", oldCs);
        if (c.before) dir_.Write("out/A.bak", c.before);
        messages_.lines.clear();
        file().StartRun();
        file().Open("A.cs");
        file().NoteSectionRead("b");
        file().WriteLine(AString("BEGIN-UID. b"), 1, 0);
        file().WriteLine(AString("END-UID. b"), 1, 0);
        EXPECT_EQ(ReadBytes(At("out/A.bak")), oldCs);
        if (c.append)
            file().OpenForAppend("A.bak");
        else
            file().Open("A.bak");
        if (c.orphans) {
            EXPECT_EQ(Orphans(), c.orphans);
        }
        file().NoteSectionRead("a");
        file().WriteLine(AString("BEGIN-UID. a"), 1, 0);
        file().WriteLine(AString("END-UID. a"), 1, 0);
        file().Close();
        file().EndRun();
        EXPECT_EQ(ReadBytes(At("out/A.bak")), c.after);
        ASSERT_FALSE(messages_.lines.empty());
        EXPECT_EQ(messages_.lines[0], warning);
        EXPECT_EQ(fs::exists(At("out/A.bak.lost")), c.lost != nullptr);
        if (c.lost) {
            EXPECT_EQ(ReadBytes(At("out/A.bak.lost")), c.lost);
        }
        size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(At("out")))
            entries += !entry.is_directory();
        EXPECT_EQ(entries, c.lost ? 3u : 2u);  // no file kept aside is left
    }

    // A backup over a file that the run does not write stays, and nothing is left aside.
    fs::remove_all(At("out"));
    fs::create_directories(At("out"));
    dir_.Write("out/A.cs", oldCs);
    dir_.Write("out/A.bak", "previous\n");
    messages_.lines.clear();
    file().StartRun();
    file().Open("A.cs");
    file().NoteSectionRead("b");
    file().WriteLine(AString("BEGIN-UID. b"), 1, 0);
    file().WriteLine(AString("END-UID. b"), 1, 0);
    file().Close();
    file().EndRun();
    EXPECT_EQ(ReadBytes(At("out/A.bak")), oldCs);
    EXPECT_TRUE(messages_.lines.empty()) << messages_.Joined();
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(At("out"))) entries += !entry.is_directory();
    EXPECT_EQ(entries, 2u);
}

TEST_F(OutputFileTest, NoBackupWithoutACurrentModel) {
    delete theDsmParser().model;
    theDsmParser().model = nullptr;
    dir_.Write("out/a.cpp", "BEGIN-UID. u\nkeep\nEND-UID. u\n");
    file().Open("a.cpp");
    file().Close();
    EXPECT_FALSE(fs::exists(At("out/a.bkc")));
}

TEST_F(OutputFileTest, MalformedSectionsLeaveTheFileAloneAndRedirectToNoname) {
    using namespace std::string_literals;
    const std::string utf16 =
        "E: The file 'out/bad.h' is UTF-16 text (it begins with a byte-order mark); its uid "
        "tagged sections cannot be read.";
    struct Case {
        std::string old;
        std::string message;
    } cases[] = {
        {"BEGIN-UID. a\nx\nEND-UID. b\n",
         "E: Inconsistent end-tag on the uid tagged section 'a' within file 'out/bad.h'."},
        {"BEGIN-UID. a\nx\n",
         "E: The end of the uid tagged section 'a' within file 'out/bad.h' was not found."},
        {"BEGIN-UID. a\nEND-UID. a\nBEGIN-UID. a\nEND-UID. a\n",
         "E: The uid 'a' is not unique in the file 'out/bad.h'."},
        // Text a byte-wise reader cannot take apart, even without a section.
        {"\xFF\xFEp\0l\0a\0i\0n\0\n\0"s, utf16},
        {"\xFE\xFF\0B\0E\0G\0I\0N\0-\0U\0I\0D\0.\0 \0a\0\n"s, utf16},
        {"BEGIN-UID. a\nx\0y\nz\nEND-UID. a\n"s,
         "E: The uid tagged section 'a' within file 'out/bad.h' holds a NUL byte, which a "
         "section's text cannot keep."},
    };
    for (const Case& c : cases) {
        // Each case a run of its own: a second fallback in one run is written after the first.
        file().StartRun();
        theVarMgr().SetVar("CGenOutdir", "out");
        messages_.lines.clear();
        dir_.Write("out/bad.h", c.old);
        file().Open("bad.h");
        file().WriteLine(AString("new"), 1, 0);
        // The later files go where they would have gone.
        const std::string next = "next" + std::to_string(&c - cases) + ".h";
        file().Open(next.c_str());
        file().WriteLine(AString("next"), 1, 0);
        file().Close();
        EXPECT_EQ(ReadBytes(At("out/bad.h")), c.old);
        EXPECT_EQ(ReadBytes(At("out/noname.xxx")), "new\r\n");
        EXPECT_EQ(ReadBytes(At("out/" + next)), "next\r\n");
        EXPECT_FALSE(fs::exists(At("noname.xxx")));
        EXPECT_FALSE(fs::exists(At(next)));
        EXPECT_STREQ(theVarMgr().GetVar("CGenOutdir"), "out");
        ASSERT_EQ(messages_.lines.size(), 2u) << messages_.Joined();
        EXPECT_EQ(messages_.lines[0], c.message);
        EXPECT_EQ(messages_.lines[1],
                  "E: The file 'out/bad.h' cannot be safely overwritten.\nRedirecting to "
                  "noname.xxx instead.");
        fs::remove(At("out/noname.xxx"));
    }

    // Without its output folder (the name was a full path), the fallback goes
    // into the current folder, as when a file cannot be opened.
    messages_.lines.clear();
    dir_.Write("elsewhere/bad.h", "BEGIN-UID. a\nx\n");
    theVarMgr().SetVar("CGenOutdir", "missing-dir");
    file().Open(At("elsewhere/bad.h").string().c_str());
    file().WriteLine(AString("new"), 1, 0);
    file().Close();
    EXPECT_EQ(ReadBytes(At("noname.xxx")), "new\r\n");
    EXPECT_STREQ(theVarMgr().GetVar("CGenOutdir"), "./");
}

// A file whose folder cannot take it is an error with the system's reason; its
// text goes nowhere, not to "noname.xxx", and the next file opens as usual.
TEST_F(OutputFileTest, AFileThatCannotBeOpenedIsAnErrorAndItsTextGoesNowhere) {
    dir_.Write("plain", "a plain file\n");
    fs::create_directories(At("locked"));
    fs::permissions(At("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        const char* outdir;
        const char* reason;
        bool permissionOnly;  // root writes there all the same
    } cases[] = {
        {"plain/", "Not a directory", false},
        {"missing-dir/", "No such file or directory", false},
        {"locked/", "Permission denied", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outdir);
        if (c.permissionOnly && ::geteuid() == 0) continue;
        theVarMgr().SetVar("CGenOutdir", c.outdir);
        messages_.lines.clear();
        file().StartRun();
        file().files = 0;
        // Before any file, after a file, and appended: each is refused alone.
        file().WriteLine(AString("default"), 1, 0);
        file().Open("a.h");
        file().WriteLine(AString("x"), 1, 0);
        file().OpenForAppend("b.h");
        file().WriteLine(AString("y"), 1, 0);
        const std::string dir = c.outdir;
        auto refused = [&](const char* name) {
            return "E: The file '" + dir + name + "' cannot be opened for output: " + c.reason +
                   ".\nThe text up to the next file is not written.";
        };
        EXPECT_EQ(messages_.lines, (std::vector<std::string>{refused("noname.xxx"), refused("a.h"),
                                                             refused("b.h")}));
        EXPECT_EQ(file().unopened, 3);
        EXPECT_EQ(file().files, 0);
        EXPECT_FALSE(fs::exists(At("noname.xxx")));
        EXPECT_FALSE(fs::exists(At("out/noname.xxx")));
        EXPECT_EQ(ReadBytes(At("plain")), "a plain file\n");

        theVarMgr().SetVar("CGenOutdir", "out");
        file().Open("good.h");
        file().WriteLine(AString("fine"), 1, 0);
        file().Close();
        EXPECT_EQ(ReadBytes(At("out/good.h")), "fine\r\n");
        EXPECT_EQ(file().files, 1);
    }
    fs::permissions(At("locked"), fs::perms::owner_all);
}

TEST_F(OutputFileTest, AWriteErrorSilencesOnlyThatFile) {
    file().unopened = 0;
    file().Open("/dev/full");
    const AString big(std::string(1 << 17, 'x').c_str());
    file().WriteLine(big, 1, 0);
    file().WriteLine(AString("more"), 1, 0);
    ASSERT_EQ(messages_.lines.size(), 1u) << messages_.Joined();
    EXPECT_EQ(messages_.lines[0],
              "E: The file '/dev/full' cannot be written: No space left on device.");
    EXPECT_EQ(file().suppressed, 1);
    EXPECT_EQ(file().unopened, 1);
    file().Open("b.txt");
    file().WriteLine(AString("fine"), 1, 0);
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/b.txt")), "fine\r\n");
}

TEST_F(OutputFileTest, AppendKeepsTheContentAndCountsNoFile) {
    dir_.Write("out/log.txt", "BEGIN-UID. u\nold\nEND-UID. u\n");
    GenIndentLevel() = 2;
    file().OpenForAppend("log.txt");
    EXPECT_EQ(GenIndentLevel(), 2);
    file().WriteLine(AString("new"), 1, 0);
    file().OpenForAppend("log.txt");  // already open: nothing
    file().WriteLine(AString("again"), 1, 0);
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/log.txt")), "BEGIN-UID. u\nold\nEND-UID. u\n  new\r\n  again\r\n");
    EXPECT_EQ(file().files, 0);
    EXPECT_EQ(Orphans(), "");
    EXPECT_FALSE(fs::exists(At("out/log.bak")));

    // Closed, the same path is opened again rather than written into nothing.
    file().OpenForAppend("log.txt");
    file().WriteLine(AString("third"), 1, 0);
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/log.txt")),
              "BEGIN-UID. u\nold\nEND-UID. u\n  new\r\n  again\r\n  third\r\n");
}

TEST_F(OutputFileTest, IncludeCopiesLinesAsGeneratedTextAndSkipsAMissingFile) {
    dir_.Write("out/part.txt", "p1\r\np2");
    file().Open("a.txt");
    GenIndentLevel() = 1;
    file().IncludeFile("part.txt");
    file().IncludeFile("absent.txt");
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/a.txt")), " p1\r\n p2\r\n");
    EXPECT_TRUE(messages_.lines.empty()) << messages_.Joined();
}

TEST_F(OutputFileTest, InsertReopensOnlyAFileThatWasOpen) {
    dir_.Write("out/target.txt", "//MARK\nold\n//MARK\n");
    dir_.Write("out/ins.txt", "inserted\n");
    file().Open("a.txt");
    file().WriteLine(AString("before"), 1, 0);
    int flag = 1;
    file().InsertFile("target.txt", "ins.txt", "//MARK", flag);
    EXPECT_EQ(flag, 1);
    file().WriteLine(AString("after"), 1, 0);
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/a.txt")), "before\r\nafter\r\n");
    EXPECT_EQ(ReadBytes(At("out/target.txt")), "//MARK\ninserted\n//MARK\n");

    // With the file closed, nothing is reopened: the next line goes to noname.xxx.
    file().InsertFile("target.txt", "ins.txt", "//MARK", flag);
    EXPECT_FALSE(file().IsOpen());
}

// A file written through a temporary is in its place when an insert reads it, and
// what follows the insert is written after it; nothing of the temporary stays.
TEST_F(OutputFileTest, AnInsertIntoAFileWrittenThroughATemporaryFindsItsNewText) {
    theVarMgr().SetVar("MakeBackupFiles", "false");
    dir_.Write("out/a.txt", "BEGIN-UID. a\nhand\nEND-UID. a\n");
    dir_.Write("out/ins.txt", "inserted\n");
    file().Open("a.txt");
    file().NoteSectionRead("a");
    for (const char* line : {"BEGIN-UID. a", "hand", "END-UID. a", "//M", "//M"})
        file().WriteLine(AString(line), 1, 0);
    int flag = 1;
    EXPECT_TRUE(file().InsertFile("a.txt", "ins.txt", "//M", flag));
    file().WriteLine(AString("after"), 1, 0);
    file().Close();
    EXPECT_EQ(ReadBytes(At("out/a.txt")),
              "BEGIN-UID. a\r\nhand\r\nEND-UID. a\r\n//M\r\ninserted\n//M\r\nafter\r\n");
    for (const auto& entry : fs::directory_iterator(At("out")))
        EXPECT_EQ(entry.path().filename().string().find(".vexo-tmp-"), std::string::npos)
            << entry.path();
    EXPECT_TRUE(messages_.lines.empty()) << messages_.Joined();
}

// A target that cannot be written is a file not written, with the system's
// reason and no "Creating:"; an insert that finds no markers writes nothing either.
TEST_F(OutputFileTest, AnInsertThatCannotWriteItsTargetIsCountedAsAFileNotWritten) {
    os::MemoryFileSystem memory;
    GenerationRun run(memory, AString("out"), theDsmParser().model, RunLimits());
    const ActiveGenerationRun active(run);
    memory.AddFile("out/t.txt", "//M\n//M\n");
    memory.AddFile("out/i.txt", std::string(64, 'i'));
    memory.SetFileSizeLimit(40);
    file().unopened = 0;
    int flag = 1;
    EXPECT_FALSE(file().InsertFile("t.txt", "i.txt", "//M", flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(file().unopened, 1);
    EXPECT_EQ(*memory.FileBytes("out/t.txt"), "//M\n//M\n");
    ASSERT_EQ(messages_.lines.size(), 1u) << messages_.Joined();
    EXPECT_EQ(messages_.lines[0],
              "E: The file 'out/t.txt' cannot be written: File too large.\n$$INSERTFILE leaves "
              "it as it was.");

    messages_.lines.clear();
    flag = 1;
    EXPECT_TRUE(file().InsertFile("t.txt", "i.txt", "//none", flag));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(file().unopened, 1);
    EXPECT_TRUE(messages_.lines.empty()) << messages_.Joined();
}

}  // namespace
