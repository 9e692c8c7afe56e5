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

bool GenOutputFile::EnterFolder(const AString& path) {
    using Taken = os::RunJournal::Taken;
    const Taken taken = journal_.Enter(Run().FileSystem(), path.View(), *this);
    if (taken == Taken::kOk) return true;
    ++unopened;
    std::string folder(os::RunJournal::FolderOf(path.View()));
    if (folder.size() > 1) folder.pop_back();
    const AString shown(folder.empty() ? "." : folder.c_str());
    if (taken == Taken::kBusy)
        ReportError(
            "The file '%s' is not written: another run is writing in the folder '%s', and this "
            "run, which holds another folder, does not wait for it.",
            path, shown);
    else
        ReportError(
            "The file '%s' is not written: a file in the folder '%s' that a stopped run left "
            "could not be put back.",
            path, shown);
    DropUntilNextOpen();
    return false;
}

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

bool GenOutputFile::NoteCopy(const AString& path, const std::string& oldBytes, bool backedUp) {
    // The backup was just made for this very file (NoteBackup).
    const AString& backup = lastBackup_;
    const os::FsResult noted = backedUp ? journal_.NoteCopyAt(path.View(), backup.View())
                                        : journal_.NoteCopy(path.View(), oldBytes);
    if (noted) {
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

void GenOutputFile::Waiting(const std::string& folder) {
    ReportWarning("Another run is writing in the folder '%s'; this run waits for it to end.",
                  AString(folder.c_str()));
}

bool GenOutputFile::KeepStanding(const std::string& file, std::string_view standing,
                                 std::string_view copy) {
    std::vector<std::string> uids;
    const std::string lost = SectionsNotIn(standing, copy, uids);
    if (lost.empty()) return true;
    const AString lostPath = AString(file.c_str()) + ".lost";
    os::FileInfo info;
    os::FileSystem& fs = Run().FileSystem();
    const int bits = fs.Stat(file, info) ? static_cast<int>(info.permissions) : 0600;
    if (const int error = AppendLost(fs, lostPath.View(), lost, bits)) {
        ReportError(
            "The file '%s' that a stopped run left is not put back: what it holds now could "
            "not be saved in '%s': %s.",
            AString(file.c_str()), lostPath, SystemReason(error));
        return false;
    }
    for (const std::string& uid : uids)
        ReportWarning(AString("The hand-written section '") + AString(uid.c_str()) + "' of '" +
                      AString(file.c_str()) +
                      "', as it stood after a run that stopped, was saved in '" + lostPath + "'.");
    return true;
}

void GenOutputFile::PutBack(const std::string& file, const std::string& from) {
    ReportWarning(
        "The file '%s' was left unfinished by a run that stopped while it wrote it; its text "
        "is put back from '%s'.",
        AString(file.c_str()), AString(from.c_str()));
}

void GenOutputFile::NotPutBack(const std::string& file, const std::string& from, int error) {
    ReportError(
        "The file '%s' that a stopped run left unfinished cannot be put back from '%s': %s.",
        AString(file.c_str()), AString(from.c_str()), SystemReason(error));
}
