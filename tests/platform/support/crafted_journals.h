#pragma once
// Journals made by hand in an output folder "out" of a test directory, beside a file
// "victim.txt" and a private "secret.txt" outside it, each of which a run must refuse
// without reading or writing anything outside the folder or in it. Shared by the tests of
// the journal itself and of every host that generates.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/run_journal.h"
#include "tests/platform/support/temp_dir.h"

namespace crafted {

/// The text that starts every output's section, as the scene writes it.
inline const std::string kGood = "// BEGIN-UID. a\nHAND a\n// END-UID. a\n";

inline std::string Record(char kind, const std::string& name, const std::string& data) {
    return std::string(1, kind) + " " + std::to_string(name.size()) + " " +
           std::to_string(data.size()) + "\n" + name + data + "\n";
}

/// The first line a run's journal of `folder` begins with.
inline std::string HeaderOf(const std::string& folder) {
    os::DirId id;
    if (!os::RealFileSystem().GetDirId(folder, id)) return "VEXO-RUN/2 ?\n";
    return "VEXO-RUN/2 " + std::to_string(id.dev) + ":" + std::to_string(id.ino) + "\n";
}

struct Journal {
    const char* what;
    os::RunJournal::Distrust why;
    /// Makes the journal in `out` (its folder's header given), beside `victim.txt`.
    std::function<void(TempDir&, const std::string& header)> make;
};

inline void Put(TempDir& t, const std::string& bytes) {
    t.Write("out/.vexo-run", bytes);
    ::chmod((t / "out/.vexo-run").c_str(), 0600);
}

/// Every kind of journal a run does not trust.
inline std::vector<Journal> Journals() {
    using Distrust = os::RunJournal::Distrust;
    return {
        {"a name with ..", Distrust::kBadName,
         [](TempDir& t, const std::string& h) { Put(t, h + Record('K', "../victim.txt", "X")); }},
        {"a separator", Distrust::kBadName,
         [](TempDir& t, const std::string& h) { Put(t, h + Record('K', "sub/a.txt", "X")); }},
        {"an absolute path", Distrust::kBadName,
         [](TempDir& t, const std::string& h) { Put(t, h + Record('K', t / "victim.txt", "X")); }},
        {"the journal's own name", Distrust::kBadName,
         [](TempDir& t, const std::string& h) { Put(t, h + Record('K', ".vexo-run", "X")); }},
        {"a B record naming a file outside", Distrust::kBadName,
         [](TempDir& t, const std::string& h) {
             Put(t, h + Record('B', "a.txt", "../secret.txt"));
         }},
        {"a link in the folder", Distrust::kLinkNamed,
         [](TempDir& t, const std::string& h) {
             std::filesystem::create_symlink("../victim.txt", t / "out/link.txt");
             Put(t, h + Record('K', "link.txt", "X"));
         }},
        {"a B record naming a link in the folder", Distrust::kLinkNamed,
         [](TempDir& t, const std::string& h) {
             std::filesystem::create_symlink("../secret.txt", t / "out/a.bak");
             Put(t, h + Record('B', "a.txt", "a.bak"));
         }},
        {"a journal from another folder", Distrust::kOtherFolder,
         [](TempDir& t, const std::string&) {
             Put(t, HeaderOf(t.path()) + Record('K', "a.txt", "X"));
         }},
        {"another owner", Distrust::kOtherOwner,
         [](TempDir& t, const std::string& h) {
             Put(t, h + Record('K', "a.txt", "X"));
             (void)::chown((t / "out/.vexo-run").c_str(), 4321, 4321);
         }},
        {"readable by others", Distrust::kNotPrivate,
         [](TempDir& t, const std::string& h) {
             Put(t, h + Record('K', "a.txt", "X"));
             ::chmod((t / "out/.vexo-run").c_str(), 0644);
         }},
        {"a second name", Distrust::kHardLinks,
         [](TempDir& t, const std::string& h) {
             Put(t, h + Record('K', "a.txt", "X"));
             ::link((t / "out/.vexo-run").c_str(), (t / "copy").c_str());
         }},
        {"a symbolic link", Distrust::kLink,
         [](TempDir& t, const std::string& h) {
             t.Write("elsewhere", h + Record('K', "a.txt", "X"));
             ::chmod((t / "elsewhere").c_str(), 0600);
             std::filesystem::create_symlink(t / "elsewhere", t / "out/.vexo-run");
         }},
        {"a dangling link", Distrust::kLink,
         [](TempDir& t, const std::string&) {
             std::filesystem::create_symlink(t / "nowhere", t / "out/.vexo-run");
         }},
        {"a FIFO", Distrust::kNotRegular,
         [](TempDir& t, const std::string&) { t.MakeFifo("out/.vexo-run"); }},
        {"a folder", Distrust::kNotRegular,
         [](TempDir& t, const std::string&) { t.Mkdir("out/.vexo-run"); }},
        {"zero bytes", Distrust::kNoHeader, [](TempDir& t, const std::string&) { Put(t, ""); }},
        {"garbage", Distrust::kNoHeader,
         [](TempDir& t, const std::string&) { Put(t, std::string("\x7f\x01garbage\n", 11)); }},
        {"the last release's journal", Distrust::kNoHeader,
         [](TempDir& t, const std::string&) { Put(t, Record('K', "a.txt", "X")); }},
        {"garbage after the header", Distrust::kGarbage,
         [](TempDir& t, const std::string& h) { Put(t, h + "Z 1 1\nab\n"); }},
        {"a put-back that failed, naming a file outside", Distrust::kBadName,
         [](TempDir& t, const std::string& h) {
             Put(t, h + Record('K', "a.txt", "X") + Record('F', "../victim.txt", ""));
         }},
        {"a put-back that failed, of a file with no copy", Distrust::kGarbage,
         [](TempDir& t, const std::string& h) { Put(t, h + Record('F', "a.txt", "")); }},
        {"a put-back that failed, with data", Distrust::kGarbage,
         [](TempDir& t, const std::string& h) {
             Put(t, h + Record('K', "a.txt", "X") + Record('F', "a.txt", "X"));
         }},
        {"a done record with data", Distrust::kGarbage,
         [](TempDir& t, const std::string& h) {
             Put(t, h + Record('K', "a.txt", "X") + Record('D', "a.txt", "X"));
         }},
        {"truncated", Distrust::kCut,
         [](TempDir& t, const std::string& h) {
             Put(t, (h + Record('K', "a.txt", kGood)).substr(0, h.size() + 20));
         }},
        {"sparse and huge", Distrust::kTooLarge,
         [](TempDir& t, const std::string& h) {
             Put(t, h + Record('K', "a.txt", "X"));
             (void)::truncate((t / "out/.vexo-run").c_str(), off_t{64} << 30);
         }},
        {"unreadable", Distrust::kUnreadable,
         [](TempDir& t, const std::string& h) {
             Put(t, h + Record('K', "a.txt", "X"));
             ::chmod((t / "out/.vexo-run").c_str(), 0);
         }},
    };
}

/// Whether the row can be shown by this user: root reads any file, only root gives a file
/// away.
inline bool Applies(const Journal& j) {
    if (j.why == os::RunJournal::Distrust::kUnreadable) return ::geteuid() != 0;
    if (j.why == os::RunJournal::Distrust::kOtherOwner) return ::geteuid() == 0;
    return true;
}

/// Every name under `root` with its kind, mode, size, time and (for a small regular
/// file) bytes, links not followed: equal before and after when nothing was written.
inline std::string Snapshot(const std::string& root) {
    std::map<std::string, std::string> all;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root, ec)) {
        struct stat st;
        const std::string path = e.path().string();
        if (::lstat(path.c_str(), &st) != 0) continue;
        std::string line = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                           std::to_string(st.st_mtim.tv_sec) + "." +
                           std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_uid);
        if (S_ISLNK(st.st_mode))
            line += " -> " + std::filesystem::read_symlink(e.path(), ec).string();
        else if (S_ISREG(st.st_mode) && st.st_size < (1 << 20) && (st.st_mode & 0400))
            line += " " + TempDir::Read(path);
        all[path] = line;
    }
    std::string text;
    for (const auto& [path, line] : all) text += path + " " + line + "\n";
    return text;
}

