#include "template/output_parts.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/charset.h"
#include "foundation/engine_vars.h"
#include "foundation/messages.h"
#include "foundation/strarray.h"
#include "platform/file_system.h"
#include "platform/run_journal.h"
#include "template/generation_run.h"
#include "template/output_file.h"
#include "template/preserved_section_files.h"

bool MakeBackup(GenerationRun& run, const AString& path, std::string_view bytes,
                os::RewriteFile* old, const StrArray& uids, bool& made) {
    os::FileSystem& fs = run.FileSystem();
    const AString backup = MakeBackupPath(path, evar::BackupFileMap());
    // A file that is its own backup ("A.bak") has none: writing a file onto
    // itself would only risk it.
    if (backup == path) return true;
    // Another output's text, with its hand-written sections, is worth more than a backup.
    const std::string key = run.outputFile.FileKey(backup);
    if (run.outputFile.WrittenThisRun(key)) {
        run.outputFile.WarnNotBackedUp(path, backup, key, false);
        return true;
    }
    // The model, the template and what they read are no backup's to replace.
    if (run.outputFile.ReadThisRun(key)) {
        run.outputFile.WarnNotBackedUp(path, backup, key, true);
        return true;
    }
    // An old output the run would not overwrite is no backup's to overwrite either.
    if (run.outputFile.RefusedThisRun(key)) {
        ReportWarning(
            "The file '%s' is not backed up: its backup '%s' is a file that this run could not "
            "safely overwrite.",
            path, backup);
        return true;
    }
    // What the backup replaces may hold sections of its own (another file's, or one no
    // longer generated): those go to its ".lost" first. It is kept in memory in case the
    // run writes that file later, so that its sections are read from its own text.
    using Replaced = GenOutputFile::Replaced;
    Replaced kind = Replaced::kNothing;
    std::string kept;
    int lostError = 0;
    bool others = false;
    const auto before = [&](const os::FileInfo* there, std::string_view stood) {
        if (!there) return true;
        kind = Replaced::kInPlace;
        // An earlier backup of this run is a copy of a file the run writes itself.
        if (!there->isRegular || stood == bytes || run.outputFile.BackedUpThisRun(key)) return true;
        kind = Replaced::kText;
        kept.assign(stood);
        // An older backup of this file shares its uids: its texts are older ones of the
        // file's own. Another file's text is kept in the folder's journal until the end of
        // the run, when its sections go to its ".lost" unless the run wrote it again.
        const std::vector<StandingSection> standing = SectionsOf(stood);
        bool sections = false;
        for (const StandingSection& section : standing) {
            if (uids.FindText(section.uid.c_str()) >= 0) return true;
            sections = sections || !section.text.empty();
        }
        if (!sections) return true;
        const os::FsResult noted = run.outputFile.KeepReplaced(backup, stood);
        lostError = noted.error();
        others = noted.Ok();
        return others;
    };
    os::FsResult saved;
    if (old) {
        saved = old->SaveCopyOver(backup.View(), before);
    } else {
        // Seldom taken (the old file could not be opened to be rewritten): the text is read.
        os::FileInfo info;
        const os::FsResult stat = fs.Stat(backup.View(), info);
        std::string stood;
        if (stat && info.isRegular) fs.ReadFile(backup.View(), stood);
        if (!stat.NotFound() && !before(stat ? &info : nullptr, stood))
            saved = os::FsResult::Failure(ECANCELED);
        else if (!fs.SameFile(path.View(), backup.View()))
            saved = fs.WriteFile(backup.View(), bytes, os::ReadOnlyTarget::kRefuse);
    }
    if (!saved) {
        // A copy cut short in place (a full disk) leaves that file's own text whole again.
        if (kind == Replaced::kText && !lostError)
            run.outputFile.PutBackReplaced(backup, kept, others);
        // The user asked for a copy of the hand-written text before it is replaced.
        ReportError(
            "Failed to create backup file '%s' before\nreplacing '%s': %s.\nThe file is left "
            "as it was; the text up to the next file is not written.",
            backup, path, SystemReason(lostError ? lostError : saved.error()));
        return false;
    }
    if (kind != Replaced::kText) kept.clear();
    run.outputFile.NoteBackup(path, backup, key, kind, std::move(kept), others);
    // Over another file's text the backup is no copy to count on: the journal keeps one.
    made = !others;
    return true;
}

