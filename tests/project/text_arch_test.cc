/*
 * Tests TextFileArch, the archive over a file, on the exact bytes it writes and the values it
 * reads back. Whole projects go through ProjObjProject::Serialize after a leading dbVersion
 * record, while single string and integer records are checked on their own. Further cases cover
 * missing or exhausted input, child counts larger than the file holds, and nesting deeper than the
 * cap. Throughout, a mode of 1 is passed to write and 0 to read.
 */
#include "project/text_arch.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "project/proj_obj.h"
#include "tests/project/support/proj_test_support.h"

namespace {

using projtest::IntRec;
using projtest::NodeRecs;
using projtest::ReadAll;
using projtest::StrRec;
using projtest::TempDir;

// The example project: P (outDir gen) holding rule R with m.dsm and t.tem.
const std::string kExampleProject =
    "dbVersion=1 \r\nnameLength=1 \r\nname=P\r\ndescLength=0 \r\noutDirLength=3 \r\noutDir=gen\r\n"
    "traceTem=0 \r\nshowSummary=1 \r\nshowGenFiles=1 \r\nsaveHist=0 \r\nemitUnixEol=0 "
    "\r\ndeferUpward=0 \r\n"
    "nChildren=1 \r\ntypeID=2 \r\nnameLength=1 \r\nname=R\r\ndescLength=0 \r\noutDirLength=0 \r\n"
    "traceTem=0 \r\nshowSummary=1 \r\nshowGenFiles=1 \r\nsaveHist=0 \r\nemitUnixEol=0 "
    "\r\ndeferUpward=1 \r\n"
    "nChildren=2 \r\ntypeID=3 \r\ntypeID=4 \r\ndsmPathLength=5 "
    "\r\ndsmPath=m.dsm\r\ntemPathLength=5 \r\n"
    "temPath=t.tem\r\n";

void WriteProject(ProjObjProject& project, const std::string& path) {
    // The file is complete once this function returns, since the tests read it right afterwards.
    TextFileArch arch(AString(path.c_str()), 1, os::RealFileSystem());
    arch.WriteInt(1, "dbVersion");
    project.Serialize(arch, 1);
}

int ReadProject(ProjObjProject& project, const std::string& path) {
    TextFileArch arch(AString(path.c_str()), 0, os::RealFileSystem());
    int version = 0;
    // A missing or empty file leaves the version at 0, and that value is what gets passed on to
    // Serialize.
    arch.ReadInt(version);
    project.Serialize(arch, version);
    return version;
}

TEST(TextFileArch, ExampleProjectIsWrittenByteForByte) {
    TempDir dir;
    ProjObjProject project;
    project.name = "P";
    project.outDir = "gen";
    auto* rule = new ProjObjGenRule;
    rule->SetParent(&project);
    rule->name = "R";
    rule->SetModelPath("m.dsm");
    rule->SetTemplatePath("t.tem");
    WriteProject(project, dir / "p.spj");
    EXPECT_EQ(ReadAll(dir / "p.spj"), kExampleProject);
    // The example comes to exactly 445 bytes.
    EXPECT_EQ(kExampleProject.size(), 445u);
    // Writing also records the file's path as the project's path.
    EXPECT_EQ(project.ProjectPath(), (dir / "p.spj").c_str());
}

TEST(TextFileArch, ExampleProjectReadsBackAndRoundTrips) {
    TempDir dir;
    const std::string path = dir.Write("p.spj", kExampleProject);
    ProjObjProject project;
    EXPECT_EQ(ReadProject(project, path), 1);
    EXPECT_EQ(project.name, "P");
    EXPECT_EQ(project.outDir, "gen");
    ASSERT_EQ(project.ChildCount(), 1);
    auto* rule = static_cast<ProjObjGenRule*>(ProjObjIterator(project.children).First());
    EXPECT_EQ(rule->TypeId(), kProjTypeGenRule);
    EXPECT_EQ(rule->name, "R");
    EXPECT_EQ(rule->deferUpward, 1);
    EXPECT_EQ(rule->ModelPath(), "m.dsm");
    EXPECT_EQ(rule->TemplatePath(), "t.tem");
    EXPECT_EQ(rule->ChildCount(), 2);
    EXPECT_EQ(rule->ProjectPath(), path.c_str());

    WriteProject(project, dir / "again.spj");
    // Writing the tree that was read reproduces the example exactly, the rule's deferUpward 1
    // included.
    EXPECT_EQ(ReadAll(dir / "again.spj"), kExampleProject);
}

TEST(TextFileArch, ReadsWindowsAndUnixLineEndsAlike) {
    TempDir dir;
    std::string unixText = kExampleProject;
    // Each pass erases the CR of the first CR LF still left, until none remain.
    for (size_t at; (at = unixText.find("\r\n")) != std::string::npos;) unixText.erase(at, 1);
    ProjObjProject project;
    EXPECT_EQ(ReadProject(project, dir.Write("p.spj", unixText)), 1);
    auto* rule = static_cast<ProjObjGenRule*>(ProjObjIterator(project.children).First());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->TemplatePath(), "t.tem");
}

