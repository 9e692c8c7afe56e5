#include "template/output_file.h"
#include "template/output_parts.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/charset.h"
#include "foundation/engine_vars.h"
#include "foundation/messages.h"
#include "foundation/strarray.h"
#include "foundation/varmgr.h"
#include "model/dsm_parser.h"
#include "model/object_model.h"
#include "platform/file_keys.h"
#include "platform/file_system.h"
#include "platform/os_file.h"
#include "platform/os_path.h"
#include "platform/text_encoding.h"
#include "template/generation_run.h"
#include "template/preserved_section_files.h"
#include "template/template_state.h"

namespace {

constexpr const char kNoName[] = "noname.xxx";

bool IsNoName(const char* name) { return name && std::strcmp(name, kNoName) == 0; }

GenOutputFatalHandler& FatalHandler() { return theTemplateState().fatalHandler; }

}  // namespace

AString MakeOutputPath(const char* directory, const char* name) {
    AString result(name);
    if (!directory || !*directory || result.FindChar('\\').len > 0 || result.StartsWith("/"))
        return result;
    AString joined(directory);
    const char last = joined.Text()[joined.Length() - 1];
    if (last != '/' && last != '\\') joined.AppendChar('/');
    joined.Append(result);
    return joined;
}

void SetGenOutputFatalHandler(GenOutputFatalHandler handler) { FatalHandler() = handler; }

GenOutputFile& theGenOutputFile() { return CurrentRun().outputFile; }

int32_t& GenIndentLevel() { return CurrentRun().indentLevel; }

GenOutputFile::GenOutputFile() = default;

GenOutputFile::~GenOutputFile() { EndRun(); }

AString GenOutputFile::OutputPath(const char* name) const {
    return MakeOutputPath(Run().OutputDirectory(), name);
}

bool GenOutputFile::OpenStream(int mode) {
    UseFileSystem(Run().FileSystem());
    return TextFile::Open(mode);
}

void GenOutputFile::RefuseUnopened(const AString& path, int error) {
    ++unopened;
    ReportError(
        "The file '%s' cannot be opened for output: %s.\nThe text up to the next file is "
        "not written.",
        path, SystemReason(error));
    DropUntilNextOpen();
}

void GenOutputFile::NoteWritten(const AString& path, const std::string& key, bool replaces) {
    enum : unsigned char { kNew, kWritten, kWarned };
    unsigned char& state = writtenThisRun_.Note(key);
    const bool first = state == kNew;
    if (first) state = kWritten;
    if (first && replaces && inProjectRun_) {
        auto [at, added] = projectWriters_.try_emplace(key, projectRule_);
        if (!added) {
            ReportWarning(
                "The file '%s' is written a second time in this run; its earlier text, written "
                "by the rule '%s', is replaced by the rule '%s'.",
                path, AString(at->second.c_str()), AString(projectRule_.c_str()));
            at->second = projectRule_;
        }
    }
    if (first || !replaces || state == kWarned) return;
    state = kWarned;
    ReportWarning(
        "The file '%s' is written a second time in this run; its earlier text is replaced.", path);
}

void GenOutputFile::StartRun() {
    unopened = 0;
    writtenThisRun_.Clear();
    notBackedUp_.clear();
    noNameHolds_.clear();
    EndRun();
    inputs_.clear();
    refused_.clear();
    keys_.Clear();
}

std::string GenOutputFile::FileKey(const AString& path) {
    return keys_.Key(Run().FileSystem(), path.View());
}

bool GenOutputFile::WrittenThisRun(const std::string& key) {
    // A file noted here for the first time stays "not written" (0).
    return writtenThisRun_.Note(key) != 0;
}

void GenOutputFile::NoteInput(const AString& path) { inputs_.insert(FileKey(path)); }

bool GenOutputFile::ReadThisRun(const std::string& key) { return inputs_.count(key) != 0; }

