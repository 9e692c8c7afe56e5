/*
 * Handles the run journal for generated output files: taking a folder before writing in it, noting
 * a copy of a file's earlier text before it is rewritten, and the reports the journal makes while
 * it waits for another run, distrusts a journal or puts back a file an earlier run left.
 * EnterFolder and EnterInsertTarget pass this object to journal_.Enter, so the other methods are
 * what the journal reports through. Each refusal or failure raises `unopened` and reports an
 * error. On a refused folder or a failed copy, output is also dropped until the next file opens.
 * lastBackup_, copyAt_ and waitText_ carry state between these calls.
 */
#include "template/output_parts.h"

#include <string>
#include <string_view>
#include <vector>

#include "foundation/messages.h"
#include "platform/file_system.h"
#include "platform/run_journal.h"
#include "template/generation_run.h"
#include "template/output_file.h"
#include "template/preserved_section_files.h"

// Any result but kOk refuses the file. The journal's path is the folder joined directly to
// kRunJournalName, and the folder shown in messages is the same text without its last character.
// For example, with a folder text of "out/", the message shows "out", and "." stands for an empty
// folder.
bool GenOutputFile::EnterFolder(const AString& path) {
    using Taken = os::RunJournal::Taken;
    const Taken taken = journal_.Enter(Run().FileSystem(), path.View(), *this);
    if (taken == Taken::kOk) return true;
    ++unopened;
    std::string folder(os::RunJournal::FolderOf(path.View()));
    const AString journal((folder + std::string(os::kRunJournalName)).c_str());
    // Only a folder longer than one character is trimmed, so a one-character root folder is shown
    // as it is.
    if (folder.size() > 1) folder.pop_back();
    const AString shown(folder.empty() ? "." : folder.c_str());
    switch (taken) {
    // Never reached, since kOk has already returned true. It is listed so that the switch names
    // every value of Taken.
    case Taken::kOk: break;
    case Taken::kBusy:
        ReportError(
            "The file '%s' is not written: another run is writing in the folder '%s', and this "
            "run, which holds another folder, does not wait for it.",
            path, shown);
        break;
    case Taken::kStopped:
        ReportError(
            AString("The file '") + path + "' is not written: a file in the folder '" + shown +
            "' that an earlier run left could not be put back.\nIts text is kept in '" + journal +
            "': once the reason above is mended the next run puts it back; or remove '" + journal +
            "' after checking that the files it names hold the text you want.");
        break;
    case Taken::kUntrusted:
        ReportError(
            "The file '%s' is not written: the folder '%s' holds a journal '%s' that "
            "this run does not trust.",
            path, shown, journal);
        break;
    case Taken::kNested:
        ReportError(
            "The file '%s' is not written: the folder '%s' is held by a run that started this "
            "one, and that run waits for this one to end.\nA run started by a run does not "
            "write in that run's folders; give it an output folder of its own.",
            path, shown);
        break;
    case Taken::kWaitEnded:
        ReportError(
            "The file '%s' is not written: the wait for the folder '%s' was stopped.\nThe run "
            "writes nothing more.",
            path, shown);
        // No statement runs after this one: nothing more is written anywhere.
        Run().stopped = true;
        break;
    }
    // Discards the text meant for this refused file until the next file is opened, so it is not
    // written anywhere.
    DropUntilNextOpen();
    return false;
}

// Gives one message for every refusal, and the folder is not named in it. Unlike EnterFolder, it
// drops no output: the caller only learns through false that the insert target is left untouched.
bool GenOutputFile::EnterInsertTarget(const AString& path) {
    if (journal_.Enter(Run().FileSystem(), path.View(), *this) == os::RunJournal::Taken::kOk)
        return true;
    ++unopened;
    ReportError(
        "The file '%s' cannot be written: another run is writing in its folder, or a stopped "
        "run left a file there that could not be put back.\n$$INSERTFILE leaves it as it "
        "was.",
        path);
    return false;
}

// backedUp means a backup file was made, so the journal records its path instead of holding
// oldBytes itself. On success, copyAt_ keeps where the copy lives: the backup path, or else the
// journal in the file's folder. On failure, the system reason is shown and output is dropped up to
// the next file.
bool GenOutputFile::NoteCopy(const AString& path, const std::string& oldBytes, bool backedUp) {
    // The backup was just made for this very file (NoteBackup).
    const AString& backup = lastBackup_;
    const os::FsResult noted = backedUp ? journal_.NoteCopyAt(path.View(), backup.View())
                                        : journal_.NoteCopy(path.View(), oldBytes);
    if (noted) {
        // The journal path is built the same way as in EnterFolder: the folder followed directly
        // by kRunJournalName.
        copyAt_ = backedUp ? std::string(backup.View())
                           : std::string(os::RunJournal::FolderOf(path.View())) +
                                 std::string(os::kRunJournalName);
        return true;
    }
    ++unopened;
    const std::string journal =
        std::string(os::RunJournal::FolderOf(path.View())) + std::string(os::kRunJournalName);
    ReportError(
        "The file '%s' is left as it was: no copy of its hand-written text can be kept in '%s' "
        "while it is rewritten: %s.\nThe text up to the next file is not written.",
        path, AString(journal.c_str()), SystemReason(noted.error()));
    DropUntilNextOpen();
    return false;
}

// The message is built only on the first call, and the process number appears only when holder is
// positive. Every call, including the first, goes to the message handler with the first flag, and
// the handler's answer is returned to the journal unchanged.
bool GenOutputFile::Waiting(const std::string& folder, long holder, bool first) {
    // Said once; the host is asked again about every tenth of a second.
    if (first)
        waitText_ = holder > 0 ? AString("Another run (process ") +
                                     AString(std::to_string(holder).c_str()) +
                                     ") is writing in the folder '" + AString(folder.c_str()) +
                                     "'; this run waits for it to end."
                               : AString("Another run is writing in the folder '") +
                                     AString(folder.c_str()) + "'; this run waits for it to end.";
    // waitText_ keeps the text for later calls, where first is false and the text is not rebuilt.
    return theMsgHandler()->FolderWait(waitText_.Text(), first);
}