/// The scene a row is made in: `out/a.txt` holding kGood, `victim.txt` and a private
/// `secret.txt` beside `out`, then the row's journal.
inline void Lay(TempDir& t, const Journal& j) {
    t.Write("out/a.txt", kGood);
    t.Write("victim.txt", "victim\n");
    t.Write("secret.txt", "secret\n");
    ::chmod((t / "secret.txt").c_str(), 0600);
    j.make(t, HeaderOf(t / "out"));
}

/// What every host says of the row's journal in `out`: its name, that it is not trusted,
/// and the fixed words of the reason for the row's kind.
inline std::string UntrustedText(const TempDir& t, const Journal& j) {
    using Distrust = os::RunJournal::Distrust;
    const char* reason = "";
    switch (j.why) {
    case Distrust::kLink: reason = "it is a symbolic link."; break;
    case Distrust::kNotRegular: reason = "it is not a regular file: "; break;
    case Distrust::kOtherOwner: reason = "it belongs to another user."; break;
    case Distrust::kNotPrivate: reason = "others may read or write it"; break;
    case Distrust::kHardLinks: reason = "it has more than one name (a hard link)."; break;
    case Distrust::kUnreadable: reason = "it cannot be read: "; break;
    case Distrust::kTooLarge: reason = "it is larger than any journal a run writes"; break;
    case Distrust::kNoHeader: reason = "it does not begin as a journal of this release"; break;
    case Distrust::kOtherFolder: reason = "it was written for another folder"; break;
    case Distrust::kCut: reason = "it ends inside a record: it was cut short."; break;
    case Distrust::kGarbage: reason = "it holds bytes that no run writes."; break;
    case Distrust::kBadName: reason = "it names '"; break;
    case Distrust::kLinkNamed: reason = "it names '"; break;
    }
    return "The journal '" + std::filesystem::canonical(t / "out").string() +
           "/.vexo-run' is not trusted: " + reason;
}

/// What every host says of the output `name` it does not write in `out`.
inline std::string RefusedFileText(const TempDir& t, const std::string& name) {
    const std::string out = std::filesystem::canonical(t / "out").string();
    return "The file '" + out + "/" + name + "' is not written: the folder '" + out +
           "' holds a journal '" + out + "/.vexo-run' that this run does not trust.";
}

}  // namespace crafted
