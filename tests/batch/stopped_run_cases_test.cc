// The ways a run that is stopped, that runs out of room or that meets an odd
// file has lost hand-written text, each through the real vexob on real files:
// a stop in a long loop, a stop while a file is rewritten (with backups, without,
// in project mode, and for the files kept in place), a full disk after a shell
// command's flush, leftovers of older runs, what a shell command sees, extended
// attributes and bind mounts, private files, and the automation server meeting a
// vexob run in its output folder.

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/batch/support/run_command.h"
#include "tests/batch/support/small_disk.h"
#include "tests/batch/support/vexob_process.h"
#include "tests/platform/support/temp_dir.h"

namespace fs = std::filesystem;
using stoptest::kProject;
using stoptest::Launch;
using stoptest::LinesNaming;
using stoptest::Outcome;
using stoptest::ReadBytes;
using stoptest::WriteBytes;

namespace {

// The three ways a run is started here: with backups (the default argument list), with /makebak
// false, or from the project file p.spj that holds kProject.
enum class Mode { kBackups, kNoBackups, kProject };

// The id that files and folders are handed to when a case needs an owner other than the test's;
// the same number serves as uid and gid.
constexpr uid_t kNobody = 65534;

// Project mode passes only p.spj. The other modes name the model, the template and out/, and
// kNoBackups appends /makebak false, giving ten arguments in all.
std::vector<std::string> ArgsOf(Mode mode) {
    if (mode == Mode::kProject) return {"p.spj"};
    std::vector<std::string> args = {"m.dsm",      "t.tem", "out/",         "/rstrip",
                                     "/showfiles", "false", "/showsummary", "false"};
    if (mode == Mode::kNoBackups) args.insert(args.end(), {"/makebak", "false"});
    return args;
}

// Whether `line` stands as a whole line of `text`: a match must begin at the start of the text or
// after a '\n', and end at the text's end, at a '\n' or at a '\r'. For "HAND-20\n", the line
// "HAND-2" matches at 0, but a '0' follows it, so the result is false.
bool HasLine(const std::string& text, const std::string& line) {
    // The next search starts one past the last match, so a later, whole-line occurrence is still
    // found after a partial one.
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        const bool starts = at == 0 || text[at - 1] == '\n';
        const size_t end = at + line.size();
        if (starts && (end == text.size() || text[end] == '\n' || text[end] == '\r')) return true;
    }
    return false;
}

// Where a hand text stands among the files of a folder ("" when nowhere).
std::string WhereIs(const std::string& folder, const std::string& hand) {
    // The names come in directory order, each followed by a space, as in "a.txt a.txt.lost ".
    std::string where;
    // With the error code, a missing folder gives an empty iteration and so "" rather than an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && HasLine(ReadBytes(entry.path()), hand))
            where += entry.path().filename().string() + " ";
    return where;
}