AString MakeBackupPath(const AString& path, const char* map) {
    const std::string_view full = path.View();
    const size_t sep = full.find_last_of("/\\");
    const size_t nameStart = sep == std::string_view::npos ? 0 : sep + 1;
    const std::string_view fileName = full.substr(nameStart);
    // A leading dot names a hidden file, not an extension.
    size_t dot = fileName.rfind('.');
    if (dot == 0) dot = std::string_view::npos;
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : fileName.substr(dot + 1);
    const size_t stemEnd = nameStart + (dot == std::string_view::npos ? fileName.size() : dot);

    // The map is walked in place: this runs for every file regenerated.
    std::string_view backupExt = "bak";
    if (dot != std::string_view::npos && map) {
        const CharSet& ws = WhiteSpaceSet();
        const char* p = map;
        auto nextWord = [&]() {
            while (*p && ws.Contains(*p)) ++p;
            const char* start = p;
            while (*p && !ws.Contains(*p)) ++p;
            return std::string_view(start, static_cast<size_t>(p - start));
        };
        for (;;) {
            const std::string_view from = nextWord();
            const std::string_view to = nextWord();
            if (to.empty()) break;
            if (from == extension) {
                backupExt = to;
                break;
            }
        }
    }
    std::string result(full.substr(0, stemEnd));
    result += '.';
    result += backupExt;
    return AString(result.c_str());
}

void GenOutputFile::NoteBackup(const AString& path, const AString& backup,
                               const std::string& backupKey, Replaced replaced, std::string kept,
                               bool others) {
    lastBackup_ = backup;
    auto [at, added] = backupsThisRun_.try_emplace(backupKey, backupsMade_.size());
    if (added) backupsMade_.emplace_back();
    BackupMade& made = backupsMade_[at->second];
    if (added) {
        made = BackupMade{std::string(path.View()), std::string(backup.View()), replaced,
                          std::move(kept), others};
        return;
    }
    // What stood there before the run stays kept, not an earlier backup of this run.
    if (made.of == path.View()) return;
    const AString earlier(made.of.c_str());
    made.of = path.View();
    made.spelled = backup.View();
    ReportWarning(
        "The files '%s' and '%s' are both backed up to '%s'; the second backup replaces the "
        "first. /bakext can give their extensions backup extensions of their own.",
        earlier, path, backup);
}

void GenOutputFile::WarnNotBackedUp(const AString& path, const AString& backup,
                                    const std::string& backupKey, bool reads) {
    // Each later open of the file would say it again.
    if (!notBackedUp_.insert(FileKey(path) + '\n' + backupKey).second) return;
    ReportWarning(reads ? "The file '%s' is not backed up: its backup '%s' is a file that this run "
                          "reads. /bakext can give its extension a backup extension of its own."
                        : "The file '%s' is not backed up: its backup '%s' is a file that this run "
                          "writes. /bakext can give its extension a backup extension of its own.",
                  path, backup);
}

os::FsResult GenOutputFile::KeepReplaced(const AString& path, std::string_view bytes) {
    return journal_.NoteCopy(path.View(), bytes);
}

