// vexob in project mode, which makes no backups, regenerating files that hold
// hand-written sections: a run killed while it writes such a file leaves the
// old file whole, and the next run keeps the hand-written text; an output that
// is a symbolic link stays one, with its mode, and a file with several names
// stays one file.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/batch/support/run_command.h"
#include "tests/platform/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A project of one rule: model m.dsm, template t.tem, output folder "out".
constexpr char kProject[] =
    "dbVersion=1 \nnameLength=1 \nname=P\ndescLength=0 \noutDirLength=3 \noutDir=out\n"
    "traceTem=0 \nshowSummary=1 \nshowGenFiles=1 \nsaveHist=0 \nemitUnixEol=1 \n"
    "deferUpward=0 \nnChildren=1 \ntypeID=2 \nnameLength=4 \nname=rule\ndescLength=0 \n"
    "outDirLength=0 \ntraceTem=0 \nshowSummary=1 \nshowGenFiles=1 \nsaveHist=0 \n"
    "emitUnixEol=1 \ndeferUpward=1 \nnChildren=2 \ntypeID=3 \ntypeID=4 \ndsmPathLength=5 \n"
    "dsmPath=m.dsm\ntemPathLength=5 \ntemPath=t.tem\n";

// One file per object with a section, then `lines` lines that name the version.
std::string Template(const std::string& version, long lines) {
    return ".each_object\n"
           ".file <dsm.outdir><obj.name>.cpp\n"
           ":// BEGIN-UID. <obj.name>.body\n"
           ":<literal.<obj.name>.body|// your code>\n"
           ":// END-UID. <obj.name>.body\n"
           ".for_each i in 1 to " +
           std::to_string(lines) + "\n:" + version + " line <i>\n.end\n.end\n";
}

// A first run, then each file's default body replaced by "HAND NAME".
void GenerateAndEdit(const TempDir& dir, const std::vector<std::string>& names) {
    std::ofstream(dir / "t.tem") << Template("v1", 2);
    const batchtest::CommandResult first = batchtest::RunCommand("vexob p.spj", dir.path());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    for (const std::string& name : names) {
        const std::string path = dir / ("out/" + name + ".cpp");
        std::string text = batchtest::ReadBytes(path);
        const size_t at = text.find("// your code");
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, 12, "HAND " + name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
}

std::string TempsIn(const std::string& folder) {
    std::string names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".vexo-tmp-") != std::string::npos)
            names += entry.path().filename().string() + " ";
    return names;
}

class InterruptedWrite : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(dir_ / "p.spj") << kProject;
        std::ofstream(dir_ / "m.dsm") << "object A end;\n";
    }
    TempDir dir_;
};

TEST_F(InterruptedWrite, ARunKilledWhileItRewritesAFileLeavesItsOldTextForTheNextRun) {
    GenerateAndEdit(dir_, {"A"});
    const std::string path = dir_ / "out/A.cpp";
    const std::string old = batchtest::ReadBytes(path);

    // A long rewrite, killed once its new text is well on the way.
    std::ofstream(dir_ / "t.tem", std::ios::trunc) << Template("v2", 20000000);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::chdir(dir_.path().c_str());
        ::freopen("/dev/null", "w", stdout);
        const std::string vexob = std::string(VEXO_BIN_DIR) + "/vexob";
        ::execl(vexob.c_str(), "vexob", "p.spj", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool underWay = false;
    while (!underWay && std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir_ / "out", ec))
            if (!fs::equivalent(entry.path(), path, ec) && entry.path().filename() != ".vexo-run" &&
                fs::file_size(entry.path(), ec) > 1000000)
                underWay = true;
        // Written in place, the file itself would show the new text.
        if (fs::file_size(path, ec) > 1000000) underWay = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(underWay) << "the run never got under way";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
    // The file is rewritten in place; its old text is whole in the folder's journal.
    EXPECT_NE(batchtest::ReadBytes(path), old);
    EXPECT_NE(batchtest::ReadBytes(dir_ / "out/.vexo-run").find(old), std::string::npos);

    // The next run puts the old text back before it reads it, says so, and keeps the
    // hand-written text.
    std::ofstream(dir_ / "t.tem", std::ios::trunc) << Template("v3", 2);
    const batchtest::CommandResult next = batchtest::RunCommand("vexob p.spj", dir_.path());
    EXPECT_EQ(next.exitCode, 0) << next.output;
    EXPECT_NE(next.output.find("The file '" + path +
                               "' was left unfinished by a run that stopped while it wrote it; "
                               "its text is put back from '" +
                               (dir_ / "out/.vexo-run") + "'."),
              std::string::npos)
        << next.output;
    EXPECT_FALSE(fs::exists(dir_ / "out/.vexo-run"));
    EXPECT_EQ(batchtest::ReadBytes(path),
              "// BEGIN-UID. A.body\nHAND A\n// END-UID. A.body\nv3 line 1\nv3 line 2\n");
    EXPECT_EQ(TempsIn(dir_ / "out"), "");
}

TEST_F(InterruptedWrite, ALinkedOutputStaysALinkWithItsModeAndAFileWithTwoNamesStaysOne) {
    std::ofstream(dir_ / "m.dsm", std::ios::trunc) << "object A end; object H end;\n";
    GenerateAndEdit(dir_, {"A", "H"});
    // out/A.cpp becomes a link to a file elsewhere, read and written by its owner only.
    fs::create_directories(dir_ / "real");
    fs::rename(dir_ / "out/A.cpp", dir_ / "real/A.cpp");
    fs::create_symlink("../real/A.cpp", dir_ / "out/A.cpp");
    ASSERT_EQ(::chmod((dir_ / "real/A.cpp").c_str(), 0600), 0);
    fs::create_hard_link(dir_ / "out/H.cpp", dir_ / "real/H.cpp");
    struct stat before;
    ASSERT_EQ(::stat((dir_ / "out/H.cpp").c_str(), &before), 0);

    std::ofstream(dir_ / "t.tem", std::ios::trunc) << Template("v2", 1);
    const batchtest::CommandResult run = batchtest::RunCommand("vexob p.spj", dir_.path());
    EXPECT_EQ(run.exitCode, 0) << run.output;

    EXPECT_TRUE(fs::is_symlink(dir_ / "out/A.cpp"));
    EXPECT_EQ(fs::read_symlink(dir_ / "out/A.cpp"), "../real/A.cpp");
    EXPECT_EQ(batchtest::ReadBytes(dir_ / "real/A.cpp"),
              "// BEGIN-UID. A.body\nHAND A\n// END-UID. A.body\nv2 line 1\n");
    struct stat st;
    ASSERT_EQ(::stat((dir_ / "real/A.cpp").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    const std::string h = "// BEGIN-UID. H.body\nHAND H\n// END-UID. H.body\nv2 line 1\n";
    EXPECT_EQ(batchtest::ReadBytes(dir_ / "out/H.cpp"), h);
    EXPECT_EQ(batchtest::ReadBytes(dir_ / "real/H.cpp"), h);
    ASSERT_EQ(::stat((dir_ / "out/H.cpp").c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, before.st_ino);
    EXPECT_EQ(TempsIn(dir_ / "out") + TempsIn(dir_ / "real"), "");
}

}  // namespace