// Whether some file of `folder` other than `except` is bigger than `bytes`, or
// `file` begins to show `text`: the stopped run's new text is well under way.
std::function<bool()> UnderWay(const std::string& folder, const std::string& file,
                               const std::string& text) {
    // The lambda copies all three strings, so the predicate stays valid after the caller's
    // arguments are gone.
    return [=] {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (fs::file_size(entry.path(), ec) > (1u << 20) && !ec) return true;
        // Only the first 8192 bytes of `file` are searched. A file that does not exist yet reads
        // nothing, so the predicate is false.
        std::ifstream in(file, std::ios::binary);
        std::string head(8192, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        // The buffer is cut to what was read, so the zero padding is never searched.
        head.resize(static_cast<size_t>(in.gcount()));
        return head.find(text) != std::string::npos;
    };
}

// When the section is not whole, the message returned can never equal an expected body, so the
// failing EXPECT_EQ prints the message.
std::string Body(const std::string& text, const std::string& uid) {
    std::string body;
    if (!stoptest::SectionBody(text, uid, body)) return "(no whole section " + uid + ")";
    return body;
}

// -- Stopped in a long loop before a file's section --------------------------

std::string LoopTemplate(int version) {
    // Each object gets <name>.txt with obj.lines loop lines and then its own section <name>.s. The
    // version number in every loop line lets UnderWay tell this run's text from an older run's.
    return ".each_object\n"
           ".file <obj.name>.txt\n"
           ".for_each i in 1 to <obj.lines>\n"
           ":run " +
           std::to_string(version) +
           " loop line <i> of <obj.name>, long enough to fill the file soon\n"
           ".end\n"
           ":// BEGIN-UID. <obj.name>.s\n"
           ":<literal.<obj.name>.s|default>\n"
           ":// END-UID. <obj.name>.s\n"
           ".end\n";
}

// Fifty objects F1 to F50, each with one loop line, except F<longOne>, which gets twenty million.
// Passing 0 matches no object, so every file stays short.
std::string LoopModel(int longOne) {
    std::string model;
    for (int o = 1; o <= 50; ++o)
        model += "object F" + std::to_string(o) + " end [lines = \"" +
                 (o == longOne ? "20000000" : "1") + "\"];\n";
    return model;
}

// Plays a user's edit: the section's body becomes `hand` plus a newline in the file on disk. The
// edited text is returned.
std::string WithHand(const std::string& path, const std::string& uid, const std::string& hand) {
    const std::string text = ReadBytes(path);
    const std::string edited = stoptest::WithSection(text, uid, hand + "\n");
    WriteBytes(path, edited);
    return edited;
}

TEST(StoppedInALoop, TheNextRunPutsBackNoOlderBackupAndNamesOnlyTheFileThatWasCut) {
    TempDir dir;
    dir.Mkdir("out");
    const Launch launch{ArgsOf(Mode::kBackups), false, false, ""};
    // For example, hand(41, 2) is "HAND-v2 of F41".
    auto hand = [](int o, int v) {
        return "HAND-v" + std::to_string(v) + " of F" + std::to_string(o);
    };
    auto file = [&](int o) { return dir / ("out/F" + std::to_string(o) + ".txt"); };
    dir.Write("m.dsm", LoopModel(0));
    // Two whole runs, each followed by hand edits. Run 2 reads HAND-v1 in each section; afterwards
    // each section holds HAND-v2.
    for (int run = 1; run <= 2; ++run) {
        dir.Write("t.tem", LoopTemplate(run));
        const Outcome whole = stoptest::RunVexob(dir.path(), launch);
        ASSERT_EQ(whole.exitCode, 0) << whole.output;
        for (int o = 1; o <= 50; ++o)
            WithHand(file(o), "F" + std::to_string(o) + ".s", hand(o, run));
    }
    // A bigger model: the 41st file runs a long loop before its section.
    dir.Write("m.dsm", LoopModel(41));
    dir.Write("t.tem", LoopTemplate(3));
    {
        // The scope ends the process object before the next run begins.
        stoptest::VexobProcess stopped(dir.path(), launch);
        // SIGKILL comes once F41.txt shows "run 3 loop" or some file of out passes 1 MiB. If
        // neither ever happens, the assertion prints the run's output.
        ASSERT_TRUE(stopped.StopWhen(SIGKILL, UnderWay(dir / "out", file(41), "run 3 loop")))
            << "the run never got to the 41st file\n"
            << stopped.Wait().output;
        stopped.Wait();
    }
    // Run 4 uses the short model again, so every file is rewritten quickly after the stop.
    dir.Write("m.dsm", LoopModel(0));
    dir.Write("t.tem", LoopTemplate(4));
    const Outcome next = stoptest::RunVexob(dir.path(), launch);
    EXPECT_EQ(next.exitCode, 0) << next.output;
    std::string named;
    for (int o = 1; o <= 50; ++o) {
        const std::string uid = "F" + std::to_string(o) + ".s";
        // Every section, F41's cut one included, must still hold HAND-v2.
        EXPECT_EQ(Body(ReadBytes(file(o)), uid), hand(o, 2) + "\n")
            << "F" << o << ".txt; HAND-v2 stands in: " << WhereIs(dir / "out", hand(o, 2));
        // A backup holding HAND-v1 would mean a text older than the last edit was kept aside or
        // put back.
        EXPECT_FALSE(HasLine(ReadBytes(dir / ("out/F" + std::to_string(o) + ".bak")), hand(o, 1)))
            << "F" << o << ".bak holds the older HAND-v1";
        // F41 is the only file the stop cut. The pattern "/F4." matches F4.txt but not F41.txt, so
        // each object's pattern picks only its own file.
        if (o != 41 && !LinesNaming(next.output, "/F" + std::to_string(o) + ".").empty())
            named += "F" + std::to_string(o) + " ";
    }
    EXPECT_EQ(named, "") << "the next run speaks of files that the stopped run never put at "
                            "risk:\n"
                         << next.output;
}

// -- Stopped while a file is rewritten -----------------------------------------

enum class Kind { kPlain, kHardLink, kOtherOwner, kUnwritableFolder, kInsertedInto };

// One stop-while-writing case. The PrintTo just below makes gtest print its name instead of its
// bytes.
struct WritePlan {
    const char* name;
    Mode mode;
    Kind kind;
    bool cutInsideSection;  // else between the two sections
    bool userEditsAfterStop;
};

void PrintTo(const WritePlan& plan, std::ostream* out) { *out << plan.name; }

// Two sections; `between` lines after the first, `inside` lines inside the second;
// with `insert`, the open file gets a part inserted before the lines between.
std::string TwoSections(int version, long between, long inside, bool insert) {
    // Layout: s1, a comment pair, the optional insert line, `between` loop lines, then s2 with
    // `inside` loop lines before its end marker. TwoSections(3, 1, 20000000, false) puts the long
    // loop inside s2, so a kill lands inside a section.
    const std::string v = std::to_string(version);
    return ".file a.txt\n"
           ":// BEGIN-UID. s1\n"
           ":<literal.s1|default 1>\n"
           ":// END-UID. s1\n"
           ":-- begin\n"
           ":-- end\n" +
           std::string(insert ? "$$INSERTFILE a.txt part.txt --\n" : "") + ".for_each i in 1 to " +
           std::to_string(between) + "\n:run " + v +
           " between <i>, long enough to fill the file soon\n"
           ".end\n"
           ":// BEGIN-UID. s2\n"
           ":<literal.s2|default 2>\n"
           ".for_each i in 1 to " +
           std::to_string(inside) + "\n:run " + v +
           " inside <i>, long enough to fill the file soon\n"
           ".end\n"
           ":// END-UID. s2\n";
}

class StoppedWhileWriting : public ::testing::TestWithParam<WritePlan> {};

TEST_P(StoppedWhileWriting, TheNextOrdinaryRunKeepsEveryHandText) {
    const WritePlan& plan = GetParam();
    const bool insert = plan.kind == Kind::kInsertedInto;
    TempDir dir;
    dir.Write("p.spj", kProject);
    dir.Write("m.dsm", "object A end;\n");
    // Only the kInsertedInto cases use part.txt, through the insert line.
    dir.Write("out/part.txt", "inserted\n");
    Launch launch{ArgsOf(plan.mode), false, false, ""};
    const std::string a = dir / "out/a.txt";

    // Two whole runs before the stop, so the hand texts have been carried through one rewrite
    // already.
    dir.Write("t.tem", TwoSections(1, 2, 0, insert));
    const Outcome first = stoptest::RunVexob(dir.path(), launch);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    WithHand(a, "s1", "HAND-1");
    WithHand(a, "s2", "HAND-2");
    dir.Write("t.tem", TwoSections(2, 2, 0, insert));
    const Outcome second = stoptest::RunVexob(dir.path(), launch);
    ASSERT_EQ(second.exitCode, 0) << second.output;

    struct stat before {};
    switch (plan.kind) {
    // The same inode and the link's text are checked at the end: the file must stay the linked
    // one.
    case Kind::kHardLink: fs::create_hard_link(a, dir / "a-link.txt"); break;
    // The last check of the test wants the owner still to be kNobody after the next run.
    case Kind::kOtherOwner: ASSERT_EQ(::chown(a.c_str(), kNobody, kNobody), 0); break;
    // Nobody owns the whole tree, out is made read-only (0555), and the runs go as nobody, so a
    // run cannot make new entries in out.
    case Kind::kUnwritableFolder:
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the folder to nobody";
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod((dir / "out").c_str(), 0555), 0);
        launch.asNobody = true;
        break;
    default: break;
    }
    // Taken after the ownership changes, so the inode and the owner compared at the end are those
    // the stopped run met.
    ASSERT_EQ(::stat(a.c_str(), &before), 0);

    // Inside the section: one line between and twenty million inside s2. Between: twenty million
    // lines between and none inside.
    dir.Write("t.tem", TwoSections(3, plan.cutInsideSection ? 1 : 20000000,
                                   plan.cutInsideSection ? 20000000 : 0, insert));
    {
        stoptest::VexobProcess stopped(dir.path(), launch);
        const bool stoppedUnderWay = stopped.StopWhen(
            SIGKILL,
            UnderWay(dir / "out", a, plan.cutInsideSection ? "run 3 inside" : "run 3 between"));
        const Outcome stop = stopped.Wait();
        // In the unwritable folder the run may refuse a.txt before writing, so UnderWay never
        // fires. The run must then end with status 1 and name out/a.txt.
        if (!stoppedUnderWay && plan.kind == Kind::kUnwritableFolder) {
            // A run may refuse to rewrite a file in a folder it cannot keep its records in.
            EXPECT_EQ(stop.exitCode, 1) << stop.output;
            EXPECT_NE(stop.output.find("out/a.txt"), std::string::npos) << stop.output;
        } else {
            ASSERT_TRUE(stoppedUnderWay) << "the run never got under way\n" << stop.output;
        }
    }
    // This edit lands on whatever the stop left in a.txt, before the next run reads it.
    if (plan.userEditsAfterStop) WithHand(a, "s1", "HAND-after-the-stop");

    // Version 4 is short again: an ordinary run that must deal with what the stop left.
    dir.Write("t.tem", TwoSections(4, 2, 0, insert));
    const Outcome next = stoptest::RunVexob(dir.path(), launch);
    ::chmod((dir / "out").c_str(), 0755);
    const std::string text = ReadBytes(a);
    const std::string lost = ReadBytes(a + ".lost");
    if (plan.kind == Kind::kUnwritableFolder) {
        EXPECT_TRUE(next.exitCode == 0 || next.exitCode == 1) << next.output;
    } else {
        EXPECT_EQ(next.exitCode, 0) << next.output;
    }
    // With an edit after the stop, each hand text only has to be in a.txt or in a.txt.lost.
    // Otherwise both sections must hold exactly their hand texts.
    if (plan.userEditsAfterStop) {
        EXPECT_TRUE(HasLine(text, "HAND-after-the-stop") || HasLine(lost, "HAND-after-the-stop"))
            << "the text written since the stop is in: "
            << WhereIs(dir / "out", "HAND-after-the-stop") << "\n"
            << next.output;
        EXPECT_TRUE(HasLine(text, "HAND-2") || HasLine(lost, "HAND-2"))
            << "HAND-2 is in: " << WhereIs(dir / "out", "HAND-2") << "\n"
            << next.output;
    } else {
        EXPECT_EQ(Body(text, "s1"), "HAND-1\n")
            << "HAND-1 is in: " << WhereIs(dir / "out", "HAND-1") << "\n"
            << next.output;
        EXPECT_EQ(Body(text, "s2"), "HAND-2\n")
            << "HAND-2 is in: " << WhereIs(dir / "out", "HAND-2") << "\n"
            << next.output;
    }
    struct stat after {};
    ASSERT_EQ(::stat(a.c_str(), &after), 0);
    // A hard-linked a.txt must stay the same inode, and the link must show the same text.
    if (plan.kind == Kind::kHardLink) {
        EXPECT_EQ(after.st_ino, before.st_ino) << "a.txt is no longer the linked file";
        EXPECT_EQ(ReadBytes(dir / "a-link.txt"), text);
    }
    if (plan.kind == Kind::kOtherOwner) {
        EXPECT_EQ(after.st_uid, kNobody);
    }
}