// Turns each Distrust value into one phrase for a single error. error is read only for kNotRegular
// and kUnreadable, and name only for kBadName and kLinkNamed. The folder is shown as in
// EnterFolder: trimmed of its last character, or "." when empty.
void GenOutputFile::Untrusted(const std::string& journal, os::RunJournal::Distrust why, int error,
                              const std::string& name) {
    using Distrust = os::RunJournal::Distrust;
    AString reason;
    switch (why) {
    case Distrust::kLink: reason = "it is a symbolic link"; break;
    case Distrust::kNotRegular:
        reason = AString("it is not a regular file: ") + SystemReason(error);
        break;
    case Distrust::kOtherOwner: reason = "it belongs to another user"; break;
    case Distrust::kNotPrivate:
        reason = "others may read or write it, and a run makes its journal private";
        break;
    case Distrust::kHardLinks: reason = "it has more than one name (a hard link)"; break;
    case Distrust::kUnreadable:
        reason = AString("it cannot be read: ") + SystemReason(error);
        break;
    case Distrust::kTooLarge: reason = "it is larger than any journal a run writes (4 GiB)"; break;
    case Distrust::kNoHeader:
        reason =
            "it does not begin as a journal of this release does (an older release's journal, "
            "which has no such beginning, is not trusted either)";
        break;
    case Distrust::kOtherFolder:
        reason = "it was written for another folder, and copied or moved here";
        break;
    case Distrust::kCut: reason = "it ends inside a record: it was cut short"; break;
    case Distrust::kGarbage: reason = "it holds bytes that no run writes"; break;
    case Distrust::kBadName:
        reason = AString("it names '") + AString(name.c_str()) +
                 "', which is not a plain name of a file in its folder";
        break;
    case Distrust::kLinkNamed:
        reason = AString("it names '") + AString(name.c_str()) +
                 "', which is a symbolic link: a run puts back no file through a link";
        break;
    }
    std::string folder(os::RunJournal::FolderOf(journal));
    if (folder.size() > 1) folder.pop_back();
    ReportError(
        "The journal '%s' is not trusted: %s.\nIt is neither played back nor removed, and "
        "nothing is read or written in the folder '%s'. Check the files it names, then remove "
        "it, once no run is writing there.",
        AString(journal.c_str()), reason, AString(folder.empty() ? "." : folder.c_str()));
}

namespace {

// Who left the file that the next run puts back, as its messages name that run.
const char* LeftBy(os::RunJournal::Left left) {
    // Any Left value other than kCut is worded as a run that could not put the file back.
    return left == os::RunJournal::Left::kCut ? "a stopped run left"
                                              : "an earlier run could not put back";
}

}  // namespace

bool GenOutputFile::KeepStanding(const std::string& file, std::string_view standing,
                                 std::string_view copy, os::RunJournal::Left left) {
    std::vector<std::string> uids;
    const std::string lost = SectionsNotIn(standing, copy, uids);
    if (lost.empty()) return true;
    const AString lostPath = AString(file.c_str()) + ".lost";
    os::FileInfo info;
    os::FileSystem& fs = Run().FileSystem();
    // The .lost file takes the standing file's permission bits, or 0600 (read and write for the
    // owner only) when Stat fails.
    const int bits = fs.Stat(file, info) ? static_cast<int>(info.permissions) : 0600;
    // A nonzero result is the system error code; zero means the text was saved.
    if (const int error = AppendLost(fs, lostPath.View(), lost, bits)) {
        ReportError(AString("The file '") + AString(file.c_str()) + "' that " + LeftBy(left) +
                    " is not put back: what it holds now could not be saved in '" + lostPath +
                    "': " + SystemReason(error) + ".");
        return false;
    }
    const bool cut = left == os::RunJournal::Left::kCut;
    for (const std::string& uid : uids)
        ReportWarning(AString("The section '") + AString(uid.c_str()) + "' of '" +
                      AString(file.c_str()) +
                      (cut ? "', as it stood after a run that stopped, was saved in '"
                           : "', as it stood after an earlier run that could not put the file "
                             "back, was saved in '") +
                      lostPath +
                      "': it is a text written there since, or what that run wrote "
                      "of it" +
                      (cut ? " before it stopped." : "."));
    return true;
}

// Only reports the put-back; the copy itself is restored elsewhere.
void GenOutputFile::PutBack(const std::string& file, const std::string& from,
                            os::RunJournal::Left left) {
    // Only a file that a stop cut is said to be unfinished.
    ReportWarning(left == os::RunJournal::Left::kCut
                      ? "The file '%s' was left unfinished by a run that stopped while it wrote "
                        "it; its text is put back from '%s'."
                      : "The file '%s' could not be put back by an earlier run, which said why; "
                        "its text is put back now from '%s'.",
                  AString(file.c_str()), AString(from.c_str()));
}

// Reported as an error with the system reason. Both wordings name the file and the place its text
// was to come from.
void GenOutputFile::NotPutBack(const std::string& file, const std::string& from, int error,
                               os::RunJournal::Left left) {
    ReportError(left == os::RunJournal::Left::kCut
                    ? "The file '%s' that a stopped run left unfinished cannot be put back from "
                      "'%s': %s."
                    : "The file '%s' that an earlier run could not put back cannot be put back "
                      "from '%s' either: %s.",
                AString(file.c_str()), AString(from.c_str()), SystemReason(error));
}
