#include "platform/run_journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/platform/support/temp_dir.h"

namespace {

// What a run is told while it takes a folder.
class NotedHost : public os::RunJournal::Host {
public:
    std::vector<std::string> said;
    void Waiting(const std::string& folder) override { said.push_back("wait " + folder); }
    bool KeepStanding(const std::string& file, std::string_view, std::string_view) override {
        said.push_back("keep " + file);
        return true;
    }
    void PutBack(const std::string& file, const std::string& from) override {
        said.push_back("put back " + file + " from " + from);
    }
    void NotPutBack(const std::string& file, const std::string& from, int error) override {
        said.push_back("not put back " + file + " from " + from + ": " + std::to_string(error));
    }
};

// A child process that runs `work`, tells the parent, then waits to be killed.
pid_t ChildThatHolds(const std::function<void()>& work) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        work();
        (void)!::write(ready[1], "x", 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    (void)!::read(ready[0], &byte, 1);
    ::close(ready[0]);
    return child;
}

void Kill(pid_t child) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// The lock is the process's: another process finds the folder held until the holder
// dies, however it dies; the runs of one process share it.
TEST(RunJournal, AFolderLockIsHeldUntilItsProcessDies) {
    TempDir t;
    os::FileSystem& fs = os::RealFileSystem();
    const pid_t child = ChildThatHolds([&] {
        os::FsResult result;
        static_cast<void>(fs.LockFolder(t.path(), false, result).release());
    });
    ASSERT_GT(child, 0);
    os::FsResult result;
    EXPECT_EQ(fs.LockFolder(t.path(), false, result), nullptr);
    EXPECT_EQ(result.error(), EWOULDBLOCK);
    Kill(child);
    std::unique_ptr<os::FolderLock> mine = fs.LockFolder(t.path(), false, result);
    ASSERT_NE(mine, nullptr);
    std::unique_ptr<os::FolderLock> again = fs.LockFolder(t / ".", false, result);
    EXPECT_NE(again, nullptr);
}

// A run killed after it noted a file's copies and began to overwrite them: the next run
// to take the folder puts each back (from the journal, from the backup), names it, and
// removes the journal; a file the run finished is left alone.
TEST(RunJournal, WhatAKilledRunLeftIsPutBackByTheNextRun) {
    TempDir t;
    os::FileSystem& fs = os::RealFileSystem();
    const std::string old = "// BEGIN-UID. a\nHAND a\n// END-UID. a\n";
    const std::string a = t.Write("a.txt", old);
    const std::string b = t.Write("b.txt", old);
    const std::string c = t.Write("c.txt", old);
    t.Write("d.txt", "d, not yet touched\n");
    const pid_t child = ChildThatHolds([&] {
        os::RunJournal journal;
        NotedHost host;
        if (journal.Enter(fs, a, host) != os::RunJournal::Taken::kOk) ::_exit(2);
        static_cast<void>(journal.NoteCopy(a, old));
        t.Write("a.txt", "// BEGIN-UID. a\nHA");
        t.Write("b.bak", old);
        static_cast<void>(journal.NoteCopyAt(b, t / "b.bak"));
        t.Write("b.txt", "cut");
        static_cast<void>(journal.NoteCopy(c, old));
        t.Write("c.txt", "done\n");
        journal.NoteDone(c);
        // A file's "done" goes with the next record.
        static_cast<void>(journal.NoteCopy(t / "d.txt", "d, not yet touched\n"));
        // Killed with the journal still open: nothing runs at its end.
        static_cast<void>(new os::RunJournal(std::move(journal)));
    });
    ASSERT_GT(child, 0);
    struct stat st;
    ASSERT_EQ(::stat((t / ".vexo-run").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // it holds old texts
    Kill(child);

    os::RunJournal next;
    NotedHost host;
    EXPECT_EQ(next.Enter(fs, a, host), os::RunJournal::Taken::kOk);
    EXPECT_EQ(TempDir::Read(a), old);
    EXPECT_EQ(TempDir::Read(b), old);
    EXPECT_EQ(TempDir::Read(c), "done\n");
    const std::vector<std::string> said = {"keep " + a,
                                           "put back " + a + " from " + (t / ".vexo-run"),
                                           "keep " + b, "put back " + b + " from " + (t / "b.bak")};
    EXPECT_EQ(host.said, said);
    EXPECT_FALSE(std::filesystem::exists(t / ".vexo-run"));
    next.End();
    EXPECT_FALSE(std::filesystem::exists(t / ".vexo-run"));
}

// A run whose first folder another live run holds waits for it, saying so once; one that
// holds a folder already does not wait (two runs could wait on each other).
TEST(RunJournal, ARunWaitsForAnotherOnlyWhenItHoldsNoFolder) {
    TempDir t;
    os::FileSystem& fs = os::RealFileSystem();
    const std::string busy = t.Write("busy/a.txt", "a");
    const std::string free = t.Write("free/b.txt", "b");
    const pid_t child = ChildThatHolds([&] {
        os::FsResult result;
        static_cast<void>(fs.LockFolder(t / "busy", false, result).release());
    });
    ASSERT_GT(child, 0);
    {
        os::RunJournal holding;
        NotedHost host;
        EXPECT_EQ(holding.Enter(fs, free, host), os::RunJournal::Taken::kOk);
        EXPECT_EQ(holding.Enter(fs, busy, host), os::RunJournal::Taken::kBusy);
        EXPECT_TRUE(host.said.empty());
    }
    // The holder dies while this run waits.
    const pid_t killer = ::fork();
    if (killer == 0) {
        ::usleep(200000);
        ::kill(child, SIGKILL);
        ::_exit(0);
    }
    os::RunJournal waiting;
    NotedHost host;
    EXPECT_EQ(waiting.Enter(fs, busy, host), os::RunJournal::Taken::kOk);
    EXPECT_EQ(host.said, std::vector<std::string>{"wait " + (t / "busy")});
    ::waitpid(killer, nullptr, 0);
    ::waitpid(child, nullptr, 0);
}

}  // namespace
