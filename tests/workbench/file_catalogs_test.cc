// The file catalogs without windows: titles and descriptions from the files,
// the index file's format, loading, rebuilding, saving and damaged indexes.

#include "workbench/file_catalogs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/messages.h"
#include "foundation/varmgr.h"
#include "tests/workbench/support/workbench_test_support.h"

namespace {

using namespace workbench;

// Builds the string from all N - 1 bytes of the literal, dropping only its terminating NUL, so
// embedded NULs survive where a plain const char* would stop at the first. For example,
// Bytes("a\0b") is three bytes long.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

// Keeps each reported message's level and text in the order they came, so tests can count the
// reports and look for the index path inside them.
struct RecordingHandler : MsgHandler {
    void Message(int level, const char* text) override { messages.push_back({level, text}); }
    std::vector<std::pair<int, std::string>> messages;
};

// Each test gets a sandbox with a "prog" folder set as VEXO_Dir, and every message goes to
// handler_. That is why the index files show up at Index(name) and why Load(true) scans that
// folder.
class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler is installed before the folder is made, so anything reported during setup is
        // recorded too. TearDown removes it before the fixture, and with it handler_, is
        // destroyed.
        SetMsgHandler(&handler_);
        program_ = box_.dir().Mkdir("prog");
        theVarMgr().SetVar("VEXO_Dir", program_.c_str());
    }
    void TearDown() override { SetMsgHandler(nullptr); }
    std::string Write(const std::string& rel, const std::string& bytes) {
        return box_.dir().Write(rel, bytes);
    }
    // The index file's path inside the program folder. For example, Index("dsms.tbl") gives
    // program_ + "/dsms.tbl".
    std::string Index(const char* name) const { return program_ + "/" + name; }

    wbtest::SettingsSandbox box_;
    RecordingHandler handler_;
    std::string program_;
};

// The first line is the title slot. Its text after titlePrefix is the title; if it lacks that
// prefix the title is empty and the line is dropped ("#Title" and "no title" cases). Later lines
// lose commentPrefix. A line that then starts with text gets a trailing space and flows on, while
// one starting with spaces or a tab keeps its own line, ended with CR LF. An empty comment line
// ends the paragraph.
TEST(CommentHeaderTest, TitleAndFlowingDescription) {
    struct Case {
        const char* text;
        const char* titlePrefix;
        const char* commentPrefix;
        const char* title;
        const char* description;
    };
    const Case cases[] = {
        {"-- Order model\n-- The order\n-- processing system.\n--\n--    indented line\nobject A "
         "end;\n",
         "-- ", "--", "Order model", "The order processing system. \r\n\r\n    indented line\r\n"},
        {"#Title\n# one\n", "# ", "#", "", "one "},
        {"# T  \n#\ttabbed\n# after\n", "# ", "#", "T  ", "\ttabbed\r\nafter "},
        // One pass turns three line breaks into two, so four become three;
        // the block ends at the first other line.
        {"# T\n# a\n#\n# b\nx\n# c\n", "# ", "#", "T", "a \r\n\r\nb "},
        {"# T\n# a\n#\n#\n# b\n", "# ", "#", "T", "a \r\n\r\n\r\nb "},
        {"", "# ", "#", "", ""},
        {"no title\n# still read\n", "# ", "#", "", "still read "},
    };
    // Streaming c.text into each failure names the case that failed.
    for (const Case& c : cases) {
        FileText t = ReadCommentHeader(c.text, c.titlePrefix, c.commentPrefix);
        EXPECT_EQ(t.title, c.title) << c.text;
        EXPECT_EQ(t.description, c.description) << c.text;
    }
}