struct StringCase {
    const char* label;
    std::string value;
    std::string record;  // as written
    std::string readBack;
};

TEST(TextFileArch, StringRecordsWriteAndReadBack) {
    const StringCase cases[] = {
        {"empty", "", "kLength=0 \r\n", ""},
        {"line feed escaped, not undone", "a\nb", "kLength=3 \r\nk=a\\nb\r\n", "a\\nb"},
        {"CR LF counted, CR dropped", "one\r\ntwo", "kLength=8 \r\nk=one\\ntwo\r\n", "one\\ntwo"},
        {"later '=' kept", "x=y=z", "kLength=5 \r\nk=x=y=z\r\n", "x=y=z"},
        {"percent and backslashes kept", "100% C:\\new\\t", "kLength=13 \r\nk=100% C:\\new\\t\r\n",
         "100% C:\\new\\t"},
        {"blanks kept", "  a b  ", "kLength=7 \r\nk=  a b  \r\n", "  a b  "},
    };
    TempDir dir;
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir / "s.txt";
        {
            // The inner scope closes the writer before the same path is opened for reading.
            TextFileArch out(AString(path.c_str()), 1, os::RealFileSystem());
            out.WriteString(AString(c.value.c_str()), "k");
            out.WriteInt(7, "after");
        }
        EXPECT_EQ(ReadAll(path), c.record + "after=7 \r\n");
        TextFileArch in(AString(path.c_str()), 0, os::RealFileSystem());
        // The reader must overwrite "junk" completely, including with empty for the empty case.
        AString value("junk");
        in.ReadString(value);
        EXPECT_EQ(std::string(value.View()), c.readBack);
        int after = 0;
        EXPECT_EQ(in.ReadInt(after), 7);
    }
}

TEST(TextFileArch, IntegerRecords) {
    EXPECT_EQ(IntRecordText(-5, "k"), "k=-5 \r\n");
    // The smallest int is written without overflow.
    EXPECT_EQ(IntRecordText(-2147483647 - 1, "k"), "k=-2147483648 \r\n");

    struct ReadCase {
        const char* text;
        int value;
    } const cases[] = {
        {"k=42 trailing words\r\n", 42},
        {"k=-5 \r\n", -5},
        {"k=+7\r\n", 7},
        {"k=12abc \r\n", 12},
        {"k=abc \r\n", 0},
        {"k= \r\n", 0},
        {"k=99999999999 \r\n", 2147483647},
        {"k=-99999999999 \r\n", -2147483647 - 1},
        {"no equals\r\nk=3 \r\n", 3},
        {"", 0},
    };
    TempDir dir;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        TextFileArch in(AString(dir.Write("i.txt", c.text).c_str()), 0, os::RealFileSystem());
        int value = -1;
        // The return value and the out parameter must agree.
        EXPECT_EQ(in.ReadInt(value), c.value);
        EXPECT_EQ(value, c.value);
    }
}

TEST(TextFileArch, MissingOrExhaustedInputReadsAsZerosAndEmpty) {
    TempDir dir;
    TextFileArch missing(AString((dir / "none.spj").c_str()), 0, os::RealFileSystem());
    int value = 9;
    // A missing file reads as 0 and is at its end immediately.
    EXPECT_EQ(missing.ReadInt(value), 0);
    EXPECT_TRUE(missing.AtEnd());

    TextFileArch in(AString(dir.Write("one.txt", "a=1 \r\n").c_str()), 0, os::RealFileSystem());
    EXPECT_EQ(in.ReadInt(value), 1);
    for (int i = 0; i < 3; ++i) {  // the end stays the end: the file is never reread
        EXPECT_EQ(in.ReadInt(value), 0);
        AString text("x");
        in.ReadString(text);
        EXPECT_TRUE(text.IsEmpty());
    }
}