void GenOutputFile::Open(const char* name) {
    const AString path = OutputPath(name);
    dropping_ = false;
    if (IsOpen() && path == path_) return;
    // The open file under another name (a link, a bind mount) is still the open file.
    std::string asked = IsOpen() ? FileKey(path) : std::string();
    if (IsOpen() && asked == openKey_) return;
    // The previous file is settled before the next one's old sections are read.
    if (IsOpen()) Close();
    // A write error silences only the file it happened in.
    suppressed = 0;

    column = 1;
    Run().indentLevel = 0;
    stripReturns = evar::StripReturns() ? 1 : 0;
    traceLines = evar::TraceTemLines() ? 1 : 0;
    slowPaths = Run().slowPaths ? 1 : 0;

    GenerationRun& run = Run();
    if (DsmObjectModel* model = run.Model()) model->DiscardOrphanLiterals();
    // The fallback opened again in one run keeps what the run wrote there: its
    // sections are this run's own, and the text meant for another file.
    if (IsNoName(name) &&
        !noNameHolds_.try_emplace(std::string(AbsolutePath(path).View())).second) {
        OpenForAppend(name);
        if (IsOpen()) uids_.Start(path);
        return;
    }
    // What a stopped run left here is put right before anything is read or copied.
    if (!EnterFolder(path)) return;
    // One file under every name it has: asked once, as the file is opened.
    const std::string key = asked.empty() ? FileKey(path) : std::move(asked);
    if (!backupsThisRun_.empty() && !UndoBackupAt(path, key)) return;
    if (KeptForNextRun(path)) return;

    // The old file is read once and stays open: after its sections and its
    // backup it is rewritten in place, so its links, owner and mode stay; its
    // old bytes are kept to put it back when a write fails.
    os::FileSystem& fs = run.FileSystem();
    std::unique_ptr<os::RewriteFile> old = fs.OpenRewrite(path.View());
    bool backupFailed = false;
    bool sectioned = false;
    bool backedUp = false;
    if (old && !old->Made()) lostSections_.SetPermissions(old->Permissions());
    const bool loaded =
        old ? LoadSections(run, old->OldBytes(), path, LineEnd(), &lostSections_, old.get(),
                           &backupFailed, &sectioned, &backedUp)
            : !fs.IsRegularFile(path.View()) ||
                  LoadUidSections(run, path, LineEnd(), &lostSections_, &backupFailed);
    if (backupFailed) {
        // Not replaced without the copy that was asked for; counted as not written.
        old.reset();
        lostSections_.Clear();
        ++unopened;
        DropUntilNextOpen();
        return;
    }
    if (!loaded && !IsNoName(name)) {
        old.reset();
        lostSections_.Clear();
        refused_.insert(key);
        ReportError(
            "The file '%s' cannot be safely overwritten.\nRedirecting to noname.xxx instead.",
            path);
        // The fallback goes into the output folder, and the later files of the
        // run where they were meant to go; without that folder, as when a file
        // cannot be opened.
        const char* folder = run.OutputDirectory();
        if (*folder && !fs.IsDirectory(folder)) run.SetOutputDirectory(AString("."));
        const AString noName = OutputPath(kNoName);
        const auto held = noNameHolds_.find(std::string(AbsolutePath(noName).View()));
        if (held != noNameHolds_.end())
            ReportWarning(
                "The file '%s' already holds %s; the text meant for '%s' is written after it.",
                noName,
                AString(held->second.empty() ? "text of this run"
                                             : ("the text meant for " + held->second).c_str()),
                path);
        Open(kNoName);
        std::string& holds = noNameHolds_[std::string(AbsolutePath(noName).View())];
        holds += holds.empty() ? "'" : ", '";
        holds += path.View();
        holds += "'";
        return;
    }

    // Hand-written text is overwritten in place only once a copy of it is whole on disk
    // and the folder's journal says where.
    copyAt_.clear();
    if (old && sectioned && !NoteCopy(path, old->OldBytes(), backedUp)) {
        old.reset();
        lostSections_.Clear();
        return;
    }
    SetPath(path);
    errno = 0;
    if (old ? AttachOutput(old->Rewrite()) : OpenStream(1)) {
        // A device or a pipe is written in place: nothing there can be undone.
        undo_ = !old ? Undo::kNone : old->Made() ? Undo::kRemove : Undo::kPutBack;
        if (old) oldBytes_ = old->TakeOldBytes();
        openKey_ = key;
        uids_.Start(path);
        // The fallback file has had its own message each time.
        if (!IsNoName(name)) NoteWritten(path, key, true);
        ++files;
        counted_ = true;
        linesAtOpen_ = lines;
        // Announced once the file is whole: a file left as it was is in no host's list.
        HoldFileName(path.Text());
        return;
    }
    const int error = errno;
    // The old file was not truncated: its sections are where they were.
    old.reset();
    lostSections_.Clear();
    // Another folder would put the text where nobody asked for it.
    RefuseUnopened(path, error);
}

