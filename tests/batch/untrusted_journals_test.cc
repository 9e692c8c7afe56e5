// Journals a run does not trust, found by the real vexob in its output folder.

#include <string>

#include <gtest/gtest.h>

#include "tests/batch/support/vexob_process.h"
#include "tests/platform/support/crafted_journals.h"
#include "tests/platform/support/temp_dir.h"

namespace {

// Each crafted journal: vexob says which journal it does not trust and why, writes no
// output in that folder, leaves the journal as it was, and neither reads nor writes
// anything outside the folder; it fails.
TEST(UntrustedJournals, VexobRefusesTheFolderAndTouchesNothingOutsideIt) {
    for (const crafted::Journal& c : crafted::Journals()) {
        SCOPED_TRACE(c.what);
        if (!crafted::Applies(c)) continue;
        TempDir t;
        t.Write("m.dsm", "object A end;\n");
        t.Write("t.tem",
                ".file a.txt\n:// BEGIN-UID. a\n:<literal.a|default>\n:// END-UID. a\n"
                ".file b.txt\n:b\n");
        crafted::Lay(t, c);
        const std::string before = crafted::Snapshot(t.path());
        const stoptest::Outcome run = stoptest::RunVexob(
            t.path(),
            stoptest::Launch{{"m.dsm", "t.tem", t / "out", "/rstrip", "/showsummary", "false"},
                             false,
                             false,
                             ""});
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(crafted::UntrustedText(t, c)), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(crafted::RefusedFileText(t, "a.txt")), std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("put back"), std::string::npos) << run.output;
        EXPECT_EQ(crafted::Snapshot(t.path()), before) << run.output;
    }
}

}  // namespace
