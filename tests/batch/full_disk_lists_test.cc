// vexob on a file system that fills up at any write of a run, in model and in
// project mode: its "Creating:" lines name exactly the files that the run wrote, as
// many as its summary counts, and each file left as it was has its error instead.

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/vexob.h"
#include "foundation/messages.h"
#include "platform/memory_file_system.h"
#include "template/engine_state.h"

namespace {

// Every path the test adds, snapshots or expects lies under this root of the in-memory file
// system.
const std::string kRoot = "/vexo-full-disk";

// P (outDir out) holding rule R with m.dsm and t.tem.
const std::string kProject =
    "dbVersion=1 \r\nnameLength=1 \r\nname=P\r\ndescLength=0 \r\noutDirLength=3 \r\noutDir=out\r\n"
    "traceTem=0 \r\nshowSummary=1 \r\nshowGenFiles=1 \r\nsaveHist=0 \r\nemitUnixEol=0 "
    "\r\ndeferUpward=0 \r\n"
    "nChildren=1 \r\ntypeID=2 \r\nnameLength=1 \r\nname=R\r\ndescLength=0 \r\noutDirLength=0 \r\n"
    "traceTem=0 \r\nshowSummary=1 \r\nshowGenFiles=1 \r\nsaveHist=0 \r\nemitUnixEol=0 "
    "\r\ndeferUpward=1 \r\n"
    "nChildren=2 \r\ntypeID=3 \r\ntypeID=4 \r\ndsmPathLength=5 "
    "\r\ndsmPath=m.dsm\r\ntemPathLength=5 \r\n"
    "temPath=t.tem\r\n";

// Every file of the generated ones and of those the directives write, with its old text.
void AddOldFiles(os::MemoryFileSystem& memory) {
    // The six outputs match the six objects of the model, and each old text differs from the ":new
    // NAME" line the template writes, so a rewritten output shows up as changed.
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        memory.AddFile(kRoot + "/out/" + name + ".txt", std::string("old ") + name);
    // The targets of $$SAVEMODEL and $$SAVEXDSM get old texts too, so a write to them shows up as
    // a change.
    memory.AddFile(kRoot + "/out/saved.dsm", "old model");
    memory.AddFile(kRoot + "/out/saved.xdsm", "old xdsm");
    // The target of $$INSERTFILE holds an old part that differs from part.txt's "new part", so a
    // run that reaches the insert changes it.
    memory.AddFile(kRoot + "/out/page.txt", "--\nold part\n--\n");
}

// Snapshot of path to bytes, used both as the state before a run and after it; a path counts as
// written when it is new or its bytes differ.
std::map<std::string, std::string> Files(const os::MemoryFileSystem& memory) {
    std::map<std::string, std::string> files;
    for (const std::string& path : memory.FilePaths()) files[path] = *memory.FileBytes(path);
    return files;
}

TEST(FullDiskLists, CreatingLinesNameOnlyTheFilesThatTheRunWrote) {
    os::MemoryFileSystem memory;
    memory.AddFile(kRoot + "/m.dsm",
                   "object A end;\nobject B end;\nobject C end;\nobject D end;\nobject E end;\n"
                   "object F end;\n");
    memory.AddFile(kRoot + "/t.tem",
                   "$$SAVEMODEL saved.dsm\n$$SAVEXDSM saved.xdsm\n"
                   "$$INSERTFILE page.txt part.txt --\n"
                   ".each_object\n.file <obj.name>.txt\n:new <obj.name>\n.end\n");
    memory.AddFile(kRoot + "/out/part.txt", "new part\n");
    memory.AddFile(kRoot + "/p.spj", kProject);
    // Points the config folder into the memory root, so what vexob keeps there can be told apart
    // and skipped when the written files are collected.
    setenv("XDG_CONFIG_HOME", (kRoot + "/config").c_str(), 1);
    const std::string model = kRoot + "/m.dsm", tem = kRoot + "/t.tem", out = kRoot + "/out/",
                      project = kRoot + "/p.spj";
    // The same run in model mode, with the files listed on the command line, and in project mode
    // through p.spj, whose rules set showGenFiles=1.
    const std::vector<std::vector<const char*>> modes = {
        {"vexob", model.c_str(), tem.c_str(), out.c_str(), "/showfiles", "true"},
        {"vexob", project.c_str()},
    };
    for (const auto& argv : modes) {
        SCOPED_TRACE(argv[1]);
        bool wholeRun = false;
        // Allows 0, 1, 2, … writes before the file system fails, until a run fails no write at
        // all; the bound of 60 stops a run that never finishes cleanly.
        for (long writes = 0; !wholeRun; ++writes) {
            SCOPED_TRACE("writes before the disk is full: " + std::to_string(writes));
            ASSERT_LT(writes, 60);
            // The previous run rewrote some outputs, so their old texts are put back before each
            // run.
            AddOldFiles(memory);
            const auto before = Files(memory);
            VexoEngine engine(memory);
            const CurrentEngineScope use(engine);
            TextMsgHandler console;
            SetMsgHandler(&console);
            // Armed only after the engine and message handler are set up, so only the run's own
            // writes are counted; -1 afterwards lets the checks work on a normal file system.
            memory.FailWritesAfter(writes);
            testing::internal::CaptureStdout();
            const int code = RunVexob(static_cast<int>(argv.size()), argv.data());
            const std::string printed = testing::internal::GetCapturedStdout();
            memory.FailWritesAfter(-1);
            // The handler lives on this iteration's stack, so it is unset before it goes away.
            SetMsgHandler(nullptr);

            std::set<std::string> written;
            for (const auto& [path, bytes] : Files(memory)) {
                if (path.starts_with(kRoot + "/config/")) continue;
                const auto was = before.find(path);
                if (was == before.end() || was->second != bytes) written.insert(path);
            }
            std::set<std::string> created;
            std::istringstream lines(printed);
            // An announced file is the rest of such a line; any other line is ignored.
            const std::string creating = "  *INFO     Creating: ";
            for (std::string line; std::getline(lines, line);)
                if (line.starts_with(creating)) created.insert(line.substr(creating.size()));
            EXPECT_EQ(created, written) << printed;
            // The directives' three files and the six of the template; the target of
            // $$INSERTFILE is announced but not counted.
            const size_t left = 9 - written.size();
            // For example, when all nine are written, counted is 8 and the summary must read
            // "Files:  8".
            const size_t counted = written.size() - written.count(kRoot + "/out/page.txt");
            EXPECT_NE(printed.find("Files:  " + std::to_string(counted) + "\n"), std::string::npos)
                << printed;
            // Project mode reports a failed rule instead of a file count; for example, with left
            // == 2 in model mode the text is "2 files could not be written."
            const std::string failed = argv.size() == 2 ? "1 rule failed."
                                       : left == 1
                                           ? "1 file could not be written."
                                           : std::to_string(left) + " files could not be written.";
            // The failure text must appear exactly when some file was left unwritten, and the exit
            // code is 1 in just that case.
            EXPECT_EQ(printed.find(failed) != std::string::npos, left > 0) << printed;
            EXPECT_EQ(code, left > 0 ? 1 : 0) << printed;
            wholeRun = left == 0;
        }
    }
}

}  // namespace