// Thirteen plans. Only the kPlain cases in backup and project modes include an edit after the
// stop, and the last one cuts a hard-linked file inside a section.
const WritePlan kWritePlans[] = {
    {"BackupsCutBetweenSections", Mode::kBackups, Kind::kPlain, false, false},
    {"BackupsCutInsideASection", Mode::kBackups, Kind::kPlain, true, false},
    {"BackupsUserEditsAfterTheStop", Mode::kBackups, Kind::kPlain, false, true},
    {"NoBackupsCutBetweenSections", Mode::kNoBackups, Kind::kPlain, false, false},
    {"NoBackupsCutInsideASection", Mode::kNoBackups, Kind::kPlain, true, false},
    {"ProjectCutBetweenSections", Mode::kProject, Kind::kPlain, false, false},
    {"ProjectCutInsideASection", Mode::kProject, Kind::kPlain, true, false},
    {"ProjectUserEditsAfterTheStop", Mode::kProject, Kind::kPlain, false, true},
    {"ProjectHardLinkedFile", Mode::kProject, Kind::kHardLink, false, false},
    {"ProjectFileOfAnotherOwner", Mode::kProject, Kind::kOtherOwner, false, false},
    {"ProjectFileInAFolderTheUserCannotWrite", Mode::kProject, Kind::kUnwritableFolder, false,
     false},
    {"ProjectFileInsertedInto", Mode::kProject, Kind::kInsertedInto, false, false},
    {"NoBackupsHardLinkedFile", Mode::kNoBackups, Kind::kHardLink, true, false},
};