TEST_F(CatalogTest, NewEntriesAreTrimmedAndFallBackToThePath) {
    VexoDsmCatalog dsm;
    const std::string order =
        Write("m/Order.dsm",
              "-- Order model\r\n-- The order\r\n-- processing system.\r\n--\r\n"
              "--    indented line\r\nobject A end;\r\n");
    const std::string bare = Write("m/bare.dsm", "object B end;\n");
    const std::string missing = box_.dir() / "m/gone.dsm";
    // AddFile returns the entry's position in Entries(). Order.dsm is the first file added, so it
    // is at 0. The description is the header's text without the final CR LF that ReadCommentHeader
    // leaves on the indented line.
    EXPECT_EQ(dsm.AddFile(order), 0u);
    dsm.AddFile(bare);
    dsm.AddFile(missing);
    ASSERT_EQ(dsm.Entries().size(), 3u);
    EXPECT_EQ(dsm.Entries()[0].title, "Order model");
    EXPECT_EQ(dsm.Entries()[0].description,
              "The order processing system. \r\n\r\n    indented line");
    // bare.dsm has no comment header and gone.dsm cannot be read, so both take their path as title
    // and as description.
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(dsm.Entries()[i].title, dsm.Entries()[i].path);
        EXPECT_EQ(dsm.Entries()[i].description, dsm.Entries()[i].path);
    }
    EXPECT_TRUE(dsm.IsDirty());

    // Separators do not matter; letter case does, as in file names. Titles
    // must match exactly.
    std::string other = order, upper = order;
    for (char& c : other)
        if (c == '/') c = '\\';
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    ASSERT_NE(dsm.FindEntry(other), nullptr);
    EXPECT_EQ(dsm.FindEntry(other)->path, order);
    EXPECT_EQ(dsm.FindEntry(upper), nullptr);
    EXPECT_NE(dsm.FindEntryByTitle("Order model"), nullptr);
    EXPECT_EQ(dsm.FindEntryByTitle("order model"), nullptr);

    // Adding a known file refreshes it as read, without trimming or fallback.
    ASSERT_TRUE(dsm.Save());
    Write("m/bare.dsm", "-- Now titled  \n");
    // The known file keeps position 1 and no entry is added. Its new title keeps the trailing
    // spaces, and its empty description is not replaced by the path.
    EXPECT_EQ(dsm.AddFile(bare), 1u);
    EXPECT_EQ(dsm.Entries()[1].title, "Now titled  ");
    EXPECT_EQ(dsm.Entries()[1].description, "");
    EXPECT_FALSE(dsm.IsDirty());
}

TEST_F(CatalogTest, TheIndexFileRoundTripsAndLoadRereadsExistingFiles) {
    const std::string a = Write("t/a.tem", "# Alpha\n# first\n");
    {
        VexoTemCatalog tem;
        tem.AddFile(a);
        tem.AddFile("/nowhere/b.tem");
        ASSERT_TRUE(tem.Save());
    }
    // Each entry is written as "path|title", then its description lines, then a line holding only
    // ".". Every line ends with CR LF. The missing b.tem is stored with its path in both texts.
    EXPECT_EQ(
        TempDir::Read(Index("tems.tbl")),
        a + "|Alpha\r\nfirst\r\n.\r\n/nowhere/b.tem|/nowhere/b.tem\r\n/nowhere/b.tem\r\n.\r\n");

    // Stored texts of a missing file stay; an existing file is read afresh.
    Write("t/a.tem", "# Alpha two\n# second\n");
    // The header splits at the first bar only, so c.tem's title keeps its own bar. Its description
    // stops at the line that starts with ".", so ".hidden rest" and "not read" never reach it.
    Write("prog/tems.tbl",
          TempDir::Read(Index("tems.tbl")) +
              "/x/c.tem|C|with bar\r\nline one\r\n.hidden rest\r\nnot read\r\n.\r\n");
    VexoTemCatalog tem;
    // Without rebuilding, Load reads the index. a.tem exists, so its texts are read from the file
    // again, untrimmed ("second "). The two missing files keep the texts stored in the index.
    tem.Load(false);
    ASSERT_EQ(tem.Entries().size(), 3u);
    EXPECT_EQ(tem.Entries()[0].title, "Alpha two");
    EXPECT_EQ(tem.Entries()[0].description, "second ");
    EXPECT_EQ(tem.Entries()[1].title, "/nowhere/b.tem");
    EXPECT_EQ(tem.Entries()[2].title, "C|with bar");
    EXPECT_EQ(tem.Entries()[2].description, "line one\r\n");
    // "not read" is a stray line before the next header.
    ASSERT_EQ(handler_.messages.size(), 1u);
    // Neither the texts read afresh nor the stray line make the loaded catalog dirty.
    EXPECT_FALSE(tem.IsDirty());
}

