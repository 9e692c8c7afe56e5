/*
 * Tests the reader that turns project record text held in memory into a project tree. Each case
 * builds its bytes with the support record helpers, calls ReadVersion for the leading dbVersion
 * record and then ReadTree with the version it returned. Failures are checked through Message,
 * warnings through Warnings, and nodes of unknown type through UnknownNodes and UnknownNodeText.
 * One case also writes the tree back through BytesTextArch and compares the bytes with what was
 * read.
 */
#include "project/bytes_arch.h"

#include <gtest/gtest.h>

#include <string>

#include "project/proj_obj.h"
#include "tests/project/support/proj_test_support.h"

namespace {

using projtest::IntRec;
using projtest::NodeRecs;
using projtest::StrRec;

// A project with one rule, as the hosts write it.
std::string Project(int projectChildren) {
    // The root "P" declares projectChildren children, but only one rule follows it, so any count
    // above 1 leaves the file short. The rule is typeID 2 with deferUpward 1 and no declared
    // children, followed by its dsmPath and temPath string records.
    return IntRec("dbVersion", 1) + NodeRecs("P", "gen", 0, projectChildren) + IntRec("typeID", 2) +
           NodeRecs("r", "", 1, 0) + StrRec("dsmPath", "m.dsm") + StrRec("temPath", "t.tem");
}

TEST(ProjectRecordReader, ReadsAWholeProject) {
    // With a count of 1 the records match exactly, so ReadTree succeeds and Message stays empty.
    const std::string bytes = Project(1);
    ProjectRecordReader reader(bytes, AString("p.spj"));
    int version = 0;
    ASSERT_TRUE(reader.ReadVersion(version));
    EXPECT_EQ(version, 1);
    ProjObjProject project;
    ASSERT_TRUE(reader.ReadTree(project, version));
    EXPECT_EQ(project.ChildCount(), 1);
    EXPECT_EQ(reader.Message(), "");
}

// Records that end early are damage wherever they end, a child boundary included.
TEST(ProjectRecordReader, RecordsThatEndEarlyAreRefusedNamingTheFile) {
    // The whole one-child project is the base that the truncated cases are cut from.
    const std::string whole = Project(1);
    // This is the last line that StrRec("temPath", "t.tem") writes, so removing its length from
    // the end leaves the temPathLength record without its text.
    const std::string ruleEnd = "temPath=t.tem\r\n";
    // "a child without records" keeps everything before the rule's typeID, so the root promises
    // one child that never comes; "no number" gives nameLength a non-numeric value.
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"one child more than recorded", Project(2), "Unexpected end of p.spj."},
        {"a child without records", Project(1).substr(0, whole.find("typeID")),
         "Unexpected end of p.spj."},
        {"a cut record", whole.substr(0, whole.size() - ruleEnd.size()),
         "Unexpected end of p.spj."},
        {"no number", IntRec("dbVersion", 1) + "nameLength=x \r\n",
         "A number in p.spj is not a number."},
    };
    // Each case gets past ReadVersion and fails only in ReadTree, and Message is expected to be a
    // fixed prefix naming the file followed by the case's reason.
    for (const auto& c : cases) {
        ProjectRecordReader reader(c.bytes, AString("p.spj"));
        int version = 0;
        ASSERT_TRUE(reader.ReadVersion(version)) << c.what;
        ProjObjProject project;
        EXPECT_FALSE(reader.ReadTree(project, version)) << c.what;
        EXPECT_EQ(
            reader.Message(),
            std::string("The project file 'p.spj' is damaged and cannot be opened:\r\n") + c.reason)
            << c.what;
    }
    // Empty input already fails at ReadVersion, and version is expected to be reset from 7 to 0
    // rather than left as it was.
    ProjectRecordReader empty("", AString("e.spj"));
    int version = 7;
    EXPECT_FALSE(empty.ReadVersion(version));
    EXPECT_EQ(version, 0);
    EXPECT_EQ(empty.Message(), "The project file 'e.spj' is empty: it holds no project.");
}

// Nesting past the limit is reported by the tree itself, once.
TEST(ProjectRecordReader, TooDeepATreeIsRefusedWithTheTreesOwnMessage) {
    std::string bytes = IntRec("dbVersion", 1);
    // Each of the 70 nodes declares one child and is followed by that child's typeID 1, so the
    // chain nests 70 levels deep, past the 64-level cap.
    for (int i = 0; i < 70; ++i) bytes += NodeRecs("s", "", 1, 1) + IntRec("typeID", 1);
    // The capture is installed before reading so that the depth error lands in it; exactly one
    // line and an empty Message show the error is reported once and not also as damage.
    projtest::MessageCapture messages;
    ProjectRecordReader reader(bytes, AString("deep.spj"));
    int version = 0;
    ASSERT_TRUE(reader.ReadVersion(version));
    ProjObjProject project;
    EXPECT_FALSE(reader.ReadTree(project, version));
    EXPECT_EQ(reader.Message(), "");
    ASSERT_EQ(messages.lines.size(), 1u);
}

