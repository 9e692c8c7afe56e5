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
#include "tests/platform/support/crafted_journals.h"
#include "tests/platform/support/temp_dir.h"

namespace {

// What a run is told while it takes a folder.
class NotedHost : public os::RunJournal::Host {
public:
    std::vector<std::string> said;
    bool going = true;  // what Waiting answers
    int asked = 0;      // how often Waiting was asked
    bool Waiting(const std::string& folder, long holder, bool first) override {
        ++asked;
        if (first) said.push_back("wait " + folder + (holder > 0 ? " held" : ""));
        return going;
    }
    void Untrusted(const std::string& journal, os::RunJournal::Distrust why, int,
                   const std::string&) override {
        said.push_back("untrusted " + journal + " " + std::to_string(static_cast<int>(why)));
    }
    bool KeepStanding(const std::string& file, std::string_view, std::string_view,
                      os::RunJournal::Left left) override {
        said.push_back("keep " + file + Why(left));
        return true;
    }
    void PutBack(const std::string& file, const std::string& from,
                 os::RunJournal::Left left) override {
        said.push_back("put back " + file + " from " + from + Why(left));
    }
    void NotPutBack(const std::string& file, const std::string& from, int error,
                    os::RunJournal::Left left) override {
        said.push_back("not put back " + file + " from " + from + ": " + std::to_string(error) +
                       Why(left));
    }
    // A cut file goes unmarked: most rows are of those.
    static std::string Why(os::RunJournal::Left left) {
        return left == os::RunJournal::Left::kCut ? "" : " (not put back before)";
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

// The lock is the journal's, and the process's: another process finds it held, by that
// process as the lock table names it, until the holder dies however it dies; the next
// run then finds the journal the dead one left.
TEST(RunJournal, AJournalIsHeldUntilItsProcessDies) {
    TempDir t;
    os::FileSystem& fs = os::RealFileSystem();
    const std::string header = "VEXO-RUN/2 test\n";
    const pid_t child = ChildThatHolds([&] {
        os::JournalFound found;
        os::FsResult result;
        static_cast<void>(fs.TakeJournal(t / ".vexo-run", header, found, result).release());
    });
    ASSERT_GT(child, 0);
    os::JournalFound found;
    os::FsResult result;
    EXPECT_EQ(fs.TakeJournal(t / ".vexo-run", header, found, result), nullptr);
    EXPECT_EQ(result.error(), EWOULDBLOCK);
    EXPECT_EQ(found.holder, child);
    Kill(child);
    std::unique_ptr<os::JournalFile> mine = fs.TakeJournal(t / ".vexo-run", header, found, result);
    ASSERT_NE(mine, nullptr);
    EXPECT_FALSE(found.made);
    EXPECT_EQ(found.mode, 0600u);
    std::string_view bytes;
    ASSERT_TRUE(mine->Read(bytes));
    EXPECT_EQ(bytes, header);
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
        // A finished file is never put back.
        journal.NoteDone(c);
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
    // Played back, the journal is this run's: it ends after its header.
    const std::string left = TempDir::Read(t / ".vexo-run");
    const size_t header = left.find('\n') + 1;
    ASSERT_GT(left.size(), header);
    EXPECT_EQ(left[header], '\0');
    next.End();
    EXPECT_FALSE(std::filesystem::exists(t / ".vexo-run"));
}

// A run that could not put a file back ends with its copy pending, and notes why: the
// next run trusts that journal, puts the file back and is told no stop cut it, while a
// file of the same journal that no such note follows is told as cut. The note rides along
// when that put-back fails too, for the run after.
TEST(RunJournal, AFileARunCouldNotPutBackIsToldApartFromACutOne) {
    TempDir t;
    os::FileSystem& fs = os::RealFileSystem();
    const std::string old = "// BEGIN-UID. a\nHAND a\n// END-UID. a\n";
    const std::string a = t.Write("a.txt", old);
    const std::string b = t.Write("b.txt", old);
    {
        os::RunJournal run;
        NotedHost host;
        ASSERT_EQ(run.Enter(fs, a, host), os::RunJournal::Taken::kOk);
        ASSERT_TRUE(run.NoteCopy(a, old));
        run.NoteNotPutBack(a);
        ASSERT_TRUE(run.NoteCopy(b, old));
        run.NoteNotPutBack(t / "unnoted.txt");  // no copy: nothing to say
        run.End();
    }
    std::filesystem::remove(a);
    t.Write("b.txt", "cut");
    // The put-back of a fails: a folder stands at its name.
    t.Mkdir("a.txt");
    {
        os::RunJournal next;
        NotedHost host;
        EXPECT_EQ(next.Enter(fs, a, host), os::RunJournal::Taken::kStopped);
        ASSERT_EQ(host.said.size(), 3u);
        EXPECT_EQ(host.said[0], "not put back " + a + " from " + (t / ".vexo-run") + ": " +
                                    std::to_string(EISDIR) + " (not put back before)");
        EXPECT_EQ(host.said[2], "put back " + b + " from " + (t / ".vexo-run"));
    }
    std::filesystem::remove(a);
    os::RunJournal last;
    NotedHost host;
    EXPECT_EQ(last.Enter(fs, a, host), os::RunJournal::Taken::kOk);
    EXPECT_EQ(host.said, std::vector<std::string>{"put back " + a + " from " + (t / ".vexo-run") +
                                                  " (not put back before)"});
    EXPECT_EQ(TempDir::Read(a), old);
    EXPECT_EQ(TempDir::Read(b), old);
    last.End();
    EXPECT_FALSE(std::filesystem::exists(t / ".vexo-run"));
}

// A run whose first folder another live run holds waits for it, saying so once with the
// holder's id, and may stop the wait; one that holds a folder with a copy pending does not
// wait (two runs could wait on each other), and a folder with nothing pending is let go
// of first.
TEST(RunJournal, ARunWaitsForAnotherOnlyWhenItHoldsNoFolder) {
    TempDir t;
    os::FileSystem& fs = os::RealFileSystem();
    const std::string busy = t.Write("busy/a.txt", "a");
    const std::string free = t.Write("free/b.txt", "b");
    const std::string idle = t.Write("idle/c.txt", "c");
    const pid_t child = ChildThatHolds([&] {
        os::RunJournal* holder = new os::RunJournal;
        NotedHost host;
        if (holder->Enter(fs, busy, host) != os::RunJournal::Taken::kOk) ::_exit(2);
    });
    ASSERT_GT(child, 0);
    {
        os::RunJournal holding;
        NotedHost host;
        EXPECT_EQ(holding.Enter(fs, free, host), os::RunJournal::Taken::kOk);
        ASSERT_TRUE(holding.NoteCopy(free, "b"));
        EXPECT_EQ(holding.Enter(fs, busy, host), os::RunJournal::Taken::kBusy);
        EXPECT_TRUE(host.said.empty());
    }
    {
        os::RunJournal stopping;
        NotedHost host;
        host.going = false;
        EXPECT_EQ(stopping.Enter(fs, idle, host), os::RunJournal::Taken::kOk);
        EXPECT_EQ(stopping.Enter(fs, busy, host), os::RunJournal::Taken::kWaitEnded);
        EXPECT_EQ(host.said, std::vector<std::string>{"wait " + (t / "busy") + " held"});
        // The idle folder was let go of, journal and all, before the wait.
        EXPECT_FALSE(std::filesystem::exists(t / "idle/.vexo-run"));
    }
    // The holder dies while this run waits; the host was asked again meanwhile.
    const pid_t killer = ::fork();
    if (killer == 0) {
        ::usleep(300000);
        ::kill(child, SIGKILL);
        ::_exit(0);
    }
    os::RunJournal waiting;
    NotedHost host;
    EXPECT_EQ(waiting.Enter(fs, busy, host), os::RunJournal::Taken::kOk);
    EXPECT_EQ(host.said, std::vector<std::string>{"wait " + (t / "busy") + " held"});
    EXPECT_GT(host.asked, 1);
    ::waitpid(killer, nullptr, 0);
    ::waitpid(child, nullptr, 0);
}

// A journal found in a folder is obeyed only when it is provably a run's for that very
// folder. Each crafted one is refused with its reason, neither played back nor removed,
// and nothing inside or outside the folder is read into it or written.
TEST(RunJournal, AJournalThatIsNotProvablyARunsForItsFolderIsNotObeyed) {
    os::FileSystem& fs = os::RealFileSystem();
    for (const crafted::Journal& c : crafted::Journals()) {
        SCOPED_TRACE(c.what);
        if (!crafted::Applies(c)) continue;
        TempDir t;
        crafted::Lay(t, c);
        const std::string before = crafted::Snapshot(t.path());
        os::RunJournal run;
        NotedHost host;
        EXPECT_EQ(run.Enter(fs, t / "out/a.txt", host), os::RunJournal::Taken::kUntrusted);
        EXPECT_EQ(host.said, std::vector<std::string>{"untrusted " + (t / "out/.vexo-run") + " " +
                                                      std::to_string(static_cast<int>(c.why))});
        // Later files there are refused too, without a second look.
        EXPECT_EQ(run.Enter(fs, t / "out/b.txt", host), os::RunJournal::Taken::kUntrusted);
        run.End();
        EXPECT_EQ(crafted::Snapshot(t.path()), before);
    }
}

// Folders with nothing pending are let go of, journal and all, as the run moves on: the
// descriptors a run holds do not grow with the folders it writes. A folder with a copy
// pending is kept until its file is done; one let go of is taken again when a later file
// goes there.
TEST(RunJournal, ARunHoldsFewFoldersAtOnce) {
    TempDir t;
    os::FileSystem& fs = os::RealFileSystem();
    os::RunJournal run;
    NotedHost host;
    const std::string pending = t.Write("pending/a.txt", "a");
    ASSERT_EQ(run.Enter(fs, pending, host), os::RunJournal::Taken::kOk);
    ASSERT_TRUE(run.NoteCopy(pending, "old"));
    for (int i = 0; i < 40; ++i) {
        const std::string file = t.Write("f" + std::to_string(i) + "/a.txt", "a");
        ASSERT_EQ(run.Enter(fs, file, host), os::RunJournal::Taken::kOk);
    }
    int journals = 0;
    for (int i = 0; i < 40; ++i)
        journals += std::filesystem::exists(t / ("f" + std::to_string(i) + "/.vexo-run"));
    EXPECT_LE(journals, static_cast<int>(os::RunJournal::kMostHeld));
    EXPECT_TRUE(std::filesystem::exists(t / "pending/.vexo-run"));
    EXPECT_TRUE(run.Pending(pending));
    // Taken again: a copy noted there now goes into a journal of its own.
    const std::string again = t / "f0/a.txt";
    ASSERT_EQ(run.Enter(fs, again, host), os::RunJournal::Taken::kOk);
    EXPECT_TRUE(run.NoteCopy(again, "old f0"));
    EXPECT_NE(TempDir::Read(t / "f0/.vexo-run").find("old f0"), std::string::npos);
    run.NoteDone(pending);
    run.NoteDone(again);
    run.End();
    EXPECT_FALSE(std::filesystem::exists(t / "pending/.vexo-run"));
    EXPECT_FALSE(std::filesystem::exists(t / "f0/.vexo-run"));
    EXPECT_TRUE(host.said.empty());
}

// One folder under other names (a link to it, a ".." on the way) is one folder: one
// journal and one lock, also once the run has let go of it and takes it again.
TEST(RunJournal, AFolderUnderAnotherNameIsTheSameFolder) {
    TempDir t;
    os::FileSystem& fs = os::RealFileSystem();
    const std::string plain = t.Write("out/a.txt", "a");
    std::filesystem::create_directory_symlink(t / "out", t / "link");
    t.Write("other/x.txt", "x");
    const std::string names[] = {plain, t / "link/b.txt", t / "other/../out/c.txt"};
    os::RunJournal run;
    NotedHost host;
    // Each taken while the others hold a copy: a second lock of the same journal would
    // find it held.
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(run.Enter(fs, name, host), os::RunJournal::Taken::kOk);
        ASSERT_TRUE(run.NoteCopy(name, "old " + name));
    }
    const std::string journal = TempDir::Read(t / "out/.vexo-run");
    for (const std::string& name : names) EXPECT_NE(journal.find("old " + name), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(t / "other/.vexo-run"));
    for (const std::string& name : names) run.NoteDone(name);
    // Let go of, as other folders are taken, then taken again by another name.
    for (int i = 0; i <= static_cast<int>(os::RunJournal::kMostHeld); ++i)
        ASSERT_EQ(run.Enter(fs, t.Write("f" + std::to_string(i) + "/a.txt", "a"), host),
                  os::RunJournal::Taken::kOk);
    EXPECT_FALSE(std::filesystem::exists(t / "out/.vexo-run"));
    ASSERT_EQ(run.Enter(fs, names[1], host), os::RunJournal::Taken::kOk);
    ASSERT_TRUE(run.NoteCopy(names[2], "again"));
    EXPECT_TRUE(run.Pending(t / "out/c.txt"));
    run.NoteDone(names[2]);
    run.End();
    EXPECT_FALSE(std::filesystem::exists(t / "out/.vexo-run"));
    EXPECT_TRUE(host.said.empty());
}

}  // namespace