TEST_F(CatalogTest, AMissingIndexIsRebuiltFromTheProgramFolderOnlyWhenFilesAreFound) {
    VexoDsmCatalog empty;
    // With no index and nothing to find, Load(true) leaves the catalog empty and does not create
    // an empty index file.
    empty.Load(true);
    EXPECT_TRUE(empty.Entries().empty());
    EXPECT_FALSE(std::filesystem::exists(Index("dsms.tbl")));

    Write("prog/sub/Order.DSM", "-- Order\n");
    Write("prog/a.dsm", "-- A\n");
    Write("prog/z/order.dsm.bak", "-- Backup\n");
    Write("prog/b.tem", "# not a model\n");
    // The link points back at the program folder. The three titles below show that the scan
    // neither loops through it nor catalogues a file twice.
    std::filesystem::create_directory_symlink(program_, program_ + "/sub/loop");
    VexoDsmCatalog dsm;
    dsm.Load(true);
    std::vector<std::string> titles;
    for (const FileDesc& e : dsm.Entries()) titles.push_back(e.title);
    // The scan takes Order.DSM in any letter case and order.dsm.bak, but not the .tem file. The
    // entries come in path order: a.dsm, sub/..., z/....
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "Order", "Backup"}));
    EXPECT_EQ(dsm.Entries()[1].path, program_ + "/sub/Order.DSM");
    EXPECT_TRUE(std::filesystem::exists(Index("dsms.tbl")));
    EXPECT_FALSE(dsm.IsDirty());

    // Without rebuilding, a missing index leaves the catalog empty.
    std::filesystem::remove(Index("dsms.tbl"));
    VexoDsmCatalog again;
    // A missing index is not treated as damage: Load(false) rebuilds nothing and reports nothing.
    again.Load(false);
    EXPECT_TRUE(again.Entries().empty());
    EXPECT_TRUE(handler_.messages.empty());
}

// A FIFO named like a model or a template would keep the scan's reader waiting for ever.
TEST_F(CatalogTest, TheScanPassesOverFifosNamedLikeItsFiles) {
    const HangLimit limit(20);
    Write("prog/a.dsm", "-- A\n");
    Write("prog/t.tem", "# T\n");
    // The FIFOs sit at the top level and in a subfolder. Only the regular files may be catalogued,
    // and nothing may be reported.
    box_.dir().MakeFifo("prog/pipe.dsm");
    box_.dir().MakeFifo("prog/sub/pipe.tem");
    VexoDsmCatalog dsm;
    dsm.Load(true);
    VexoTemCatalog tem;
    tem.Load(true);
    ASSERT_EQ(dsm.Entries().size(), 1u);
    EXPECT_EQ(dsm.Entries()[0].title, "A");
    ASSERT_EQ(tem.Entries().size(), 1u);
    EXPECT_EQ(tem.Entries()[0].title, "T");
    EXPECT_TRUE(handler_.messages.empty());
}

TEST_F(CatalogTest, NamesThatDifferInCaseAreCataloguedApart) {
    const std::string upper = Write("prog/Case.dsm", "-- Upper\n");
    const std::string lower = Write("prog/case.dsm", "-- Lower\n");
    VexoDsmCatalog dsm;
    dsm.Load(true);
    // Each file has only a title line, so its description falls back to its path. "Case" comes
    // before "case" because 'C' sorts before 'c' in byte order.
    EXPECT_EQ(TempDir::Read(Index("dsms.tbl")), upper + "|Upper\r\n" + upper + "\r\n.\r\n" + lower +
                                                    "|Lower\r\n" + lower + "\r\n.\r\n");
    VexoDsmCatalog back;
    back.Load(false);
    ASSERT_EQ(back.Entries().size(), 2u);
    ASSERT_NE(back.FindEntry(lower), nullptr);
    EXPECT_EQ(back.FindEntry(lower)->title, "Lower");
    EXPECT_EQ(back.FindEntry(upper)->title, "Upper");
    // FindEntry is case-sensitive, so re-adding case.dsm finds its own entry at 1 instead of
    // Case.dsm's, and adds nothing.
    EXPECT_EQ(back.AddFile(lower), 1u);
    EXPECT_FALSE(back.IsDirty());
}

TEST_F(CatalogTest, AnUnwritableProgramFolderPutsTheIndexInTheSettingsDirectory) {
    theVarMgr().SetVar("VEXO_Dir", (box_.dir() / "no-such-folder").c_str());
    VexoProjCatalog spj;
    // The index goes to the settings directory, while the catalog's directory is still the
    // VEXO_Dir value as set.
    EXPECT_EQ(spj.GetCatalogIndexPath(), box_.SettingsDir() + "/spjs.tbl");
    EXPECT_EQ(spj.GetCatalogDirectory(), box_.dir() / "no-such-folder");
    spj.AddFile("/p/x.spj");
    ASSERT_TRUE(spj.Save());
    EXPECT_TRUE(std::filesystem::exists(box_.SettingsDir() + "/spjs.tbl"));
}