// A node of an unknown typeID is kept as read, where it stood: as the last
// child of a subsystem, inside a rule, nested in another unknown one; and it
// counts against the nesting limit like any node.
TEST(ProjectRecordReader, NodesOfAnUnknownTypeAreKeptAsReadAndNamed) {
    // The rule has two children of typeID 3 and 4, its entries, written before its path records.
    const std::string rule = IntRec("typeID", 2) + NodeRecs("r", "", 1, 2) + IntRec("typeID", 3) +
                             IntRec("typeID", 4) + StrRec("dsmPath", "m.dsm") +
                             StrRec("temPath", "t.tem");
    // These records are written by hand instead of with IntRec, so they have no blank before CR
    // LF. The trailing "more=1" has no meaning to the reader, and the byte comparison later checks
    // that all of it is kept exactly as read.
    const std::string inner = "typeID=9\r\n" + NodeRecs("in", "", 1, 0) + "more=1\r\n";
    // The unknown typeID 7 node declares two children: a known rule and the unknown inner node.
    const std::string outer = IntRec("typeID", 7) + NodeRecs("out", "", 1, 2) + rule + inner;
    // This rule holds three children, with the unknown node "x" of typeID 8 placed ahead of its
    // two entries.
    const std::string inRule = IntRec("typeID", 2) + NodeRecs("q", "", 1, 3) + IntRec("typeID", 8) +
                               NodeRecs("x", "", 1, 0) + IntRec("typeID", 3) + IntRec("typeID", 4) +
                               StrRec("dsmPath", "m.dsm") + StrRec("temPath", "t.tem");
    // P holds 3 children: subsystem S, whose two children are a rule and outer, then inRule, then
    // a plain rule.
    const std::string bytes = IntRec("dbVersion", 1) + NodeRecs("P", "gen", 0, 3) +
                              IntRec("typeID", 1) + NodeRecs("S", "", 1, 2) + rule + outer +
                              inRule + rule;
    ProjectRecordReader reader(bytes, AString("p.spj"));
    int version = 0;
    ASSERT_TRUE(reader.ReadVersion(version));
    ProjObjProject project;
    ASSERT_TRUE(reader.ReadTree(project, version)) << reader.Message();
    EXPECT_EQ(project.ChildCount(), 3);
    // Only two unknown nodes are expected, out and x, so the typeID 9 node nested inside out is
    // not listed on its own.
    const auto unknown = reader.UnknownNodes(project);
    ASSERT_EQ(unknown.size(), 2u);
    EXPECT_EQ(reader.UnknownNodeText(unknown[0]),
              "The project file p.spj, line 44: the rule 'out' has the unknown typeID 7;");
    EXPECT_EQ(unknown[1].name, "x");
    EXPECT_EQ(unknown[1].typeId, 8);

    std::string saved;
    // Writing back with version 1 must reproduce the read bytes, unknown records included.
    BytesTextArch out(saved, AString("p.spj"));
    out.WriteInt(1, "dbVersion");
    project.Serialize(out, 1);
    // The rule's entries are made again after what it holds, so they move behind it.
    std::string expected = bytes;
    const std::string entries = IntRec("typeID", 3) + IntRec("typeID", 4);
    // The search starts at the typeID 8 record, so only the entries that belong to inRule are
    // touched.
    const size_t at = expected.find(IntRec("typeID", 8));
    expected.erase(expected.find(entries, at), entries.size());
    expected.insert(expected.find(StrRec("dsmPath", "m.dsm"), at), entries);
    EXPECT_EQ(saved, expected);

    std::string deep = IntRec("dbVersion", 1);
    // Unknown nodes of typeID 7, each declaring one child, nest 100000 deep; the single captured
    // message shows they count against the depth cap like known nodes.
    for (int i = 0; i < 100000; ++i) deep += NodeRecs("u", "", 1, 1) + IntRec("typeID", 7);
    projtest::MessageCapture messages;
    ProjectRecordReader deepReader(deep, AString("deep.spj"));
    ASSERT_TRUE(deepReader.ReadVersion(version));
    ProjObjProject deepProject;
    EXPECT_FALSE(deepReader.ReadTree(deepProject, version));
    ASSERT_EQ(messages.lines.size(), 1u);
}

// A length record that does not fit its text is warned about with the text's
// line; a backslash-n in the text may be a line feed (one character) or a
// path's backslash and "n" (two), so both counts fit.
TEST(ProjectRecordReader, LengthRecordsThatDoNotFitTheirTextAreWarnedAbout) {
    const struct {
        const char* what;
        std::string records;  // the project's name and description
        const char* warning;  // "" for none
    } cases[] = {
        {"fitting", "nameLength=3 \r\nname=abc\r\ndescLength=0 \r\n", ""},
        {"a line feed", "nameLength=1 \r\nname=a\r\ndescLength=3 \r\ndesc=a\\nb\r\n", ""},
        {"a path", "nameLength=1 \r\nname=a\r\ndescLength=4 \r\ndesc=a\\nb\r\n", ""},
        {"longer", "nameLength=2 \r\nname=abc\r\ndescLength=0 \r\n",
         "The project file p.spj, line 3: 'name' holds 3 characters where 'nameLength' says 2; "
         "the text is read as it stands."},
        {"shorter", "nameLength=1 \r\nname=a\r\ndescLength=9 \r\ndesc=a\\nb\r\n",
         "The project file p.spj, line 5: 'desc' holds 4 characters where 'descLength' says 9; "
         "the text is read as it stands."},
        {"a text that 0 leaves unread", "nameLength=0 \r\nname=abc\r\n",
         "The project file p.spj, line 3: 'name' holds 3 characters where 'nameLength' says 0; "
         "it is not read."},
    };
    // "a\\n" in the file is four characters; descLength 3 fits if the escape counts as one line
    // feed and 4 fits if it counts as two characters, while 9 fits neither.
    for (const auto& c : cases) {
        const std::string bytes = IntRec("dbVersion", 1) + c.records + StrRec("outDir", "gen");
        ProjectRecordReader reader(bytes, AString("p.spj"));
        int version = 0;
        ASSERT_TRUE(reader.ReadVersion(version)) << c.what;
        ProjObjProject project;
        // The result of ReadTree is ignored here because only the warnings are checked.
        reader.ReadTree(project, version);
        // An empty warning string in a case stands for no warnings at all.
        const std::vector<std::string> expected =
            *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{};
        EXPECT_EQ(reader.Warnings(), expected) << c.what;
    }
}

}  // namespace