void GenOutputFile::EndRun() {
    // A file with sections of its own that a backup replaced and the run did not write
    // again: its sections go to its ".lost", then the journal may let its text go.
    // In the order of the run, so that its warnings are.
    for (const BackupMade& made : backupsMade_) {
        if (!made.others) continue;
        const AString backup(made.spelled.c_str());
        const AString lostPath = backup + ".lost";
        std::string lost;
        std::vector<std::string> uids;
        for (const StandingSection& section : SectionsOf(made.kept)) {
            if (section.text.empty()) continue;
            lost += section.raw;
            if (!section.raw.empty() && section.raw.back() != '\n') lost += '\n';
            uids.push_back(section.uid);
        }
        os::FileSystem& fs = Run().FileSystem();
        os::FileInfo info;
        const int bits = fs.Stat(backup.View(), info) ? static_cast<int>(info.permissions) : 0600;
        if (const int error = AppendLost(fs, lostPath.View(), lost, bits)) {
            const AString journal = JournalOf(backup);
            ReportError(AString("The hand-written sections of '") + backup +
                        "', which the backup of '" + AString(made.of.c_str()) +
                        "' replaced, could not be saved in '" + lostPath +
                        "': " + SystemReason(error) + ".\nIts text is kept in '" + journal +
                        "'; the next run puts it back.");
            journal_.NoteNotPutBack(backup.View());
            continue;
        }
        for (const std::string& uid : uids)
            ReportWarning(AString("The hand-written section '") + AString(uid.c_str()) + "' of '" +
                          backup + "', which the backup of '" + AString(made.of.c_str()) +
                          "' replaced, was saved in '" + lostPath + "'.");
        journal_.NoteDone(backup.View());
    }
    backupsMade_.clear();
    backupsThisRun_.clear();
    journal_.End();
}

bool GenOutputFile::UndoBackupAt(const AString& path, const std::string& key, bool reads) {
    const auto at = backupsThisRun_.find(key);
    if (at == backupsThisRun_.end()) return true;
    const BackupMade made = std::exchange(backupsMade_[at->second], BackupMade());
    backupsThisRun_.erase(at);
    WarnNotBackedUp(AString(made.of.c_str()), AString(made.spelled.c_str()), key, reads);
    os::FileSystem& fs = Run().FileSystem();
    bool undone = true;
    errno = 0;
    switch (made.replaced) {
    case Replaced::kNothing: undone = fs.Unlink(path.View()) || !fs.Exists(path.View()); break;
    case Replaced::kText: {
        // In place: on a full disk the file's own room is what is sure to be there.
        const os::FsResult put = fs.PutBack(path.View(), made.kept);
        undone = put.Ok();
        errno = put.error();
        break;
    }
    case Replaced::kInPlace: break;
    }
    if (undone) {
        // Its own text stands again: the journal's copy of it is needed no more.
        if (made.others) journal_.NoteDone(path.View());
        return true;
    }
    // The kept file is all there is of that text: nothing may be written over it.
    const int error = errno;
    if (made.others) return RefuseKeptInJournal(path, error);
    RefuseUnopened(path, error);
    return false;
}

void GenOutputFile::PutBackReplaced(const AString& path, const std::string& kept, bool others) {
    const os::FsResult put = Run().FileSystem().PutBack(path.View(), kept);
    if (put && others) journal_.NoteDone(path.View());
    if (put) return;
    if (others) {
        RefuseKeptInJournal(path, put.error());
        return;
    }
    ReportError("The file '%s' could not be put back as it was: %s.", path,
                SystemReason(put.error()));
}

bool GenOutputFile::RefuseKeptInJournal(const AString& path, int error) {
    journal_.NoteNotPutBack(path.View());
    ++unopened;
    ReportError(
        "The file '%s' could not be put back as it was: %s.\nIts old text is kept in '%s'; "
        "the next run puts it back before it reads anything there.",
        path, SystemReason(error), JournalOf(path));
    DropUntilNextOpen();
    return false;
}

bool GenOutputFile::KeptForNextRun(const AString& path) {
    if (!journal_.Pending(path.View())) return false;
    ++unopened;
    ReportError(
        "The file '%s' is not written: its old text is kept in '%s' until the next run puts it "
        "back.",
        path, JournalOf(path));
    DropUntilNextOpen();
    return true;
}

AString GenOutputFile::JournalOf(const AString& path) {
    return AString(
        (std::string(os::RunJournal::FolderOf(path.View())) + std::string(os::kRunJournalName))
            .c_str());
}
