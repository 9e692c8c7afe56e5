#include "platform/run_journal.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <map>

#include "platform/os_process.h"

namespace os {

namespace {

// The journal's first line: this mark, then the device and inode of its folder.
constexpr std::string_view kMark = "VEXO-RUN/2 ";

// A record: its kind, the lengths of the name and the data, then both. Kinds: 'B' the
// old text is whole in the backup named by the data; 'K' the data is the old text; 'D'
// the file is done; 'F' the run could not put the file back, and said so (no data). A
// record is written with a NUL for its kind, which goes in last: a record a stop cut short
// ends the journal there.
struct Record {
    char kind = 0;
    std::string_view name;
    std::string_view data;
    bool notPutBack = false;  // of a copy: an 'F' followed it
};

bool ReadNumber(std::string_view& text, size_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return false;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

enum class Parsed { kRecord, kEnd, kCut, kGarbage };

Parsed NextRecord(std::string_view& text, Record& record) {
    if (text.empty() || text[0] == '\0') return Parsed::kEnd;
    std::string_view at = text;
    // Whatever does not parse is garbage, unless the file ends first: then it is cut.
    const auto fail = [&] { return at.empty() ? Parsed::kCut : Parsed::kGarbage; };
    record.kind = at[0];
    record.notPutBack = false;
    if (record.kind != 'B' && record.kind != 'K' && record.kind != 'D' && record.kind != 'F')
        return Parsed::kGarbage;
    at.remove_prefix(1);
    if (at.empty() || at[0] != ' ') return fail();
    at.remove_prefix(1);
    size_t nameLength = 0;
    size_t dataLength = 0;
    if (!ReadNumber(at, nameLength) || at.empty() || at[0] != ' ') return fail();
    at.remove_prefix(1);
    if (!ReadNumber(at, dataLength) || at.empty() || at[0] != '\n') return fail();
    at.remove_prefix(1);
    if (at.size() < nameLength || at.size() - nameLength < dataLength + 1) return Parsed::kCut;
    record.name = at.substr(0, nameLength);
    record.data = at.substr(nameLength, dataLength);
    if (at[nameLength + dataLength] != '\n') return Parsed::kGarbage;
    // A run writes 'D' and 'F' with no data.
    if ((record.kind == 'D' || record.kind == 'F') && dataLength != 0) return Parsed::kGarbage;
    text = at.substr(nameLength + dataLength + 1);
    return Parsed::kRecord;
}

// Where the last separator stands, or npos. Asked several times per file: a plain loop,
// as find_last_of with a set scans that set for every byte.
size_t LastSeparator(std::string_view path) {
    for (size_t i = path.size(); i > 0; --i)
        if (path[i - 1] == '/' || path[i - 1] == '\\') return i - 1;
    return std::string_view::npos;
}

std::string_view NameOf(std::string_view path) {
    const size_t sep = LastSeparator(path);
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

// A name a journal may hold: a file of its own folder, and not the journal itself.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name != kRunJournalName &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string HeaderOf(const DirId& id) {
    std::string header(kMark);
    header += std::to_string(id.dev);
    header += ':';
    header += std::to_string(id.ino);
    header += '\n';
    return header;
}

// Errors with which a journal cannot be made where the folder can still be written as the
// last release wrote it: no lock on this file system.
bool NoLocksHere(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS; }

}  // namespace

std::string_view RunJournal::FolderOf(std::string_view path) {
    const size_t sep = LastSeparator(path);
    return sep == std::string_view::npos ? std::string_view() : path.substr(0, sep + 1);
}

RunJournal::Folder* RunJournal::FolderFor(std::string_view path) {
    // Files come folder by folder: the last one asked for is asked for again.
    const std::string_view folder = FolderOf(path);
    if (last_ && folder == lastSpelling_) return last_;
    const auto at = bySpelling_.find(std::string(folder));
    if (at == bySpelling_.end()) return nullptr;
    lastSpelling_.assign(folder);
    last_ = at->second;
    return last_;
}

const RunJournal::Folder* RunJournal::FolderFor(std::string_view path) const {
    const std::string_view folder = FolderOf(path);
    if (last_ && folder == lastSpelling_) return last_;
    const auto at = bySpelling_.find(std::string(folder));
    return at == bySpelling_.end() ? nullptr : at->second;
}

RunJournal::Taken RunJournal::Enter(FileSystem& fs, std::string_view path, Host& host) {
    if (fs_ == &fs && last_ && !last_->released && FolderOf(path) == lastSpelling_)
        return last_->taken;
    const std::string folder(FolderOf(path));
    const std::string shown = folder.size() > 1 ? folder.substr(0, folder.size() - 1)
                              : folder.empty()  ? std::string(".")
                                                : folder;
    if (fs_ == &fs) {
        if (const auto at = bySpelling_.find(folder); at != bySpelling_.end()) {
            if (at->second->released) Take(*at->second, shown, host);
            return at->second->taken;
        }
    } else {
        End();
        fs_ = &fs;
    }
    // The same folder under another name shares its journal.
    const std::string_view dir = folder.empty() ? std::string_view(".") : std::string_view(folder);
    DirId id;
    std::string idKey;
    if (fs.GetDirId(dir, id)) {
        idKey = std::to_string(id.dev) + ':' + std::to_string(id.ino);
        if (const auto at = byId_.find(idKey); at != byId_.end()) {
            bySpelling_.emplace(folder, at->second);
            if (at->second->released) Take(*at->second, shown, host);
            return at->second->taken;
        }
    }
    auto made = std::make_unique<Folder>();
    Folder& at = *made;
    at.journalPath = folder + std::string(kRunJournalName);
    at.dir = dir;
    at.header = HeaderOf(id);
    bySpelling_.emplace(folder, &at);
    if (!idKey.empty()) byId_.emplace(idKey, &at);
    folders_.push_back(std::move(made));
    Take(at, shown, host);
    return at.taken;
}

void RunJournal::Take(Folder& at, const std::string& shown, Host& host) {
    at.released = false;
    at.taken = Taken::kOk;
    at.journalError = 0;
    at.used = at.header.size();
    // Room for this one among the folders held.
    ReleaseIdle(kMostHeld - 1, &at);
    JournalFound found;
    FsResult result;
    at.journal = fs_->TakeJournal(at.journalPath, at.header, found, result);
    const bool trusted =
        !found.exists || found.made ||
        (found.regular && found.owned && (found.mode & 077) == 0 && found.links == 1);
    if (!at.journal && result.error() == EWOULDBLOCK && trusted) {
        // Waiting while holding another folder could wait on a run that waits for this one.
        ReleaseIdle(0, nullptr);
        if (!held_.empty()) {
            at.taken = Taken::kBusy;
            return;
        }
        // A run that started this one holds it and waits for this one to end.
        if (found.holder > 0 && IsAncestorProcess(found.holder)) {
            at.taken = Taken::kNested;
            return;
        }
        bool going = host.Waiting(shown, found.holder, true);
        while (going && found.holder >= 0) {
            const struct timespec tenth = {0, 100 * 1000 * 1000};
            ::nanosleep(&tenth, nullptr);
            at.journal = fs_->TakeJournal(at.journalPath, at.header, found, result);
            if (at.journal || result.error() != EWOULDBLOCK) break;
            going = host.Waiting(shown, found.holder, false);
        }
        if (!going) {
            at.taken = Taken::kWaitEnded;
            return;
        }
        if (!at.journal && result.error() == EWOULDBLOCK) {
            at.taken = Taken::kBusy;
            return;
        }
    }
    Recover(std::string(FolderOf(at.journalPath)), at, found, result, host);
    if (at.journal) {
        held_.push_back(&at);
        return;
    }
    if (at.taken != Taken::kOk) return;
    // A folder not made yet is taken again at its next file; one with no locks at all is
    // written as before, with no journal.
    at.journalError = result.error() ? result.error() : EIO;
    if (result.NotFound()) at.released = true;
    if (NoLocksHere(at.journalError)) at.journalError = 0;
}

void RunJournal::Recover(const std::string& folder, Folder& at, const JournalFound& found,
                         const FsResult& taken, Host& host) {
    if (!found.exists || found.made) return;
    const auto distrust = [&](Distrust why, int error = 0, std::string_view name = {}) {
        host.Untrusted(at.journalPath, why, error, std::string(name));
        at.journal.reset();
        at.taken = Taken::kUntrusted;
    };
    if (found.link) return distrust(Distrust::kLink);
    if (!found.regular) return distrust(Distrust::kNotRegular, taken.error());
    if (!found.owned) return distrust(Distrust::kOtherOwner);
    if ((found.mode & 077) != 0) return distrust(Distrust::kNotPrivate);
    if (found.links != 1) return distrust(Distrust::kHardLinks);
    if (found.size > kMostBytes) return distrust(Distrust::kTooLarge);
    if (!at.journal) return distrust(Distrust::kUnreadable, taken.error());
    std::string_view rest;
    if (const FsResult read = at.journal->Read(rest); !read)
        return distrust(Distrust::kUnreadable, read.error());
    if (rest.substr(0, at.header.size()) != at.header) {
        const bool ours = rest.substr(0, kMark.size()) == kMark;
        return distrust(ours ? Distrust::kOtherFolder : Distrust::kNoHeader);
    }
    rest.remove_prefix(at.header.size());
    // The last copy of each file that is not done, in the order they were noted. Every
    // record is checked before any is obeyed.
    std::map<std::string_view, Record> open;
    std::vector<std::string_view> order;
    Record record;
    for (;;) {
        const Parsed parsed = NextRecord(rest, record);
        if (parsed == Parsed::kEnd) break;
        if (parsed == Parsed::kCut) return distrust(Distrust::kCut);
        if (parsed == Parsed::kGarbage) return distrust(Distrust::kGarbage);
        if (!IsPlainName(record.name)) return distrust(Distrust::kBadName, 0, record.name);
        if (record.kind == 'B' && !IsPlainName(record.data))
            return distrust(Distrust::kBadName, 0, record.data);
        // A link there leads out of the folder: nothing is read or written through it.
        for (const std::string_view name :
             {record.name, record.kind == 'B' ? record.data : std::string_view()}) {
            FileInfo info;
            if (!name.empty() && fs_->LinkStat(folder + std::string(name), info) && info.isLink)
                return distrust(Distrust::kLinkNamed, 0, name);
        }
        if (record.kind == 'D') {
            open.erase(record.name);
            continue;
        }
        if (record.kind == 'F') {
            // A run notes that only of a copy it noted and did not call done.
            const auto failed = open.find(record.name);
            if (failed == open.end()) return distrust(Distrust::kGarbage);
            failed->second.notPutBack = true;
            continue;
        }
        if (open.insert_or_assign(record.name, record).second) order.push_back(record.name);
    }
    bool whole = true;
    for (const std::string_view name : order) {
        const auto done = open.find(name);
        if (done == open.end()) continue;
        const Record& copyAt = done->second;
        const Left left = copyAt.notPutBack ? Left::kNotPutBack : Left::kCut;
        const std::string file = folder + std::string(name);
        std::string fromBackup;
        const std::string from =
            copyAt.kind == 'B' ? folder + std::string(copyAt.data) : at.journalPath;
        if (copyAt.kind == 'B') {
            const FsResult read = fs_->ReadPlainFile(from, fromBackup);
            if (!read) {
                host.NotPutBack(file, from, read.error(), left);
                // A backup the user removed since holds nothing to wait for.
                whole = whole && read.NotFound();
                continue;
            }
        }
        const std::string_view copy =
            copyAt.kind == 'B' ? std::string_view(fromBackup) : copyAt.data;
        std::string standing;
        const FsResult stands = fs_->ReadPlainFile(file, standing);
        if (stands && standing == copy) continue;
        if (!stands && !stands.NotFound()) {
            host.NotPutBack(file, from, stands.error(), left);
            whole = false;
            continue;
        }
        if (stands && !host.KeepStanding(file, standing, copy, left)) {
            whole = false;
            continue;
        }
        const FsResult put = stands ? fs_->PutBackPlain(file, copy)
                                    : fs_->WriteFile(file, copy, ReadOnlyTarget::kReplace);
        if (!put) {
            host.NotPutBack(file, from, put.error(), left);
            whole = false;
            continue;
        }
        host.PutBack(file, from, left);
    }
    if (!whole) {
        // The journal still holds a text the next run needs: it stays as it is.
        at.journal.reset();
        at.taken = Taken::kStopped;
        return;
    }
    // Played back: from now on it is this run's.
    if (!at.journal->Restart(at.header)) {
        at.journalError = at.journal->Error() ? at.journal->Error() : EIO;
        at.journal.reset();
    }
}

void RunJournal::Release(Folder& at) {
    if (at.journal) {
        if (at.pending.empty()) at.journal->Remove();
        at.journal.reset();
    }
    at.released = at.pending.empty();
    held_.erase(std::remove(held_.begin(), held_.end(), &at), held_.end());
}

void RunJournal::ReleaseIdle(size_t most, const Folder* keep) {
    for (size_t i = 0; held_.size() > most && i < held_.size();) {
        Folder* at = held_[i];
        if (at == keep || !at->pending.empty()) {
            ++i;
            continue;
        }
        Release(*at);
    }
}

FsResult RunJournal::Append(std::string_view path, char kind, std::string_view data) {
    Folder* at = FolderFor(path);
    if (!at) return {};
    if (!at->journal) return at->journalError ? FsResult::Failure(at->journalError) : FsResult();
    const std::string_view name = NameOf(path);
    std::string head;
    head.reserve(32 + name.size() + data.size());
    head += kind;
    head += ' ';
    head += std::to_string(name.size());
    head += ' ';
    head += std::to_string(data.size());
    head += '\n';
    head += name;
    head += data;
    head += '\n';
    // No journal a run writes is larger than the next run reads.
    if (head.size() > kMostBytes - std::min(kMostBytes, at->used)) return FsResult::Failure(EFBIG);
    if (!at->journal->Add(head)) {
        const int error = at->journal->Error();
        return FsResult::Failure(error ? error : EIO);
    }
    at->used += head.size();
    if (kind != 'D') {
        at->pending.emplace(name);
        return {};
    }
    at->pending.erase(std::string(name));
    // Nothing pending: every copy it holds is needed no more, and its room serves again.
    if (at->pending.empty() && at->journal->Restart(at->header)) at->used = at->header.size();
    return {};
}

FsResult RunJournal::NoteCopyAt(std::string_view path, std::string_view copy) {
    return Append(path, 'B', NameOf(copy));
}

FsResult RunJournal::NoteCopy(std::string_view path, std::string_view bytes) {
    return Append(path, 'K', bytes);
}

void RunJournal::NoteDone(std::string_view path) {
    // Written at once: a finished file is never put back by the next run.
    if (Pending(path)) (void)Append(path, 'D', {});
}

void RunJournal::NoteNotPutBack(std::string_view path) {
    // Should this too fail (a full disk), the next run still puts the file back, and
    // calls it cut.
    if (Pending(path)) (void)Append(path, 'F', {});
}

bool RunJournal::Pending(std::string_view path) const {
    const Folder* at = FolderFor(path);
    return at && !at->pending.empty() && at->pending.count(std::string(NameOf(path))) != 0;
}

void RunJournal::End() {
    // A file left pending (its put-back failed) keeps the journal for the next run.
    for (Folder* at : std::vector<Folder*>(held_)) Release(*at);
    held_.clear();
    folders_.clear();
    bySpelling_.clear();
    byId_.clear();
    last_ = nullptr;
}

}  // namespace os