TEST(TextFileArch, RuleWithoutModelStoresEmptyPathAndReadsBackAnEmptyEntry) {
    TempDir dir;
    ProjObjProject project;
    auto* rule = new ProjObjGenRule;
    rule->SetParent(&project);
    rule->SetTemplatePath("t.tem");
    WriteProject(project, dir / "p.spj");
    // With no model set, only the length record dsmPathLength=0 is written, with no dsmPath line.
    const std::string text = ReadAll(dir / "p.spj");
    EXPECT_NE(text.find("typeID=4 \r\ndsmPathLength=0 \r\ntemPathLength=5 \r\ntemPath=t.tem\r\n"),
              std::string::npos);

    ProjObjProject back;
    ReadProject(back, dir / "p.spj");
    auto* readRule = static_cast<ProjObjGenRule*>(ProjObjIterator(back.children).First());
    ASSERT_NE(readRule, nullptr);
    // Reading back still creates the model entry, now with an empty path, so the rule has two
    // children again.
    ASSERT_NE(readRule->modelNode, nullptr);
    EXPECT_EQ(readRule->ModelPath(), "");
    EXPECT_EQ(readRule->ChildCount(), 2);
}

TEST(TextFileArch, NestedTreeRoundTrips) {
    TempDir dir;
    ProjObjProject project;
    project.name = "Top";
    project.desc = "two\r\nlines";
    project.outDir = "out";
    auto* sub = new ProjObjSubsystem;
    sub->SetParent(&project);
    sub->outDir = "sub";
    sub->deferUpward = 0;
    sub->traceTem = 1;
    sub->emitUnixEol = 1;
    sub->saveHist = 1;
    auto* inner = new ProjObjSubsystem;
    inner->SetParent(sub);
    auto* r1 = new ProjObjGenRule;
    r1->SetParent(inner);
    r1->SetModelPath("a.dsm");
    r1->SetTemplatePath("a.tem");
    auto* r2 = new ProjObjGenRule;
    r2->SetParent(&project);
    r2->name = "second";
    r2->showGenFiles = 0;
    r2->SetModelPath("/abs/b.dsm");
    r2->SetTemplatePath("b.tem");
    WriteProject(project, dir / "p.spj");

    ProjObjProject back;
    ReadProject(back, dir / "p.spj");
    WriteProject(back, dir / "q.spj");
    EXPECT_EQ(ReadAll(dir / "q.spj"), ReadAll(dir / "p.spj"));
    // The CR of the description is dropped and the line feed stays escaped as the two characters
    // backslash and n, so the rewritten file is the same as the first.
    EXPECT_EQ(back.desc, "two\\nlines");
}

TEST(TextFileArch, HugeChildCountStopsAtTheEndOfTheFile) {
    TempDir dir;
    const std::string path =
        dir.Write("p.spj", IntRec("dbVersion", 1) + NodeRecs("P", "gen", 0, 2147483647) +
                               IntRec("typeID", 1) + NodeRecs("S", "", 1, 2147483647) +
                               IntRec("typeID", 3) + IntRec("typeID", 2));
    ProjObjProject project;
    ReadProject(project, path);
    EXPECT_EQ(project.ChildCount(), 1);
}

TEST(TextFileArch, NestingDeeperThanTheCapIsRefusedWithTheFileName) {
    TempDir dir;
    std::string text = IntRec("dbVersion", 1) + NodeRecs("P", "gen", 0, 1);
    // 100000 subsystems each declaring one child nest far beyond the cap.
    for (int i = 0; i < 100000; ++i) text += IntRec("typeID", 1) + NodeRecs("S", "", 1, 1);
    const std::string path = dir.Write("deep.spj", text);
    projtest::MessageCapture messages;
    TextFileArch arch(AString(path.c_str()), 0, os::RealFileSystem());
    int version = 0;
    arch.ReadInt(version);
    ProjObjProject project;
    project.Serialize(arch, version);
    EXPECT_TRUE(arch.IsBroken());
    ASSERT_EQ(messages.lines.size(), 1u);
    EXPECT_EQ(messages.lines[0],
              "E: Project file '" + path + "' nests its nodes deeper than 64 levels");
    int depth = 1;
    // Walking first children from the root counts the levels that were kept, and the test expects
    // exactly kMaxProjectDepth: the tree is kept up to the cap and cut below it.
    for (ProjObj* node = &project; node->ChildCount() > 0;
         node = ProjObjIterator(node->children).First())
        ++depth;
    EXPECT_EQ(depth, kMaxProjectDepth);
}

}  // namespace