void GenOutputFile::OpenForAppend(const char* name) {
    const AString path = OutputPath(name);
    dropping_ = false;
    if (IsOpen() && (path == path_ || FileKey(path) == openKey_)) return;
    suppressed = 0;

    column = 1;
    stripReturns = evar::StripReturns() ? 1 : 0;
    traceLines = evar::TraceTemLines() ? 1 : 0;
    slowPaths = Run().slowPaths ? 1 : 0;
    const std::string key = FileKey(path);
    if (!backupsThisRun_.empty() && !UndoBackupAt(path, key)) return;

    if (!EnterFolder(path) || KeptForNextRun(path)) return;

    SetPath(path);
    undo_ = Undo::kNone;
    copyAt_.clear();
    counted_ = false;
    errno = 0;
    if (OpenStream(2)) {
        if (!uids_.Continues(path)) uids_.Start(path);
        openKey_ = key;
        NoteWritten(path, key, false);
        HoldFileName(path.Text());
        return;
    }
    RefuseUnopened(path, errno);
}

bool GenOutputFile::Emit(const char* data, size_t length) {
    if (out_ && !slowPaths) {
        if (char* at = out_->Take(length)) {
            std::memcpy(at, data, length);
            lastWriteOk_ = 1;
            return true;
        }
    }
    return Write(data, length);
}

void GenOutputFile::CountFeeds(const char* data, size_t length) {
    // Column: one past the bytes after the last line feed.
    const char* end = data + length;
    const char* lastFeed = nullptr;
    int32_t feeds = 0;
    for (const char* p = data; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (p == nullptr) break;
        ++feeds;
        lastFeed = p;
    }
    lines += feeds;
    if (lastFeed != nullptr)
        column = static_cast<int32_t>(end - lastFeed);
    else
        column += static_cast<int32_t>(length);
}

bool GenOutputFile::WriteCounted(const char* data, size_t length) {
    CountFeeds(data, length);
    return Emit(data, length);
}

inline bool GenOutputFile::TakeText(const char* text, size_t length, int newline, bool feeds) {
    if (!out_ || slowPaths) return false;
    const size_t endLength = newline ? (stripReturns ? 1 : 2) : 0;
    char* at = out_->Take(length + endLength);
    if (at == nullptr) return false;
    std::memcpy(at, text, length);
    lastWriteOk_ = 1;
    if (feeds)
        CountFeeds(text, length);
    else
        column += static_cast<int32_t>(length);
    if (newline) {
        at += length;
        if (!stripReturns) *at++ = '\r';
        *at = '\n';
        ++lines;
        column = 1;
    }
    return true;
}

inline bool GenOutputFile::WriteFast(const char* text, size_t length, int newline,
                                     int32_t templateLine) {
    if (!StartLine(templateLine)) return true;
    // Values seldom hold a line feed: one look serves the uid scan and the count.
    const bool feeds = length > 0 && std::memchr(text, '\n', length) != nullptr;
    if (newline)
        uids_.WrittenLine(text, length, templateLine);
    else
        uids_.Written(text, length, templateLine, feeds);
    return TakeText(text, length, newline, feeds);
}

bool GenOutputFile::Flush() {
    lostSections_.Untrack();
    return File::Flush();
}

void GenOutputFile::ReportWriteError() {
    lostSections_.Untrack();
    if (suppressed) return;
    suppressed = 1;
    Uncount();
    const AString reason = SystemReason(out_ ? out_->Error() : 0);
    if (undo_ == Undo::kNone) {
        ReportError("The file '%s' cannot be written: %s.", path_, reason);
        return;
    }
    // Put back before it is said to be: a host may show the message and wait. A failed
    // stream writes nothing more when closed. A put-back that fails says so itself.
    if (out_) out_->Close();
    undone_ = UndoRewrite();
    undo_ = Undo::kNone;
    if (undone_)
        ReportError("The file '%s' cannot be written: %s.\nIt is left as it was.", path_, reason);
    else
        ReportError("The file '%s' cannot be written: %s.", path_, reason);
}