INSTANTIATE_TEST_SUITE_P(Writes, StoppedWhileWriting, ::testing::ValuesIn(kWritePlans),
                         [](const auto& info) { return std::string(info.param.name); });

// -- A full disk after a shell command's flush --------------------------------

// A tmpfs of 512 KiB mounted over a fresh folder, unmounted at the end.
void PrintTo(Mode mode, std::ostream* out) {
    *out << (mode == Mode::kBackups     ? "Backups"
             : mode == Mode::kNoBackups ? "NoBackups"
                                        : "Project");
}

class FullDiskAfterAFlush : public ::testing::TestWithParam<Mode> {};

TEST_P(FullDiskAfterAFlush, TheSectionTheNewTextDropsIsKept) {
    SmallDisk disk("512k");
    // Without a mounted tmpfs the test skips; it does not fail.
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string root = disk.Root();
    const Launch launch{ArgsOf(GetParam()), false, false, ""};
    WriteBytes(root + "/p.spj", kProject);
    WriteBytes(root + "/m.dsm", "object A end;\n");
    fs::create_directories(root + "/out");
    const std::string a = root + "/out/a.txt";
    // 2000 lines between the sections give a.txt some size on the 512k disk before the full run.
    WriteBytes(root + "/t.tem", TwoSections(1, 2000, 0, false));
    const Outcome first = stoptest::RunVexob(root, launch);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    WithHand(a, "s1", "HAND-1");
    WithHand(a, "s2", "HAND-2");

    // The command after the flush takes every free block; the new text drops s2.
    WriteBytes(root + "/t.tem",
               ".file a.txt\n:// BEGIN-UID. s1\n:<literal.s1|>\n:// END-UID. s1\n"
               "$$SHELLCMD head -c 100000000 /dev/zero > fill 2>/dev/null; true\n:tail\n");
    // The shell command fills the disk, and its status goes unchecked: only what the next run does
    // matters.
    const Outcome full = stoptest::RunVexob(root, launch);
    // The fill is removed, so the next run has room and meets only what the full run left.
    fs::remove(root + "/fill");
    // This template still writes s1 only, so HAND-2 must come from what the full run kept aside.
    WriteBytes(root + "/t.tem",
               ".file a.txt\n:// BEGIN-UID. s1\n:<literal.s1|>\n:// END-UID. s1\n");
    const Outcome next = stoptest::RunVexob(root, launch);
    EXPECT_EQ(next.exitCode, 0) << next.output;
    const std::string where = WhereIs(root + "/out", "HAND-2");
    EXPECT_TRUE(HasLine(ReadBytes(a), "HAND-2") || HasLine(ReadBytes(a + ".lost"), "HAND-2"))
        << "HAND-2 is in: " << where << "\nthe run on the full disk said:\n"
        << full.output << "the next run said:\n"
        << next.output;
    // s1 is written by every template, so its hand text must be in place.
    EXPECT_EQ(Body(ReadBytes(a), "s1"), "HAND-1\n");
    // Nothing stopped the run on the full disk: the file it could not put back is not said
    // to be one a stop cut.
    EXPECT_NE(next.output.find("could not be put back by an earlier run, which said why"),
              std::string::npos)
        << next.output;
    // The next run must not call the file cut by a stop, since no stop happened.
    EXPECT_EQ(next.output.find("was left unfinished"), std::string::npos) << next.output;
}

