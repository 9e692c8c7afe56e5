#include "platform/run_journal.h"

#include <cerrno>
#include <charconv>
#include <map>

namespace os {

namespace {

// A record: its kind, the lengths of the name and the data, then both. Kinds: 'B' the
// old text is whole in the backup named by the data; 'K' the data is the old text; 'D'
// the file is done. A record cut short by a stop ends the journal: it was written before
// anything it speaks of was touched.
struct Record {
    char kind = 0;
    std::string_view name;
    std::string_view data;
};

bool ReadNumber(std::string_view& text, size_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return false;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

bool NextRecord(std::string_view& text, Record& record) {
    std::string_view at = text;
    if (at.size() < 2 || at[1] != ' ') return false;
    record.kind = at[0];
    at.remove_prefix(2);
    size_t nameLength = 0;
    size_t dataLength = 0;
    if (!ReadNumber(at, nameLength) || at.empty() || at[0] != ' ') return false;
    at.remove_prefix(1);
    if (!ReadNumber(at, dataLength) || at.empty() || at[0] != '\n') return false;
    at.remove_prefix(1);
    if (at.size() < nameLength || at.size() - nameLength < dataLength + 1) return false;
    record.name = at.substr(0, nameLength);
    record.data = at.substr(nameLength, dataLength);
    if (at[nameLength + dataLength] != '\n') return false;
    text = at.substr(nameLength + dataLength + 1);
    return true;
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
    if (fs_ == &fs && last_ && FolderOf(path) == lastSpelling_) return last_->taken;
    const std::string folder(FolderOf(path));
    if (const auto at = bySpelling_.find(folder); at != bySpelling_.end()) return at->second->taken;
    if (fs_ != &fs) {
        End();
        fs_ = &fs;
    }
    // The same folder under another name shares its journal and lock.
    const std::string_view dir = folder.empty() ? std::string_view(".") : std::string_view(folder);
    DirId id;
    std::string idKey;
    if (fs.GetDirId(dir, id)) {
        idKey = std::to_string(id.dev) + ':' + std::to_string(id.ino);
        if (const auto at = byId_.find(idKey); at != byId_.end()) {
            bySpelling_.emplace(folder, at->second);
            return at->second->taken;
        }
    }
    auto made = std::make_unique<Folder>();
    Folder& at = *made;
    at.journalPath = folder + std::string(kRunJournalName);
    FsResult result;
    at.lock = fs.LockFolder(dir, false, result);
    if (!at.lock && result.error() == EWOULDBLOCK) {
        // Waiting while holding another folder could wait on a run that waits for this one.
        bool holdsOne = false;
        for (const auto& other : folders_) holdsOne = holdsOne || other->lock != nullptr;
        if (holdsOne) {
            at.taken = Taken::kBusy;
        } else {
            host.Waiting(folder.size() > 1 ? folder.substr(0, folder.size() - 1)
                         : folder.empty()  ? std::string(".")
                                           : folder);
            at.lock = fs.LockFolder(dir, true, result);
            if (!at.lock && result.error() == EWOULDBLOCK) at.taken = Taken::kBusy;
        }
    }
    // A folder that cannot be locked at all (no lock on this file system) is written
    // as before: nothing else can be done about it.
    if (at.taken == Taken::kOk && !Recover(folder, at, host)) at.taken = Taken::kStopped;
    // Temporaries a stopped writer left here, beside files now rewritten in place.
    if (at.taken == Taken::kOk) fs.RemoveDeadTemps(dir);
    bySpelling_.emplace(folder, &at);
    if (!idKey.empty()) byId_.emplace(idKey, &at);
    folders_.push_back(std::move(made));
    return at.taken;
}

bool RunJournal::Recover(const std::string& folder, Folder& at, Host& host) {
    std::string journal;
    if (!fs_->ReadFile(at.journalPath, journal)) return true;
    // The last copy of each file that is not done, in the order they were noted.
    std::map<std::string_view, Record> open;
    std::vector<std::string_view> order;
    std::string_view rest = journal;
    Record record;
    while (NextRecord(rest, record)) {
        if (record.kind == 'D') {
            open.erase(record.name);
            continue;
        }
        if (record.kind != 'B' && record.kind != 'K') break;
        if (open.insert_or_assign(record.name, record).second) order.push_back(record.name);
    }
    bool whole = true;
    for (const std::string_view name : order) {
        const auto found = open.find(name);
        if (found == open.end()) continue;
        const Record& copyAt = found->second;
        const std::string file = folder + std::string(name);
        std::string fromBackup;
        const std::string from =
            copyAt.kind == 'B' ? folder + std::string(copyAt.data) : at.journalPath;
        if (copyAt.kind == 'B') {
            const FsResult read = fs_->ReadFile(from, fromBackup);
            if (!read) {
                host.NotPutBack(file, from, read.error());
                // A backup the user removed since holds nothing to wait for.
                whole = whole && read.NotFound();
                continue;
            }
        }
        const std::string_view copy =
            copyAt.kind == 'B' ? std::string_view(fromBackup) : copyAt.data;
        std::string standing;
        const FsResult stands = fs_->ReadFile(file, standing);
        if (stands && standing == copy) continue;
        if (!stands && !stands.NotFound()) {
            host.NotPutBack(file, from, stands.error());
            whole = false;
            continue;
        }
        if (stands && !host.KeepStanding(file, standing, copy)) {
            whole = false;
            continue;
        }
        const FsResult put = stands ? fs_->PutBack(file, copy)
                                    : fs_->WriteFile(file, copy, ReadOnlyTarget::kReplace);
        if (!put) {
            host.NotPutBack(file, from, put.error());
            whole = false;
            continue;
        }
        host.PutBack(file, from);
    }
    // A journal that still holds a text the next run needs stays.
    if (whole) fs_->Unlink(at.journalPath);
    return whole;
}

FsResult RunJournal::Append(std::string_view path, char kind, std::string_view data) {
    Folder* at = FolderFor(path);
    // A folder that was not taken (no lock there) keeps no journal either.
    if (!at || !at->lock) return {};
    if (!at->journal) {
        errno = 0;
        at->journal = fs_->CreateLog(at->journalPath, 0600);
        if (!at->journal) return FsResult::Failure(errno ? errno : EIO);
    }
    const std::string_view name = NameOf(path);
    // A file's "done" waits for the next record, so that both take one write: a stop in
    // between leaves that file to be compared with its copy, and put back, by the next run.
    std::string& head = at->unwritten;
    head += kind;
    head += ' ';
    head += std::to_string(name.size());
    head += ' ';
    head += std::to_string(data.size());
    head += '\n';
    head += name;
    if (kind == 'D') {
        head += '\n';
        at->pending.erase(std::string(name));
        return {};
    }
    // One record whole: a record cut short ends the journal.
    head += data;
    head += '\n';
    const bool ok = at->journal->Add(head);
    head.clear();
    if (!ok) {
        const int error = at->journal->Error();
        return FsResult::Failure(error ? error : EIO);
    }
    at->pending.emplace(name);
    return {};
}

FsResult RunJournal::NoteCopyAt(std::string_view path, std::string_view copy) {
    return Append(path, 'B', NameOf(copy));
}

FsResult RunJournal::NoteCopy(std::string_view path, std::string_view bytes) {
    return Append(path, 'K', bytes);
}

void RunJournal::NoteDone(std::string_view path) {
    if (Pending(path)) (void)Append(path, 'D', {});
}

bool RunJournal::Pending(std::string_view path) const {
    const Folder* at = FolderFor(path);
    return at && !at->pending.empty() && at->pending.count(std::string(NameOf(path))) != 0;
}

void RunJournal::End() {
    for (auto& folder : folders_) {
        if (folder->journal) {
            if (!folder->unwritten.empty()) (void)folder->journal->Add(folder->unwritten);
            folder->journal.reset();
            // A file left pending (its put-back failed) keeps the journal for the next run.
            if (folder->pending.empty()) fs_->Unlink(folder->journalPath);
        }
        folder->lock.reset();
    }
    folders_.clear();
    bySpelling_.clear();
    byId_.clear();
    last_ = nullptr;
}

}  // namespace os
