// vexob on a small real file system that fills up during a regeneration: every
// generated file is left whole, old or new, with its hand-written section, and
// the run says it failed. Skipped where no such file system can be mounted.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/batch/support/run_command.h"
#include "tests/batch/support/small_disk.h"
#include "tests/platform/support/temp_dir.h"

namespace {

// A 64 KiB tmpfs mounted over a fresh folder, unmounted at the end.
std::string Template(int fillerLines) {
    // Each object gets a .cpp with a UID-marked section whose default body is "// your code", then
    // fillerLines numbered lines, so the output grows with fillerLines and the last line names its
    // count.
    return ".for_each o in model.objects\n"
           ".file <o.name>.cpp\n"
           ":// BEGIN-UID. <o.name>.body\n"
           ":<literal.<o.name>.body|// your code>\n"
           ":// END-UID. <o.name>.body\n"
           ".for_each i in 1 to " +
           std::to_string(fillerLines) +
           "\n"
           ":filler line filler line filler line filler line filler line <i>\n"
           ".end\n"
           ".end\n";
}

TEST(FullDisk, ARegenerationThatRunsOutOfRoomLeavesEveryFileWhole) {
    SmallDisk disk("64k");
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string& root = disk.Root();
    const std::vector<std::string> names = {"A", "B", "C", "D", "E", "F"};
    {
        // The braces close the stream, so the model is flushed before vexob reads it.
        std::ofstream model(root + "/m.dsm");
        for (const std::string& name : names) model << "object " << name << " end;\n";
    }
    std::ofstream(root + "/small.tem") << Template(40);
    std::ofstream(root + "/big.tem") << Template(200);
    // The small template must fit, so every file exists with its section before the disk gets
    // tight.
    const batchtest::CommandResult first =
        batchtest::RunCommand("vexob m.dsm small.tem out/ /rstrip /showfiles false", root);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    std::vector<std::string> old;
    for (const std::string& name : names) {
        const std::string path = root + "/out/" + name + ".cpp";
        std::string text = batchtest::ReadBytes(path);
        const std::string mark = "// your code";
        ASSERT_NE(text.find(mark), std::string::npos) << text;
        // Stands in for a hand edit; old keeps the edited text, which a file that was not
        // regenerated must still equal byte for byte.
        text.replace(text.find(mark), mark.size(), "HAND " + name);
        std::ofstream(path, std::ios::binary) << text;
        old.push_back(text);
    }

    const batchtest::CommandResult run =
        batchtest::RunCommand("vexob m.dsm big.tem out/ /rstrip /showfiles false", root);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    int failed = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string path = root + "/out/" + names[i] + ".cpp";
        const std::string text = batchtest::ReadBytes(path);
        EXPECT_NE(text.find("HAND " + names[i] + "\n"), std::string::npos) << path;
        // A file is whole when its last filler line is there, in either spelling; anything else
        // counts as failed.
        const bool whole = text.find("filler line <200>") != std::string::npos ||
                           text.find("filler line 200\n") != std::string::npos;
        if (whole) continue;
        // A failed file must be exactly its old hand-edited text, never a partly written new one.
        EXPECT_EQ(text, old[i]) << path;
        ++failed;
        // Its new text, its backup or its journal found the disk full: each leaves it as it was.
        const std::string backup = path.substr(0, path.size() - 4) + ".bkc";
        // A file left as it was must carry one of three errors: its new text, its backup or its
        // journal ran out of room.
        EXPECT_TRUE(run.output.find("***ERROR    The file '" + path +
                                    "' cannot be written: No space left on device.\n"
                                    "            It is left as it was.\n") != std::string::npos ||
                    run.output.find("***ERROR    Failed to create backup file '" + backup +
                                    "' before\n            replacing '" + path +
                                    "': No space left on device.\n") != std::string::npos ||
                    run.output.find("***ERROR    The file '" + path +
                                    "' is left as it was: no copy of its hand-written text can "
                                    "be kept in '" +
                                    root +
                                    "/out/.vexo-run' while it is rewritten: No space "
                                    "left on device.\n") != std::string::npos)
            << run.output;
        // No ".lost" file may be left beside a failed output.
        EXPECT_FALSE(std::filesystem::exists(path + ".lost")) << path;
    }
    ASSERT_GT(failed, 0) << run.output;
    // The summary must count exactly the files found unfinished above, with "file" for one and
    // "files" otherwise.
    EXPECT_NE(run.output.find("***ERROR    Code Generation Failed.\n            \n               " +
                              std::to_string(failed) + (failed == 1 ? " file" : " files") +
                              " could not be written.\n"),
              std::string::npos)
        << run.output;
    // Files that could not be written must not be reported as no longer generated, and the run
    // must not report that it finished.
    EXPECT_EQ(run.output.find("no longer generated"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Finished"), std::string::npos) << run.output;
}

// Each object's ".cpp", then an output at its backup's name, ".bkc".
std::string PairTemplate(int fillerLines) {
    // For each object, a .cpp and a .bkc output, each with its own section, so the .cpp's backup
    // name is taken by an output whose own text must survive.
    std::string text = ".for_each o in model.objects\n";
    for (const char* kind : {"cpp", "bkc"}) {
        text += std::string(".file <o.name>.") + kind + "\n:// BEGIN-UID. <o.name>." + kind +
                "\n:<literal.<o.name>." + kind + "|// your code>\n:// END-UID. <o.name>." + kind +
                "\n.for_each i in 1 to " + std::to_string(fillerLines) +
                "\n:filler line filler line filler line filler line filler line <i>\n.end\n";
    }
    return text + ".end\n";
}

// A full disk while a backup is written over another output: that output's own text is
// never replaced by the other's, no empty ".lost" is left, and a journal left behind is
// named; so after the next run too.
TEST(FullDisk, ABackupOverAnotherOutputThatRunsOutOfRoomLeavesThatOutputItsOwnText) {
    // Three filler sizes move the point at which the disk fills, so it falls at different steps of
    // the writes.
    for (const int filler : {90, 130, 170}) {
        SCOPED_TRACE("filler " + std::to_string(filler));
        SmallDisk disk("64k");
        if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
        const std::string& root = disk.Root();
        const std::vector<std::string> names = {"A", "B", "C", "D"};
        {
            std::ofstream model(root + "/m.dsm");
            for (const std::string& name : names) model << "object " << name << " end;\n";
        }
        std::ofstream(root + "/small.tem") << PairTemplate(10);
        std::ofstream(root + "/big.tem") << PairTemplate(filler);
        const std::string small = "vexob m.dsm small.tem out/ /rstrip /showfiles false";
        const batchtest::CommandResult first = batchtest::RunCommand(small, root);
        ASSERT_EQ(first.exitCode, 0) << first.output;
        // Both outputs of each object get distinct marks such as "HAND A.cpp" and "HAND A.bkc", so
        // a backup of A.cpp written over A.bkc would be caught.
        for (const std::string& name : names) {
            for (const char* kind : {".cpp", ".bkc"}) {
                const std::string path = root + "/out/" + name + kind;
                std::string text = batchtest::ReadBytes(path);
                const std::string mark = "// your code";
                ASSERT_NE(text.find(mark), std::string::npos) << text;
                text.replace(text.find(mark), mark.size(), "HAND " + name + kind);
                std::ofstream(path, std::ios::binary) << text;
            }
        }
        // Shared by both runs: each output keeps its own hand-written text, any ".lost" file is
        // non-empty, and a journal left in "out" must be named in that run's output.
        const auto check = [&](const batchtest::CommandResult& run) {
            for (const std::string& name : names) {
                for (const char* kind : {".cpp", ".bkc"}) {
                    const std::string path = root + "/out/" + name + kind;
                    const std::string text = batchtest::ReadBytes(path);
                    EXPECT_NE(text.find("HAND " + name + kind + "\n"), std::string::npos)
                        << path << "\n"
                        << text << run.output;
                }
            }
            for (const auto& entry : std::filesystem::directory_iterator(root + "/out")) {
                if (entry.path().extension() == ".lost") {
                    EXPECT_GT(std::filesystem::file_size(entry.path()), 0u) << entry.path();
                }
            }
            if (std::filesystem::exists(root + "/out/.vexo-run")) {
                EXPECT_NE(run.output.find(root + "/out/.vexo-run'"), std::string::npos)
                    << run.output;
            }
        };
        // Room that the next run gets back.
        std::ofstream(root + "/ballast") << std::string(28 * 1024, 'x');
        // The big template run on a disk reduced by the 28 KiB ballast is expected to fail.
        const batchtest::CommandResult full =
            batchtest::RunCommand("vexob m.dsm big.tem out/ /rstrip /showfiles false", root);
        EXPECT_EQ(full.exitCode, 1) << full.output;
        check(full);
        // Freeing the ballast gives the next run room, and the small template run must leave the
        // outputs as the same check demands.
        std::filesystem::remove(root + "/ballast");
        check(batchtest::RunCommand(small, root));
    }
}

}  // namespace