// Only the backup and project modes are run here.
INSTANTIATE_TEST_SUITE_P(Modes, FullDiskAfterAFlush,
                         ::testing::Values(Mode::kBackups, Mode::kProject), [](const auto& info) {
                             return std::string(info.param == Mode::kBackups ? "Backups"
                                                                             : "Project");
                         });

// -- Leftovers of older runs -----------------------------------------------------

class LeftoversOfOlderRuns : public ::testing::TestWithParam<bool> {};

TEST_P(LeftoversOfOlderRuns, AreNotPutBackOverANewerTextAndFilesNamedLikeTemporariesStay) {
    // The parameter goes in as Launch's second field. The AsProcessOne cases need pid namespaces
    // and skip without them. Leftovers named with 1 then carry the run's own pid.
    const bool processOne = GetParam();
    if (processOne) {
        std::string why;
        if (!stoptest::PidNamespacesWork(why)) GTEST_SKIP() << why;
    }
    TempDir dir;
    dir.Write("m.dsm", "object A end;\n");
    dir.Write("t.tem",
              ".file A.cs\n:// BEGIN-UID. b\n:<literal.b|default b>\n:// END-UID. b\n"
              ".file A.bak\n:// BEGIN-UID. a\n:<literal.a|default a>\n:// END-UID. a\n");
    dir.Write("out/A.cs", "// BEGIN-UID. b\nHAND-b\n// END-UID. b\n");
    // A.bak as the user has written it since an older run kept its earlier text aside.
    dir.Write("out/A.bak", "// BEGIN-UID. a\nHAND-a-newer\n// END-UID. a\n");
    // The test's own pid belongs to a process alive during the run, so that temporary is one some
    // live process may still be writing.
    const std::string live = std::to_string(::getpid());
    dir.Write("out/.A.bak.vexo-kept-1-abc123", "// BEGIN-UID. a\nHAND-a-kept\n// END-UID. a\n");
    dir.Write("out/.A.cs.vexo-tmp-1-def456", "// BEGIN-UID. b\npartial");
    dir.Write("out/.A.cs.vexo-tmp-" + live + "-ghi789", "// BEGIN-UID. b\npartial");
    const Launch launch{ArgsOf(Mode::kBackups), processOne, false, ""};
    // The checks must hold after a first run and again after a second run that meets the first
    // one's results.
    for (int run = 1; run <= 2; ++run) {
        const Outcome outcome = stoptest::RunVexob(dir.path(), launch);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
        // Each hand text must be in some file of out.
        for (const char* hand : {"HAND-a-newer", "HAND-a-kept", "HAND-b"})
            EXPECT_NE(WhereIs(dir / "out", hand), "")
                << "run " << run << ": " << hand << " is in no file\n"
                << outcome.output;
        EXPECT_EQ(Body(ReadBytes(dir / "out/A.cs"), "b"), "HAND-b\n");
        // Fails only when A.bak holds the kept text while HAND-a-newer is in neither A.bak nor
        // A.bak.lost, that is, when the newer text was replaced and lost.
        EXPECT_FALSE(HasLine(ReadBytes(dir / "out/A.bak"), "HAND-a-kept") &&
                     !HasLine(ReadBytes(dir / "out/A.bak.lost"), "HAND-a-newer") &&
                     !HasLine(ReadBytes(dir / "out/A.bak"), "HAND-a-newer"))
            << "the older kept text was put back over the newer one";
        // A run removes only what it made: a file named like a temporary may be anyone's.
        for (const std::string& temp :
             {std::string(".A.cs.vexo-tmp-1-def456"), ".A.cs.vexo-tmp-" + live + "-ghi789"})
            EXPECT_EQ(ReadBytes(dir / ("out/" + temp)), "// BEGIN-UID. b\npartial")
                << "run " << run << " removed " << temp;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, LeftoversOfOlderRuns, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "AsProcessOne" : "Plain");
});

