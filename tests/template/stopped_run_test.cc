// A regeneration stopped after any one of its changes to the file system, half-way
// through a write too, followed by one ordinary run: every hand-written text ends in
// its output or in a ".lost" with a warning, no older text replaces a newer one, and a
// file the stop left unfinished is put back with a warning naming it.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/varmgr.h"
#include "platform/memory_file_system.h"
#include "template/engine_state.h"
#include "template/process_cmd.h"
#include "tests/template/support/tem_test_support.h"

namespace {

constexpr const char kRoot[] = "/mem";

// Two outputs with sections (one written without reading it), an output whose backup
// is another output written later (twice: that output's old text is refused the second
// time), a hard-linked output, and an $$INSERTFILE into the open file.
constexpr const char kTemplate[] = R"(.file a.txt
:a head
:// BEGIN-UID. a1
:<literal.a1|default a1>
:// END-UID. a1
:a middle
:// BEGIN-UID. a2
:<literal.a2|default a2>
:// END-UID. a2
.file b.txt
:// BEGIN-UID. b
:<literal.b|default b>
:// END-UID. b
:// BEGIN-UID. u
:generated u
:// END-UID. u
.file c.cs
:// BEGIN-UID. c
:<literal.c|default c>
:// END-UID. c
.file c.bak
:// BEGIN-UID. cb
:<literal.cb|default cb>
:// END-UID. cb
.file f.cs
:// BEGIN-UID. f
:<literal.f|default f>
:// END-UID. f
.file f.bak
:// BEGIN-UID. fb
:<literal.fb|default fb>
:// END-UID. fb
.file d.txt
:// BEGIN-UID. d
:<literal.d|default d>
:// END-UID. d
.file e.txt
:// BEGIN-UID. e
:<literal.e|default e>
:// END-UID. e
://INS
:placeholder
://INS
$$INSERTFILE e.txt i.txt //INS
:e tail
)";

std::string Section(const std::string& uid, const std::string& text) {
    return "// BEGIN-UID. " + uid + "\n" + text + "\n// END-UID. " + uid + "\n";
}

// The outputs as the user left them: their hand texts "-v2", their older backups "-v1".
void AddInputs(os::MemoryFileSystem& fs) {
    const std::string root = kRoot;
    fs.AddFile(root + "/m.dsm", "object A end;\n");
    fs.AddFile(root + "/t.tem", kTemplate);
    fs.AddFile(root + "/out/i.txt", "inserted\n");
    fs.AddFile(root + "/out/a.txt", "a head\n" + Section("a1", "HAND-a1-v2") + "a middle\n" +
                                        Section("a2", "HAND-a2-v2"));
    fs.AddFile(root + "/out/a.bak", "a head\n" + Section("a1", "HAND-a1-v1") + "a middle\n" +
                                        Section("a2", "HAND-a2-v1"));
    fs.AddFile(root + "/out/b.txt", Section("b", "HAND-b-v2") + Section("u", "HAND-u-v2"));
    fs.AddFile(root + "/out/c.cs", Section("c", "HAND-c-v2"));
    fs.AddFile(root + "/out/c.bak", Section("cb", "HAND-cb-v2"));
    fs.AddFile(root + "/out/f.cs", Section("f", "HAND-f-v2"));
    // Broken markers: the run refuses to overwrite it, and the user is to mend it.
    fs.AddFile(root + "/out/f.bak", Section("fb", "HAND-fb-v2") + "// BEGIN-UID. fx\nbroken\n");
    fs.AddFile(root + "/out/d.txt", Section("d", "HAND-d-v2"));
    fs.AddHardLink(root + "/out/d.txt", root + "/out/d2.txt");
    fs.AddFile(root + "/out/e.txt", Section("e", "HAND-e-v2") + "//INS\nold\n//INS\n");
}

// One ordinary run on the file system with the template `tem`; its messages.
std::string Regenerate(os::FileSystem& fs, bool backups, const char* tem = "t.tem") {
    VexoEngine engine(fs);
    const CurrentEngineScope use(engine);
    temtest::MessageCapture messages;
    AVarMgr& vars = theVarMgr();
    const std::string root = kRoot;
    vars.SetVar("ModelName", (root + "/m.dsm").c_str());
    vars.SetVar("CGenTemplate", (root + "/" + tem).c_str());
    vars.SetVar("CGenOutdir", (root + "/out").c_str());
    vars.SetVar("StripReturns", "true");
    vars.SetVar("ShowFileNames", "false");
    vars.SetVar("MakeBackupFiles", backups ? "true" : "false");
    vars.SetVar("BackupFileMap", "");
    process_cmd("CompileObjDefs");
    process_cmd("GenerateCode");
    return messages.Joined();
}

const std::vector<std::string> kOutputs = {"a.txt", "b.txt", "c.cs",  "c.bak",
                                           "f.cs",  "f.bak", "d.txt", "e.txt"};

std::string Bytes(const os::MemoryFileSystem& fs, const std::string& name) {
    const std::string* bytes = fs.FileBytes(std::string(kRoot) + "/out/" + name);
    return bytes ? *bytes : "<none>";
}