void GenOutputFile::Uncount() {
    ++unopened;
    RetractFileName();
    if (!counted_) return;
    --files;
    lines = linesAtOpen_;
    counted_ = false;
}

bool GenOutputFile::UndoRewrite() {
    os::FileSystem& fs = Run().FileSystem();
    os::FsResult result;
    switch (undo_) {
    case Undo::kNone: return false;
    case Undo::kPutBack: result = fs.PutBack(path_.View(), oldBytes_); break;
    case Undo::kRemove:
        errno = 0;
        if (!fs.Unlink(path_.View()) && fs.Exists(path_.View()))
            result = os::FsResult::Failure(errno ? errno : EIO);
        break;
    }
    if (result) return true;
    undoFailed_ = true;
    // The next run puts it back: it is told that no stop cut it.
    journal_.NoteNotPutBack(path_.View());
    if (copyAt_.empty())
        ReportError("The file '%s' could not be put back as it was: %s.", path_,
                    SystemReason(result.error()));
    else
        ReportError(
            "The file '%s' could not be put back as it was: %s.\nIts old text is kept in '%s'; "
            "the next run puts it back before it reads anything there.",
            path_, SystemReason(result.error()), AString(copyAt_.c_str()));
    return false;
}

void GenOutputFile::Settle(bool failed) {
    if (failed && (undone_ || UndoRewrite())) {
        lostSections_.Clear();
    } else {
        // A rewrite whose dropped sections cannot be saved is undone: they stay in the file.
        const auto undo = [this] {
            if (!UndoRewrite()) return false;
            Uncount();
            return true;
        };
        lostSections_.Settle(Run().FileSystem(), path_, LineEnd(), uids_,
                             undo_ != Undo::kNone && !failed ? undo : LostSectionKeeper::Undo(),
                             copyAt_);
    }
    // Whole, new or old: its copy is needed no more. One that could not be put back keeps
    // it noted, for the next run.
    if (!undoFailed_) journal_.NoteDone(path_.View());
    undoFailed_ = false;
    undo_ = Undo::kNone;
    undone_ = false;
    copyAt_.clear();
    std::string().swap(oldBytes_);
    counted_ = false;
    ReleaseFileName();
}

inline bool GenOutputFile::StartLine(int32_t templateLine) {
    // The common line: open, and nothing to put before its text.
    if (!(suppressed | traceLines) && !dropping_ && IsOpen() &&
        (column != 1 || run_->indentLevel < 1))
        return true;
    return PrepareLine(templateLine);
}

bool GenOutputFile::PrepareLine(int32_t templateLine) {
    if (suppressed || dropping_) return false;
    if (!IsOpen()) {
        Open(kNoName);
        if (suppressed || !IsOpen()) return false;
    }
    // The trace and the indentation hold no marker: the uid scan need not see them.
    bool ok = true;
    if (traceLines && templateLine != 0) {
        char buf[32] = " ( ";
        auto res = std::to_chars(buf + 3, buf + sizeof(buf) - 4, templateLine);
        std::memcpy(res.ptr, " ) ", 3);
        ok = Emit(buf, static_cast<size_t>(res.ptr + 3 - buf));
    }
    const int32_t indent = Run().indentLevel;
    if (ok && column == 1 && indent >= 1) {
        static constexpr char kBlanks[] = "                                ";
        constexpr int32_t kChunk = sizeof(kBlanks) - 1;
        for (int32_t left = indent; ok && left > 0; left -= kChunk)
            ok = Emit(kBlanks, static_cast<size_t>(left < kChunk ? left : kChunk));
        column = indent + 1;
    }
    if (!ok) ReportWriteError();
    return ok;
}

void GenOutputFile::WriteLine(const AString& text, int newline, int32_t templateLine) {
    const size_t length = static_cast<size_t>(text.Length());
    if (WriteFast(text.Text(), length, newline, templateLine)) return;
    // The text, then the line end: two writes.
    bool ok = WriteCounted(text.Text(), length);
    if (ok && newline) {
        // The line end, counted as WriteCounted would.
        ++lines;
        column = 1;
        ok = stripReturns ? Write("\n", 1) : Write("\r\n", 2);
    }
    if (!ok) ReportWriteError();
}