// -- Files that are written in place: attributes, bind mounts ----------------------

class WrittenInPlace : public ::testing::TestWithParam<Mode> {};

TEST_P(WrittenInPlace, AFileKeepsItsAttributesAndABindMountedFileIsWritten) {
    TempDir dir;
    dir.Write("p.spj", kProject);
    dir.Write("m.dsm", "object A end;\n");
    // The template keeps section s and replaces the line after it with "new", so a run must
    // rewrite a.txt.
    dir.Write("t.tem", ".file a.txt\n:// BEGIN-UID. s\n:<literal.s|>\n:// END-UID. s\n:new\n");
    const Launch launch{ArgsOf(GetParam()), false, false, ""};
    const std::string a = dir.Write("out/a.txt", "// BEGIN-UID. s\nHAND-s\n// END-UID. s\nold\n");
    const std::string expected = "// BEGIN-UID. s\nHAND-s\n// END-UID. s\nnew\n";

    // A four-byte attribute "kept". Where the file system refuses it, only the bind-mount part
    // below runs.
    if (::setxattr(a.c_str(), "user.vexo", "kept", 4, 0) != 0) {
        std::printf("this file system takes no extended attribute: that check is left out\n");
    } else {
        struct stat before {};
        ASSERT_EQ(::stat(a.c_str(), &before), 0);
        const Outcome run = stoptest::RunVexob(dir.path(), launch);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(ReadBytes(a), expected);
        char value[16] = {};
        // getxattr returns the value's size, so 4 means the attribute survived the rewrite.
        EXPECT_EQ(::getxattr(a.c_str(), "user.vexo", value, sizeof value), 4)
            << "the extended attribute is gone";
        struct stat after {};
        ASSERT_EQ(::stat(a.c_str(), &after), 0);
        // The same inode shows a.txt was written in place rather than replaced.
        EXPECT_EQ(after.st_ino, before.st_ino) << "a.txt is another file";
    }

    std::string why;
    // Without mount namespaces the rest of the test skips; the attribute checks have already run.
    if (!stoptest::MountNamespacesWork(why)) GTEST_SKIP() << why;
    dir.Write("real/a.txt", "// BEGIN-UID. s\nHAND-bound\n// END-UID. s\nold\n");
    Launch bound = launch;
    // real/a.txt is bound over out/a.txt, and vexob must write through the mount to the real file
    // on both runs.
    bound.mountFirst = "mount --bind real/a.txt out/a.txt";
    for (int run = 1; run <= 2; ++run) {
        const Outcome outcome = stoptest::RunVexob(dir.path(), bound);
        EXPECT_EQ(outcome.exitCode, 0) << "run " << run << "\n" << outcome.output;
        EXPECT_EQ(ReadBytes(dir / "real/a.txt"),
                  "// BEGIN-UID. s\nHAND-bound\n// END-UID. s\nnew\n")
            << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, WrittenInPlace,
                         ::testing::Values(Mode::kBackups, Mode::kNoBackups, Mode::kProject),
                         [](const auto& info) {
                             return std::string(info.param == Mode::kBackups     ? "Backups"
                                                : info.param == Mode::kNoBackups ? "NoBackups"
                                                                                 : "Project");
                         });

// -- Private files -------------------------------------------------------------------

// Watches a folder and reads every file that is made or written in it as soon as it
// is told of it: a file that others may read and that holds the secret is a leak.
class LeakWatch {
public:
    LeakWatch(const std::string& folder, const std::string& secret)
        : folder_(folder), secret_(secret) {
        // Even when inotify_init1 fails, the thread starts. Its reads on -1 fail, so it only
        // sleeps until done_ is set.
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0)
            ::inotify_add_watch(fd_, folder.c_str(),
                                IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
        thread_ = std::thread([this] { Watch(); });
    }
    // The thread is joined before the descriptor is closed, so Watch never reads a closed
    // descriptor.
    ~LeakWatch() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    // The join comes before leaks_ is read, so the watcher no longer writes to it.
    std::string Leaks() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
        return leaks_;
    }

private:
    void Watch() {
        // The buffer is aligned for inotify_event, since events are read through a cast at their
        // offsets.
        alignas(inotify_event) char buffer[8192];
        while (!done_) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            // With the descriptor non-blocking, an empty queue returns at once, and the loop
            // sleeps 100 µs before it checks done_ again.
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            // Events vary in length: a header plus `len` name bytes. With len 16, the next event
            // starts sizeof(inotify_event) + 16 bytes later.
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // An event with len 0 carries no name and is passed over.
                if (event->len > 0) Look(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }
    void Look(const std::string& name) {
        // O_NONBLOCK keeps open from waiting on a FIFO that appears in the folder.
        const int fd = ::open((folder_ + "/" + name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return;
        struct stat st {};
        // Only regular files with a group or other read bit count: 0644 & 044 is 044 and is
        // checked, while 0600 gives 0 and is not.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 044) != 0) {
            // The file is read at its size at fstat time; a file still being written may yield
            // fewer bytes, and only those are searched.
            std::string text(static_cast<size_t>(st.st_size), '\0');
            const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
            if (got > 0 &&
                text.substr(0, static_cast<size_t>(got)).find(secret_) != std::string::npos &&
                leaks_.find(name) == std::string::npos) {
                char mode[8];
                // The mode shows as four octal digits, such as "0644".
                std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
                leaks_ += name + " (mode " + mode + ") ";
            }
        }
        ::close(fd);
    }

    std::string folder_;
    std::string secret_;
    int fd_ = -1;
    // Atomic, since the test thread sets done_ while the watcher thread reads it.
    std::atomic<bool> done_{false};
    std::string leaks_;
    std::thread thread_;
};

class PrivateFiles : public ::testing::TestWithParam<Mode> {};

TEST_P(PrivateFiles, EveryCopyOfAPrivateFileIsPrivateFromItsFirstByte) {
    TempDir dir;
    dir.Write("p.spj", kProject);
    dir.Write("m.dsm", "object A end;\n");
    const Launch launch{ArgsOf(GetParam()), false, false, ""};
    const std::string a = dir / "out/a.txt";
    // With umask 022, a file made without an explicit mode would be 0644, readable by others.
    const mode_t oldMask = ::umask(022);
    std::string leaks;
    // Ten runs give the watcher ten chances to catch a file during its window.
    for (int run = 1; run <= 10; ++run) {
        // The template no longer writes the section 'gone': its password goes to a.txt.lost.
        dir.Write("out/a.txt", "// BEGIN-UID. pw\nPASSWORD-" + std::to_string(run) +
                                   "\n// END-UID. pw\n// BEGIN-UID. gone\nPASSWORD-old-" +
                                   std::to_string(run) + "\n// END-UID. gone\n");
        ::chmod(a.c_str(), 0600);
        // The template writes only pw and a "run n" line, so section gone and its PASSWORD-old
        // text go to a.txt.lost.
        dir.Write("t.tem",
                  ".file a.txt\n:// BEGIN-UID. pw\n:<literal.pw|>\n:// END-UID. pw\n:run " +
                      std::to_string(run) + "\n");
        // The watch starts after the test's own write and chmod, so only files the run makes or
        // writes are reported.
        LeakWatch watch(dir / "out", "PASSWORD");
        const Outcome outcome = stoptest::RunVexob(dir.path(), launch);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
        // Leaks() stops the watcher once the run has ended.
        leaks += watch.Leaks();
    }
    ::umask(oldMask);
    EXPECT_EQ(leaks, "") << "files others could read while they held the password";
    // Each copy that holds a password must end at mode 0600, like a.txt.
    std::vector<std::string> copies = {"a.txt", "a.txt.lost"};
    if (GetParam() == Mode::kBackups) copies.push_back("a.bak");
    for (const std::string& name : copies) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / ("out/" + name)).c_str(), &st), 0) << name << " is missing";
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    // The .lost file of the tenth run holds the text of the dropped section.
    EXPECT_TRUE(HasLine(ReadBytes(a + ".lost"), "PASSWORD-old-10"));
}