TEST(StoppedRun, ARunStoppedAtAnyStepLosesNoHandWrittenTextInTheNextRun) {
    for (const bool backups : {true, false}) {
        SCOPED_TRACE(backups ? "backups on" : "backups off (as in project mode)");
        // What an uninterrupted run writes, and how many changes it makes.
        os::MemoryFileSystem whole;
        AddInputs(whole);
        whole.KeepStateAfter(0);
        const std::string plain = Regenerate(whole, backups);
        const long steps = whole.Steps();
        ASSERT_GT(steps, 20) << plain;
        std::map<std::string, std::string> expected;
        for (const std::string& name : kOutputs) expected[name] = Bytes(whole, name);
        ASSERT_NE(expected["a.txt"].find("HAND-a1-v2"), std::string::npos) << plain;
        ASSERT_NE(expected["e.txt"].find("inserted"), std::string::npos) << plain;
        // A run that nothing stopped leaves no journal, the refused output as it was.
        os::MemoryFileSystem given;
        AddInputs(given);
        EXPECT_EQ(expected["f.bak"], Bytes(given, "f.bak")) << plain;
        for (const std::string& path : whole.FilePaths())
            EXPECT_EQ(path.find(".vexo-run"), std::string::npos) << path << "\n" << plain;

        long putBack = 0;  // stops after which the next run put a file back
        for (long step = 1; step <= steps; ++step) {
            SCOPED_TRACE("stopped after change " + std::to_string(step) + " of " +
                         std::to_string(steps));
            os::MemoryFileSystem first;
            AddInputs(first);
            first.KeepStateAfter(step);
            const std::string firstMessages = Regenerate(first, backups);
            std::unique_ptr<os::MemoryFileSystem> stopped = first.TakeKeptState();
            ASSERT_NE(stopped, nullptr);
            // The files as the stop left them.
            std::map<std::string, std::string> left;
            for (const std::string& name : kOutputs) left[name] = Bytes(*stopped, name);
            const std::string next = Regenerate(*stopped, backups);
            putBack += next.find("was left unfinished") != std::string::npos ? 1 : 0;

            for (const std::string& name : kOutputs) {
                const std::string now = Bytes(*stopped, name);
                EXPECT_EQ(now, expected[name]) << name << "\n" << next;
                EXPECT_EQ(now.find("-v1"), std::string::npos) << name;
            }
            // A file left neither as it was nor whole is put back, and said to be.
            os::MemoryFileSystem before;
            AddInputs(before);
            for (const char* name : {"a.txt", "b.txt", "c.cs", "c.bak", "f.cs", "f.bak", "d.txt"}) {
                if (left[name] == Bytes(before, name) || left[name] == expected[name]) continue;
                EXPECT_NE(next.find(std::string("The file '/mem/out/") + name +
                                    "' was left unfinished by a run that stopped"),
                          std::string::npos)
                    << name << " was left as:\n"
                    << left[name] << "\n"
                    << next;
            }
            // The section written without being read is in .lost, with a warning in one
            // of the runs.
            EXPECT_NE(Bytes(*stopped, "b.txt.lost").find("HAND-u-v2"), std::string::npos);
            EXPECT_NE(
                (firstMessages + next).find("The hand-written section 'u' of '/mem/out/b.txt'"),
                std::string::npos)
                << firstMessages << next;
            // The hard link stays one file; no journal and no temporary is left.
            EXPECT_EQ(Bytes(*stopped, "d2.txt"), Bytes(*stopped, "d.txt"));
            for (const std::string& path : stopped->FilePaths()) {
                EXPECT_EQ(path.find(".vexo-run"), std::string::npos) << path;
                EXPECT_EQ(path.find(".vexo-tmp-"), std::string::npos) << path;
            }
            if (::testing::Test::HasFailure()) return;
        }
        EXPECT_GT(putBack, 5);
    }
}

