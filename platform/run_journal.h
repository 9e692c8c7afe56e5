#pragma once
// How a run replaces its outputs so that a stop at any step loses no text. Each output
// folder a run writes in is locked for the run (the system drops the lock when the
// process ends, however it ends), and holds a journal, ".vexo-run", while the run writes
// there. Before the first byte of a file is overwritten in place, the journal says where
// its old text is whole (its backup, or the old bytes in the journal itself); once the
// file is closed whole and its ".lost" written, the journal says it is done. The next
// run that takes the folder finds the journal of a stopped run and puts back every file
// that is not done, before it reads anything there. No fsync: a stopped process, not a
// power cut, is the case.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/file_system.h"

namespace os {

/// The journal's name in each output folder.
inline constexpr std::string_view kRunJournalName = ".vexo-run";

class RunJournal {
public:
    /// What the run is told, and asked, while it takes a folder.
    class Host {
    public:
        virtual ~Host() = default;
        /// Another live run holds the folder: this run waits for it.
        virtual void Waiting(const std::string& folder) = 0;
        /// Before a stopped run's file goes back to its copy's text: saves what stands
        /// there now that the copy does not hold. False when that could not be done: the
        /// file then stays as it stands.
        virtual bool KeepStanding(const std::string& file, std::string_view standing,
                                  std::string_view copy) = 0;
        /// The file was put back from `from` (its backup, or the journal).
        virtual void PutBack(const std::string& file, const std::string& from) = 0;
        /// The file could not be put back; its text stays in `from`.
        virtual void NotPutBack(const std::string& file, const std::string& from, int error) = 0;
    };

    /// How taking a folder ended.
    enum class Taken {
        kOk,       // the run holds it: it may read and write there
        kBusy,     // another run holds it, and this one may not wait (it holds another)
        kStopped,  // a stopped run's file could not be put back: nothing may be written there
    };

    RunJournal() = default;
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;
    RunJournal(RunJournal&&) noexcept = default;
    RunJournal& operator=(RunJournal&&) noexcept = default;
    ~RunJournal() { End(); }

    /// Before the run reads, copies or writes anything in the folder of `path`: takes
    /// the folder (waiting for another run when this run holds no other folder) and puts
    /// right what a stopped run left there. Each folder once a run: later calls only say
    /// how the first ended.
    Taken Enter(FileSystem& fs, std::string_view path, Host& host);
    /// The folder of `path` as Enter takes it: "" for a bare name, else with its separator.
    static std::string_view FolderOf(std::string_view path);

    /// The old text of the file at `path` is whole in `copy` (its backup, made this run).
    FsResult NoteCopyAt(std::string_view path, std::string_view copy);
    /// The old text of the file at `path` is `bytes`: kept in the journal itself, which
    /// is private to its owner.
    FsResult NoteCopy(std::string_view path, std::string_view bytes);
    /// The file at `path` is closed whole and what it dropped is saved: the copy noted
    /// for it is needed no more.
    void NoteDone(std::string_view path);
    /// Whether a copy is noted for the file at `path` and it is not done yet.
    bool Pending(std::string_view path) const;

    /// The end of the run: every journal goes, then every lock.
    void End();

private:
    struct Folder {
        std::unique_ptr<FolderLock> lock;
        std::unique_ptr<RecordLog> journal;  // made at the first note
        std::string journalPath;
        Taken taken = Taken::kOk;
        std::unordered_set<std::string> pending;  // names with a copy and no "done"
        std::string unwritten;                    // records that go with the next one
    };

    Folder* FolderFor(std::string_view path);
    const Folder* FolderFor(std::string_view path) const;
    FsResult Append(std::string_view path, char kind, std::string_view data);
    /// Puts right what a stopped run's journal in the folder says; false when a file
    /// could not be put back (the journal then stays).
    bool Recover(const std::string& folder, Folder& at, Host& host);

    FileSystem* fs_ = nullptr;
    std::vector<std::unique_ptr<Folder>> folders_;
    /// The folders by spelling, and by identity: one folder under two names is one.
    std::unordered_map<std::string, Folder*> bySpelling_;
    std::unordered_map<std::string, Folder*> byId_;
    Folder* last_ = nullptr;  // the folder FolderFor found last, by its spelling
    std::string lastSpelling_;
};

}  // namespace os
