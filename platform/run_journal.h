#pragma once
// How a run replaces its outputs so that a stop at any step loses no text. Each output
// folder a run writes in holds a journal, ".vexo-run", which the run locks while it
// writes there (the system drops the lock when the process ends, however it ends); the
// lock is the folder's. Before the first byte of a file is overwritten in place, the
// journal says where its old text is whole (its backup, or the old bytes in the journal
// itself); once the file is closed whole and its ".lost" written, the journal says it is
// done. The next run that takes the folder finds the journal of a stopped run and puts
// back every file that is not done, before it reads anything there. A run that could not
// put a file back itself ends leaving its copy pending, noted as such. No fsync: a stopped
// process, not a power cut, is the case.
//
// The journal and the lock are the run's own: a journal is played back only when it is
// provably one a run wrote for this very folder (a private regular file of the user with
// one name, a header that names the folder's device and inode, every name in it a plain
// name there), and a run never waits for a folder that a run that started it holds.

#include <cstdint>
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
    /// Why a journal found in a folder is not trusted.
    enum class Distrust {
        kLink,         // a symbolic link
        kNotRegular,   // a folder, a FIFO, a socket or a device (the error says which)
        kOtherOwner,   // owned by another user
        kNotPrivate,   // others may read or write it
        kHardLinks,    // it has other names
        kUnreadable,   // it cannot be opened or read (the error says why)
        kTooLarge,     // larger than any journal a run writes
        kNoHeader,     // empty, or not written by this release (an older one's has none)
        kOtherFolder,  // written for another folder, then copied or moved here
        kCut,          // it ends inside a record
        kGarbage,      // it holds bytes no run writes
        kBadName,      // a record names what is no plain name in this folder (`name`)
        kLinkNamed,    // a record names a symbolic link in this folder (`name`)
    };

    /// Why a file is put back by the next run.
    enum class Left {
        kCut,         // a run stopped while it wrote it
        kNotPutBack,  // the run that wrote it could not put it back, and said so
    };

    /// What the run is told, and asked, while it takes a folder.
    class Host {
    public:
        virtual ~Host() = default;
        /// Another live process holds the folder (`holder` its id, 0 unknown): called once
        /// when the wait begins (`first`), then about every 100 ms while it lasts. False
        /// stops the wait.
        virtual bool Waiting(const std::string& folder, long holder, bool first) = 0;
        /// The journal found in the folder is not trusted: it is neither played back nor
        /// removed, and nothing is read or written in that folder.
        virtual void Untrusted(const std::string& journal, Distrust why, int error,
                               const std::string& name) = 0;
        /// Before a file an earlier run left goes back to its copy's text: saves what
        /// stands there now that the copy does not hold. False when that could not be
        /// done: the file then stays as it stands.
        virtual bool KeepStanding(const std::string& file, std::string_view standing,
                                  std::string_view copy, Left left) = 0;
        /// The file was put back from `from` (its backup, or the journal).
        virtual void PutBack(const std::string& file, const std::string& from, Left left) = 0;
        /// The file could not be put back; its text stays in `from`.
        virtual void NotPutBack(const std::string& file, const std::string& from, int error,
                                Left left) = 0;
    };

    /// How taking a folder ended.
    enum class Taken {
        kOk,       // the run holds it: it may read and write there
        kBusy,     // another run holds it, and this one may not wait (it holds another)
        kStopped,  // a file an earlier run left could not be put back: nothing may be written there
        kUntrusted,  // its journal is not trusted (Host::Untrusted said why)
        kNested,     // a run that started this one holds it: waiting would never end
        kWaitEnded,  // the host stopped the wait: the run writes nothing more
    };

    /// The largest journal a run writes; one found larger is not read.
    static constexpr std::uint64_t kMostBytes = std::uint64_t{1} << 32;
    /// Folders with nothing pending held at once: a run into many folders holds no
    /// descriptor per folder.
    static constexpr size_t kMostHeld = 8;

    RunJournal() = default;
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;
    RunJournal(RunJournal&&) noexcept = default;
    RunJournal& operator=(RunJournal&&) noexcept = default;
    ~RunJournal() { End(); }

    /// Before the run reads, copies or writes anything in the folder of `path`: takes
    /// the folder (waiting for another run when this run holds no other folder) and puts
    /// right what a stopped run left there. A folder let go of since is taken again;
    /// otherwise later calls only say how the first ended.
    Taken Enter(FileSystem& fs, std::string_view path, Host& host);
    /// The folder of `path` as Enter takes it: "" for a bare name, else with its separator.
    static std::string_view FolderOf(std::string_view path);

    /// The old text of the file at `path` is whole in `copy` (its backup, made this run).
    FsResult NoteCopyAt(std::string_view path, std::string_view copy);
    /// The old text of the file at `path` is `bytes`: kept in the journal itself, which
    /// is private to its owner.
    FsResult NoteCopy(std::string_view path, std::string_view bytes);
    /// The file at `path` is closed whole and what it dropped is saved: the copy noted
    /// for it is needed no more, and goes from the journal once none is pending there.
    void NoteDone(std::string_view path);
    /// The file at `path` could not be put back, which the run said: its copy stays noted,
    /// and the next run, which puts it back, says it was no stop that cut it.
    void NoteNotPutBack(std::string_view path);
    /// Whether a copy is noted for the file at `path` and it is not done yet.
    bool Pending(std::string_view path) const;

    /// The end of the run: every journal with nothing pending goes, then every lock.
    void End();

private:
    struct Folder {
        std::unique_ptr<JournalFile> journal;  // held while the run holds the folder
        int journalError = 0;                  // why it could not be made, when it was not
        std::string journalPath;
        std::string dir;     // as the file system is asked for it
        std::string header;  // what the journal of this folder begins with
        Taken taken = Taken::kOk;
        bool released = false;  // let go of: taken again at the next Enter
        std::uint64_t used = 0;
        std::unordered_set<std::string> pending;  // names with a copy and no "done"
    };

    Folder* FolderFor(std::string_view path);
    const Folder* FolderFor(std::string_view path) const;
    FsResult Append(std::string_view path, char kind, std::string_view data);
    /// Takes the folder's journal, waiting where it may; the taken state says how it ended.
    void Take(Folder& at, const std::string& shown, Host& host);
    /// Checks what Take found and puts right what a stopped run's journal says; the taken
    /// state says how it ended.
    void Recover(const std::string& folder, Folder& at, const JournalFound& found,
                 const FsResult& taken, Host& host);
    /// Lets go of the folder: its journal goes when nothing is pending there.
    void Release(Folder& at);
    /// Lets go of held folders with nothing pending, but `keep`, down to `most`.
    void ReleaseIdle(size_t most, const Folder* keep);

    FileSystem* fs_ = nullptr;
    std::vector<std::unique_ptr<Folder>> folders_;
    std::vector<Folder*> held_;  // in the order they were taken
    /// The folders by spelling, and by identity: one folder under two names is one.
    std::unordered_map<std::string, Folder*> bySpelling_;
    std::unordered_map<std::string, Folder*> byId_;
    Folder* last_ = nullptr;  // the folder FolderFor found last, by its spelling
    std::string lastSpelling_;
};

}  // namespace os