// A regeneration into many folders of one file each, stopped at every step, and the user
// editing every finished file before the next run: a finished file is never put back (its
// edit stays in it, no ".lost"), and only a file the stop cut is said to be unfinished.
TEST(StoppedRun, AFinishedFileOfAOneFileFolderIsNeverPutBack) {
    constexpr int kFolders = 50;
    const auto name = [](int i) { return "d" + std::to_string(i) + "/x.txt"; };
    const auto uid = [](int i) { return "s" + std::to_string(i); };
    std::string tem;
    for (int i = 0; i < kFolders; ++i)
        tem += ".file " + std::string(kRoot) + "/out/" + name(i) + "\n:generated " +
               std::to_string(i) + "\n:// BEGIN-UID. " + uid(i) + "\n:<literal." + uid(i) +
               "|default>\n:// END-UID. " + uid(i) + "\n";
    const auto inputs = [&](os::MemoryFileSystem& fs) {
        fs.AddFile(std::string(kRoot) + "/m.dsm", "object A end;\n");
        fs.AddFile(std::string(kRoot) + "/folders.tem", tem);
        for (int i = 0; i < kFolders; ++i)
            fs.AddFile(std::string(kRoot) + "/out/" + name(i),
                       "old " + std::to_string(i) + "\n" + Section(uid(i), "HAND-" + uid(i)));
    };
    for (const bool backups : {true, false}) {
        SCOPED_TRACE(backups ? "backups on" : "backups off");
        os::MemoryFileSystem whole;
        inputs(whole);
        whole.KeepStateAfter(0);
        const std::string plain = Regenerate(whole, backups, "folders.tem");
        const long steps = whole.Steps();
        ASSERT_GT(steps, kFolders) << plain;
        os::MemoryFileSystem given;
        inputs(given);
        long cut = 0;  // stops that left a file cut
        for (long step = 1; step <= steps; ++step) {
            SCOPED_TRACE("stopped after change " + std::to_string(step) + " of " +
                         std::to_string(steps));
            os::MemoryFileSystem first;
            inputs(first);
            first.KeepStateAfter(step);
            (void)Regenerate(first, backups, "folders.tem");
            std::unique_ptr<os::MemoryFileSystem> stopped = first.TakeKeptState();
            ASSERT_NE(stopped, nullptr);
            std::vector<bool> finished(kFolders), wasCut(kFolders), unnoted(kFolders);
            for (int i = 0; i < kFolders; ++i) {
                const std::string path = std::string(kRoot) + "/out/" + name(i);
                const std::string left = *stopped->FileBytes(path);
                const bool complete = left == *whole.FileBytes(path);
                // Finished: whole, and the run went on to the next folder, or its folder's
                // journal says it is done (or is gone).
                const std::string* journal = stopped->FileBytes(std::string(kRoot) + "/out/d" +
                                                                std::to_string(i) + "/.vexo-run");
                const std::string nextPath = std::string(kRoot) + "/out/" + name(i + 1);
                const bool movedOn = i + 1 < kFolders &&
                                     (stopped->FileBytes(std::string(kRoot) + "/out/d" +
                                                         std::to_string(i + 1) + "/.vexo-run") ||
                                      *stopped->FileBytes(nextPath) != *given.FileBytes(nextPath));
                finished[i] = complete &&
                              (movedOn || !journal || journal->find('\n') + 1 == journal->size() ||
                               journal->find("D 5 0\nx.txt\n") != std::string::npos);
                wasCut[i] = !complete && left != *given.FileBytes(path);
                // Whole, and stopped before the journal heard it: the next run cannot tell
                // it from a cut one.
                unnoted[i] = complete && !finished[i];
                // The user edits every finished file before the next run.
                if (finished[i])
                    stopped->AddFile(path, "generated " + std::to_string(i) + "\n" +
                                               Section(uid(i), "EDIT-" + uid(i)));
            }
            const std::string next = Regenerate(*stopped, backups, "folders.tem");
            for (int i = 0; i < kFolders; ++i) {
                const std::string path = std::string(kRoot) + "/out/" + name(i);
                const std::string now = *stopped->FileBytes(path);
                EXPECT_NE(now.find((finished[i] ? "EDIT-" : "HAND-") + uid(i)), std::string::npos)
                    << path << "\n"
                    << now << next;
                // What a cut file held may go to ".lost"; nothing else does.
                if (!wasCut[i] && !unnoted[i]) {
                    EXPECT_EQ(stopped->FileBytes(path + ".lost"), nullptr) << path << "\n" << next;
                }
                const bool said =
                    next.find("The file '" + path + "' was left unfinished") != std::string::npos;
                if (!unnoted[i]) {
                    EXPECT_EQ(said, wasCut[i]) << path << "\n" << next;
                }
                cut += wasCut[i] ? 1 : 0;
            }
            if (::testing::Test::HasFailure()) return;
        }
        EXPECT_GT(cut, 0);
    }
}

// Another run that holds the folder: a run that holds no other folder waits for it (a
// memory file system has nobody to wait for, so it is refused there too); the refusal
// names the folder and the run fails.
TEST(StoppedRun, AFolderAnotherRunHoldsIsNotWritten) {
    os::MemoryFileSystem fs;
    AddInputs(fs);
    os::FsResult result;
    os::JournalFound found;
    fs.SetProcess(2);
    std::unique_ptr<os::JournalFile> other =
        fs.TakeJournal("/mem/out/.vexo-run", "VEXO-RUN/2 other\n", found, result);
    ASSERT_NE(other, nullptr);
    fs.SetProcess(1);
    const std::string messages = Regenerate(fs, true);
    EXPECT_NE(messages.find("Another run is writing in the folder '/mem/out'; this run waits for "
                            "it to end."),
              std::string::npos)
        << messages;
    EXPECT_NE(messages.find("E: The file '/mem/out/a.txt' is not written: another run is writing "
                            "in the folder '/mem/out'"),
              std::string::npos)
        << messages;
    EXPECT_NE(Bytes(fs, "a.txt").find("HAND-a1-v2"), std::string::npos);
    // Once that run is gone, the folder is this run's again.
    fs.DropLocksOf(2);
    const std::string after = Regenerate(fs, true);
    EXPECT_EQ(after.find("Another run"), std::string::npos) << after;
}

}  // namespace