void GenOutputFile::WriteLineOf(AString& text, int newline, int32_t templateLine) {
    const size_t length = static_cast<size_t>(text.Length());
    if (WriteFast(text.Text(), length, newline, templateLine)) return;
    bool ok;
    if (newline) {
        // One write for the text and its line end; the count sees the line end's feed.
        text.AppendText(LineEnd());
        ok = WriteCounted(text.Text(), static_cast<size_t>(text.Length()));
        text.TruncateOrReserve(static_cast<int>(length));
    } else {
        ok = WriteCounted(text.Text(), length);
    }
    if (!ok) ReportWriteError();
}

int32_t GenOutputFile::NextColumn() const {
    const int32_t indentColumn = Run().indentLevel + 1;
    return column > indentColumn ? column : indentColumn;
}

bool GenOutputFile::IncludeFile(const char* name, const char** wide) {
    const AString path = OutputPath(name);
    // A backup made there earlier in the run gives the file back first: it is read, not
    // replaced, and no later backup replaces it.
    const std::string key = FileKey(path);
    if (!backupsThisRun_.empty() && !UndoBackupAt(path, key, true)) return true;  // said
    inputs_.insert(key);
    TextFile in(path, Run().FileSystem());
    if (!in.Open(0)) return false;
    const char* line = in.ReadLine();
    // Its first bytes tell a wide text; a first line of one character ends before they do.
    std::string first(line ? line : "", line ? static_cast<size_t>(in.CurrentLineLength()) : 0);
    const char* second = first.size() < 4 && line ? in.ReadLine() : nullptr;
    std::string start = first;
    if (second) start.append(1, '\n').append(second, static_cast<size_t>(in.CurrentLineLength()));
    if (const os::WideText text = os::WideEncoding(start)) {
        if (wide) *wide = text.name;
        return true;
    }
    if (line) WriteLine(AString(first.c_str()), 1, 0);
    if (second) WriteLine(AString(second), 1, 0);
    for (line = line ? in.ReadLine() : nullptr; line; line = in.ReadLine())
        WriteLine(AString(line), 1, 0);
    return true;
}

bool GenOutputFile::InsertFile(const char* target, const char* insert, const char* marker,
                               int& flag, std::string* why) {
    const AString targetPath = OutputPath(target);
    const AString insertPath = OutputPath(insert);
    // The target's folder is taken as an output's is, before the target is read.
    if (!EnterInsertTarget(targetPath)) {
        flag = 0;
        return false;
    }
    const bool wasOpen = IsOpen();
    if (wasOpen && (!File::Flush() || (out_ && !out_->Close()))) ReportWriteError();
    File::Close();
    // The target may be this very file.
    lostSections_.Untrack();
    int writeError = 0;
    bool targetUnread = false;
    // ".." as every directive takes it.
    InsertFileSection(os::DotDotPath(Run().FileSystem(), targetPath.View()).c_str(),
                      os::DotDotPath(Run().FileSystem(), insertPath.View()).c_str(), marker, flag,
                      Run().FileSystem(), &writeError, why, &targetUnread);
    // A target that cannot be read is not written either.
    if (targetUnread) ++unopened;
    // Only a file that was open is reopened: text must not land in a file
    // that an earlier run or "noname.xxx" left behind. A file that cannot be
    // reopened is settled now: no close would settle it.
    // A file whose write failed is settled (put back) now, not reopened.
    if (wasOpen && (suppressed || !OpenStream(2))) Settle(suppressed != 0);
    if (writeError) {
        // The target stays as it was: nothing of it was created.
        ++unopened;
        ReportError("The file '%s' cannot be written: %s.\n$$INSERTFILE leaves it as it was.",
                    targetPath, SystemReason(writeError));
        return false;
    }
    if (flag) TraceFileName(targetPath.Text());
    return true;
}

void GenOutputFile::Close() {
    const bool wasOpen = HasStream();
    // A failed flush or close at the end is a write error too: report it, not success.
    if (out_ && !out_->Close()) ReportWriteError();
    const bool failed = suppressed != 0;
    suppressed = 0;
    dropping_ = false;
    TextFile::Close();
    column = 1;
    if (wasOpen) uids_.Finish();
    // Only a file that was written is settled: SetPath closes before a first open.
    if (wasOpen) Settle(failed);
}