TEST_F(CatalogTest, AnIndexThatCannotBeWrittenIsReportedAndStaysDirty) {
    // A directory at the index path makes the write fail. Save then returns false, keeps the
    // changes dirty and reports one error that names the path.
    std::filesystem::create_directory(Index("tems.tbl"));
    VexoTemCatalog tem;
    tem.AddFile("/t/a.tem");
    EXPECT_FALSE(tem.Save());
    EXPECT_TRUE(tem.IsDirty());
    ASSERT_EQ(handler_.messages.size(), 1u);
    EXPECT_EQ(handler_.messages[0].first, kMsgError);
    EXPECT_NE(handler_.messages[0].second.find(Index("tems.tbl")), std::string::npos);

    // Once the path is free, the same pending changes save and the dirty flag clears.
    std::filesystem::remove(Index("tems.tbl"));
    EXPECT_TRUE(tem.Save());
    EXPECT_FALSE(tem.IsDirty());
}

// The scan, the index and the files it names all come from the current file system.
TEST(MemoryCatalogTest, ARebuiltIndexIsSavedAndReadBackInTheCurrentFileSystem) {
    // The same flow runs on the sandbox's in-memory file system. There is no fixture here, so the
    // handler is installed and removed by hand.
    wbtest::MemorySandbox box;
    RecordingHandler handler;
    SetMsgHandler(&handler);
    const std::string prog = wbtest::MemorySandbox::Path("prog");
    box.fs().AddFile(prog + "/sub/Order.DSM", "-- Order\n-- the orders\n");
    box.fs().AddFile(prog + "/a.dsm", "-- A\n");
    box.fs().AddFile(prog + "/b.tem", "# not a model\n");
    theVarMgr().SetVar("VEXO_Dir", prog.c_str());
    VexoDsmCatalog dsm;
    dsm.Load(true);
    ASSERT_EQ(dsm.Entries().size(), 2u);
    // FileBytes gives null when no such file exists, so the assert checks that the rebuild wrote
    // its index into the in-memory file system.
    const std::string* index = box.fs().FileBytes(prog + "/dsms.tbl");
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(*index, prog + "/a.dsm|A\r\n" + prog + "/a.dsm\r\n.\r\n" + prog +
                          "/sub/Order.DSM|Order\r\nthe orders\r\n.\r\n");

    // Overwriting a.dsm in memory shows that Load(false) reads the listed files from that same
    // file system.
    box.fs().AddFile(prog + "/a.dsm", "-- A two\n");
    VexoDsmCatalog again;
    again.Load(false);
    ASSERT_EQ(again.Entries().size(), 2u);
    EXPECT_EQ(again.Entries()[0].title, "A two");
    EXPECT_EQ(again.Entries()[1].path, prog + "/sub/Order.DSM");
    EXPECT_TRUE(handler.messages.empty());
    SetMsgHandler(nullptr);
}

TEST(IndexFileTest, EveryPathAndDescriptionReadsBackAsWritten) {
    // The reader ends each description line with CR LF, so a description
    // comes back with its last line ended.
    const FileDesc cases[] = {
        {"Plain", "about it", "/m/a.dsm"},
        {"Bars", "d", "/m/a|b|c.dsm"},
        {"Title|with bar", "d", "/m/x.dsm"},
        {"Windows", "w", "C:\\Models\\A.dsm"},
        {"Backslash before a bar", "d", "/m/x\\|y\\\\|z.dsm"},
        {"Trailing backslashes", "d", "/m/odd\\\\"},
        {"Relative description", "../shop.dsm", "../shop.dsm"},
        {"Dotted lines", ".\r\n..\r\n.hidden\r\nplain\r\n. x", "/m/d.dsm"},
        {"Empty lines kept", "a\r\n\r\nb\r\n\r\n", "/m/e.dsm"},
        {"Empty", "", "/m/f.dsm"},
    };
    std::vector<FileDesc> entries(std::begin(cases), std::end(cases));
    const std::string bytes = IndexFileBytes(entries);
    std::string text;  // as a text read gives it
    for (size_t at = 0; at < bytes.size(); ++at)
        if (bytes.compare(at, 2, "\r\n") != 0) text += bytes[at];
    // Starting from true shows that the parser itself clears the flag for sound input.
    bool damaged = true;
    std::vector<FileDesc> read = ParseIndexFile(text, damaged);
    EXPECT_FALSE(damaged);
    ASSERT_EQ(read.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string ended = entries[i].description;
        // A CR LF is added unless the description already ends with one. For example, "" becomes
        // "\r\n", while "a\r\n\r\nb\r\n\r\n" stays as it is.
        if (ended.size() < 2 || ended.compare(ended.size() - 2, 2, "\r\n") != 0) ended += "\r\n";
        EXPECT_EQ(read[i].path, entries[i].path) << entries[i].title;
        EXPECT_EQ(read[i].title, entries[i].title);
        EXPECT_EQ(read[i].description, ended) << entries[i].title;
    }
    // What was read writes the same bytes again, with no line gained.
    EXPECT_EQ(IndexFileBytes(read), bytes);

    // Paths without a bar before a backslash run, descriptions without a
    // leading ".": the bytes every earlier index holds.
    EXPECT_EQ(IndexFileBytes({cases[0], cases[3]}),
              "/m/a.dsm|Plain\r\nabout it\r\n.\r\nC:\\Models\\A.dsm|Windows\r\nw\r\n.\r\n");
}