// Root's run over another user's file: its backup and ".lost" are that user's and group's,
// so the user can read them, and as private as the file.
TEST_P(PrivateFiles, EveryCopyOfAnotherUsersFileIsThatUsersAndGroups) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a file to another user";
    constexpr gid_t kGroup = 54321;  // no group of root's
    TempDir dir;
    dir.Write("p.spj", kProject);
    dir.Write("m.dsm", "object A end;\n");
    dir.Write("t.tem", ".file a.txt\n:// BEGIN-UID. pw\n:<literal.pw|>\n:// END-UID. pw\n");
    dir.Write(
        "out/a.txt",
        "// BEGIN-UID. pw\nHAND\n// END-UID. pw\n// BEGIN-UID. gone\nOLD\n// END-UID. gone\n");
    const std::string a = dir / "out/a.txt";
    // Owner nobody, group 54321 and mode 0640: every copy must end with the same three.
    ASSERT_EQ(::chown(a.c_str(), kNobody, kGroup), 0);
    ASSERT_EQ(::chmod(a.c_str(), 0640), 0);
    const Outcome outcome =
        stoptest::RunVexob(dir.path(), Launch{ArgsOf(GetParam()), false, false, ""});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    std::vector<std::string> copies = {"a.txt", "a.txt.lost"};
    if (GetParam() == Mode::kBackups) copies.push_back("a.bak");
    for (const std::string& name : copies) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / ("out/" + name)).c_str(), &st), 0) << name << " is missing";
        EXPECT_EQ(st.st_uid, kNobody) << name;
        EXPECT_EQ(st.st_gid, kGroup) << name;
        // Masking with 07777 also checks that no setuid, setgid or sticky bit was added.
        EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
    }
    // The dropped section's text OLD went to a.txt.lost.
    EXPECT_TRUE(HasLine(ReadBytes(a + ".lost"), "OLD"));
}

INSTANTIATE_TEST_SUITE_P(Modes, PrivateFiles,
                         ::testing::Values(Mode::kBackups, Mode::kNoBackups, Mode::kProject),
                         [](const auto& info) {
                             return std::string(info.param == Mode::kBackups     ? "Backups"
                                                : info.param == Mode::kNoBackups ? "NoBackups"
                                                                                 : "Project");
                         });

}  // namespace

// -- Another host in the same folder -------------------------------------------------

TEST(AnotherHost, TheServerWaitsForARunInItsFolderAndPutsBackWhatTheRunLeftUnfinished) {
    const HangLimit limit(120);
    TempDir dir;
    dir.Write("m.dsm", "object A end;\n");
    // vexob's long rewrite of Order.txt, whose section comes after a long loop.
    dir.Write("long.tem",
              ".file Order.txt\n.for_each i in 1 to 20000000\n"
              ":run 2 line <i>, long enough to fill the file soon\n.end\n"
              ":// BEGIN-UID. Order.s\n:<literal.Order.s|default>\n:// END-UID. Order.s\n");
    // The server's template, for the client's model of Order and Note.
    dir.Write("s.tem",
              ".each_object\n.file <obj.name>.txt\n:// BEGIN-UID. <obj.name>.s\n"
              ":<literal.<obj.name>.s|default>\n:// END-UID. <obj.name>.s\n.end\n");
    const std::string order =
        dir.Write("out/Order.txt", "// BEGIN-UID. Order.s\nHAND-order\n// END-UID. Order.s\n");

    stoptest::VexobProcess run(dir.path(), Launch{{"m.dsm", "long.tem", "out/", "/rstrip",
                                                   "/showfiles", "false", "/showsummary", "false"},
                                                  false,
                                                  false,
                                                  ""});
    // Signal 0 only asks whether vexob is still there.
    ASSERT_TRUE(run.StopWhen(0, UnderWay(dir / "out", order, "run 2 line"))) << run.Wait().output;

    // Set by the client thread once automation_client returns.
    std::atomic<bool> done{false};
    batchtest::CommandResult client;
    // The client runs on its own thread, so the test can kill vexob while the client may still be
    // waiting.
    std::thread host([&] {
        client = batchtest::RunCommand("automation_client s.tem out/ m.dsm", dir.path());
        done = true;
    });
    // If the client has not returned after 700 ms, the test takes it to have waited for vexob's
    // run.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const bool waited = !done;
    // Killing vexob lets a waiting client go on, and the join then waits for the client to finish.
    run.Stop(SIGKILL);
    run.Wait();
    host.join();
    if (waited) {
        // It said so once, naming the folder, then put Order.txt back before it read it.
        const std::string naming =
            LinesNaming(client.output, "'out'") + LinesNaming(client.output, "'out/'");
        // The folder must be named in exactly one line, whether as 'out' or as 'out/'.
        EXPECT_EQ(std::count(naming.begin(), naming.end(), '\n'), 1) << client.output;
        EXPECT_NE(client.output.find("wrote out/Order.txt"), std::string::npos) << client.output;
        EXPECT_TRUE(HasLine(Body(ReadBytes(order), "Order.s"), "HAND-order"))
            << "HAND-order is in: " << WhereIs(dir / "out", "HAND-order") << "\n"
            << client.output;
    } else {
        // A host that does not wait refuses, naming the folder, and writes nothing there.
        EXPECT_NE(client.output.find("out"), std::string::npos) << client.output;
        // The client writes Note.txt only after getting the folder, so its absence shows it wrote
        // nothing there.
        EXPECT_FALSE(stoptest::Exists(dir / "out/Note.txt")) << client.output;
        // HAND-order must still be in some file of out.
        EXPECT_NE(WhereIs(dir / "out", "HAND-order"), "") << client.output;
    }
}