TEST_F(CatalogTest, AnEntryNamedByARelativePathSurvivesTheNextStart) {
    {
        VexoDsmCatalog dsm;
        // The path is relative and holds a bar, so the header's first bar must not be taken as the
        // end of the path.
        dsm.AddFile("../gone|old.dsm");  // missing: the path is its title and description
        ASSERT_TRUE(dsm.Save());
    }
    VexoDsmCatalog dsm;
    // The index already exists, so Load(true) reads it instead of scanning. The relative entry
    // must come through without being reported as damage.
    dsm.Load(true);
    EXPECT_TRUE(handler_.messages.empty());
    ASSERT_EQ(dsm.Entries().size(), 1u);
    EXPECT_EQ(dsm.Entries()[0].path, "../gone|old.dsm");
    EXPECT_EQ(dsm.Entries()[0].title, "../gone|old.dsm");
    EXPECT_EQ(dsm.Entries()[0].description, "../gone|old.dsm\r\n");
}

TEST_F(CatalogTest, DamagedIndexFilesKeepTheirSoundEntriesAndSaySo) {
    const std::string good = "/m/a.dsm|A\r\nabout a\r\n.\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        size_t entries;
    };
    // The count is the entries each load keeps. A header cut off inside its description still
    // yields an entry, while pure garbage yields none. Headers that are oversized, or whose path
    // holds a NUL or is empty, are skipped, and the good entry after them is kept.
    const Case cases[] = {
        {"sound", good, 1},
        {"cut off in a description", good + "/m/b.dsm|B\r\nhalf", 2},
        {"garbage", Bytes("\x01\x7f\xff garbage\n\0\0\0 more\n"), 0},
        {"garbage before an entry", "junk\r\n" + good, 1},
        {"huge header", "/m/" + std::string(200000, 'x') + ".dsm|T\r\n.\r\n" + good, 1},
        {"control bytes in a path", Bytes("/m/\0x.dsm|T\r\n.\r\n") + good, 1},
        {"empty path", "|T\r\nd\r\n.\r\n" + good, 1},
    };
    for (const Case& c : cases) {
        // Messages are cleared for each case, so every damaged file must produce exactly one
        // report of its own.
        handler_.messages.clear();
        Write("prog/dsms.tbl", c.bytes);
        VexoDsmCatalog dsm;
        dsm.Load(true);
        EXPECT_EQ(dsm.Entries().size(), c.entries) << c.what;
        if (std::string(c.what) == "sound") {
            EXPECT_TRUE(handler_.messages.empty());
            continue;
        }
        ASSERT_EQ(handler_.messages.size(), 1u) << c.what;
        EXPECT_NE(handler_.messages[0].second.find(Index("dsms.tbl")), std::string::npos) << c.what;
    }
}

TEST_F(CatalogTest, ProjectsGiveTheirNameAndDescription) {
    VexoProjCatalog spj;
    const std::string p = Write("p/s.spj", wbtest::kExampleProject);
    const std::string described = Write(
        "p/d.spj", "dbVersion=1 \r\nnameLength=5 \r\nname=Named\r\ndescLength=3 \r\ndesc=abc\r\n");
    const std::string v2 = Write("p/v2.spj", "dbVersion=2 \r\nnameLength=1 \r\nname=N\r\n");
    const std::string junk = Write("p/junk.spj", "not a project at all");
    // kExampleProject's name gives "P". The d.spj file gives its name and desc fields as title and
    // description.
    EXPECT_EQ(spj.GetFileTitle(p), "P");
    EXPECT_EQ(spj.GetFileTitle(described), "Named");
    EXPECT_EQ(spj.GetFileDescription(described), "abc");
    // A dbVersion 2 file and text that is not a project both fall back to their path. The check
    // after the loop shows this happens without any report.
    for (const std::string& path : {v2, junk}) {
        spj.AddFile(path);
        EXPECT_EQ(spj.FindEntry(path)->title, path);
        EXPECT_EQ(spj.FindEntry(path)->description, path);
    }
    EXPECT_TRUE(handler_.messages.empty());
}

}  // namespace
