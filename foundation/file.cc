/*
 * Wraps the streams of an os::FileSystem with a path and flags for open, end and write status. It
 * reads text files line by line or character by character, splits Windows-style paths, and
 * provides free helpers that check names, read, copy and splice files between marker lines, search
 * a ';' path and create directory chains. A File holds at most one input and one output stream,
 * and SetPath, AttachOutput and Open release any held stream before taking a new one. TextFile
 * reads lazily: ReadLine opens a closed file through ReadFirstLine, and reaching the end closes
 * the stream and sets atEnd_, which later reads honour until the file is reopened.
 */
#include "foundation/file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/file_system.h"
#include "platform/os_dir.h"
#include "platform/os_file.h"
#include "platform/os_path.h"

File::File() = default;

File::File(os::FileSystem& fs) : fs_(&fs) {}

File::File(const AString& path, os::FileSystem& fs) : path_(path), fs_(&fs) {}

// The qualified call runs the base Close, the only one that can run once the derived part is
// destroyed.
File::~File() { File::Close(); }

// The virtual Close runs first, so a derived close still sees the old stream before the path
// changes.
void File::SetPath(const AString& path) {
    Close();
    isOpen_ = 0;
    atEnd_ = 0;
    lastWriteOk_ = 1;
    path_ = path;
}

void File::Close() {
    in_.reset();
    // The output stream is closed explicitly before it is released.
    if (out_) out_->Close();
    out_.reset();
    // A closed file must not count as open: an output file reopened on the
    // same path would otherwise write into a dead stream.
    isOpen_ = 0;
}

bool File::Write(const char* data, size_t length) {
    bool ok = out_ && out_->Write(data, length);
    // Only the latest write is recorded, so a later success clears an earlier failure.
    lastWriteOk_ = ok ? 1 : 0;
    return ok;
}

bool File::AttachOutput(std::unique_ptr<os::OutputStream> out) {
    // The base Close is called by name, so a derived Close override does not run here.
    File::Close();
    out_ = std::move(out);
    atEnd_ = 0;
    lastWriteOk_ = 1;
    isOpen_ = out_ ? 1 : 0;
    return isOpen_ != 0;
}

// A stream open for reading has nothing to flush.
bool File::Flush() { return out_ ? out_->Flush() : in_ != nullptr; }

// The line buffer is reserved once, so lines shorter than 32768 bytes reuse it without growing.
TextFile::TextFile() { line_.reserve(32768); }

TextFile::TextFile(os::FileSystem& fs) : File(fs) { line_.reserve(32768); }

TextFile::TextFile(const AString& path, os::FileSystem& fs) : File(path, fs) {
    line_.reserve(32768);
}

bool TextFile::Open(int mode) {
    // Only the three real modes release the old stream; the default branch keeps it and just
    // reports whether one is held. For example, Open(3) while reading returns true and keeps
    // reading.
    if (mode >= 0 && mode <= 2 && HasStream()) {
        // Reopening without a Close would leak the earlier stream.
        in_.reset();
        if (out_) out_->Close();
        out_.reset();
    }
    os::FileSystem& fs = FileSystem();
    switch (mode) {
    case 0: in_ = fs.OpenInput(path_.View()); break;
    case 1: out_ = fs.OpenWrite(path_.View(), false); break;
    case 2: out_ = fs.OpenWrite(path_.View(), true); break;
    default: isOpen_ = HasStream() ? 1 : 0; return isOpen_ != 0;
    }
    atEnd_ = 0;
    lastWriteOk_ = 1;
    isOpen_ = HasStream() ? 1 : 0;
    return isOpen_ != 0;
}

void TextFile::Close() { File::Close(); }

const char* TextFile::ReadLine() {
    // The character reader starts each new line at its first byte.
    readPos_ = 0;
    // After the end, reads keep returning null until ReadFirstLine, Open or SetPath clears atEnd_.
    if (atEnd_) return nullptr;
    // ReadFirstLine calls back here only after Open(0) succeeded, so this cannot recurse a second
    // time.
    if (!HasStream()) return ReadFirstLine();
    // A file open only for writing has no in_, so it ends reading at once and is closed.
    if (!in_ || !in_->ReadTextLine(line_)) {
        line_.clear();
        atEnd_ = 1;
        Close();
        return nullptr;
    }
    return line_.c_str();
}

const char* TextFile::ReadFirstLine() {
    Close();
    line_.clear();
    readPos_ = 0;
    if (!Open(0)) return nullptr;
    atEnd_ = 0;
    return ReadLine();
}

const char* TextFile::CurrentLine() const {
    if (!HasStream() || atEnd_) return nullptr;
    return line_.c_str();
}

TextFile& operator<<(TextFile& file, char c) {
    file.lastWriteOk_ = (file.out_ && file.out_->Write(&c, 1)) ? 1 : 0;
    return file;
}

TextFile& operator>>(TextFile& file, char& c) {
    c = '\0';
    // The first use always reopens at the first line, even when lines were already read through
    // ReadLine.
    if (!file.firstRead_) {
        file.firstRead_ = 1;
        if (!file.ReadFirstLine()) return file;
    }
    while (file.HasStream() && !file.atEnd_) {
        // A negative position set through SetReadPos counts as an exhausted line. Empty lines are
        // skipped by the loop, so lines "ab", "" and "c" give 'a', 'b', 'c' and then NUL.
        if (file.readPos_ >= 0 && static_cast<size_t>(file.readPos_) < file.line_.size()) {
            c = file.line_[static_cast<size_t>(file.readPos_++)];
            return file;
        }
        // ReadLine resets readPos_ to 0; at the end it closes the file, HasStream turns false and
        // c stays NUL.
        if (!file.ReadLine()) break;
    }
    return file;
}

FilePath::FilePath(const char* path) : path_(path ? path : "") {}

FilePath::~FilePath() = default;

DOSFilePath::DOSFilePath(const char* path) : FilePath(path) {
    // An invalid path leaves every part empty, while PathName still returns the text.
    if (!IsValidPathName(path)) return;
    std::string_view rest(path);
    if (os::HasDrivePrefix(rest)) {
        drive_.assign(rest.substr(0, 2));
        rest.remove_prefix(2);
    }
    size_t sep = rest.find_last_of("\\/");
    if (sep != std::string_view::npos) {
        directory_.assign(rest.substr(0, sep));
        if (directory_.empty()) directory_ = "\\";
        rest.remove_prefix(sep + 1);
    }
    fileName_.assign(rest);
    // The first dot splits the name and the extension runs to the next dot. For
    // "C:\dir\name.tar.gz" this gives drive "C:", directory "\dir", file name "name.tar.gz", base
    // "name" and extension "tar".
    size_t dot = rest.find('.');
    if (dot == std::string_view::npos) {
        baseName_.assign(rest);
        return;
    }
    baseName_.assign(rest.substr(0, dot));
    std::string_view after = rest.substr(dot + 1);
    extension_.assign(after.substr(0, after.find('.')));
}

namespace {

// Null and "" count alike as empty.
bool IsEmpty(const char* s) { return !s || !*s; }

// Bytes that no Linux or Windows name should carry.
bool IsForbiddenNameByte(unsigned char c) {
    return c < 0x20 || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
}

}  // namespace

AString AbsolutePath(const AString& path) {
    // A rooted path needs no current directory: this runs for every file written.
    if (path.Length() > 0 && os::IsSeparator(path.Text()[0]))
        return AString(os::LexicalAbsolute(path.View(), {}).c_str());
    // A path such as "C:\x" does not start with a separator, so it also takes this branch.
    std::string cwd = os::GetCwd();
    if (cwd.empty()) return path;
    return AString(os::LexicalAbsolute(path.View(), cwd).c_str());
}

bool IsValidPathName(const char* name) {
    if (IsEmpty(name)) return false;
    for (const char* p = name; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (IsForbiddenNameByte(c)) return false;
        // A colon passes only as the second byte after a drive prefix: "C:\a" is accepted, "ab:c"
        // and "C:x:y" are refused.
        if (c == ':' && !(p == name + 1 && os::HasDrivePrefix(name))) return false;
    }
    return true;
}

bool IsValidFileName(const char* name) {
    if (IsEmpty(name)) return false;
    for (const char* p = name; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (IsForbiddenNameByte(c) || c == ':' || c == '/' || c == '\\') return false;
    }
    return true;
}

bool IsRelativePath(const char* path) { return !IsEmpty(path) && !os::IsAbsolute(path); }

char* TranslateFileName(const char* name) { return DupString(name); }

char* ReadFileText(const char* path, os::FileSystem& fs) {
    if (IsEmpty(path)) return nullptr;
    std::string text;
    if (!fs.ReadTextFile(path, text)) return nullptr;
    // The extra byte is the terminator, so an empty file gives a one-byte buffer holding just NUL.
    // The caller frees it.
    char* buffer = static_cast<char*>(MallocOrExit(text.size() + 1));
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return buffer;
}

bool FileExists(const char* path, os::FileSystem& fs) {
    return !IsEmpty(path) && fs.IsRegularFile(path);
}

bool DirExists(const char* path, os::FileSystem& fs) {
    return !IsEmpty(path) && fs.IsDirectory(path);
}

AString FindInputFile(const char* path, os::FileSystem& fs) {
    // The spelling as given wins. A case-resolved spelling is used only when it differs from the
    // native form and exists.
    if (IsEmpty(path) || fs.Exists(path)) return AString(path);
    std::string resolved = fs.ResolveCase(path);
    if (resolved != os::NativePath(path) && fs.Exists(resolved)) return AString(resolved.c_str());
    return AString(path);
}

bool CopyBinaryFile(const char* destination, const char* source, int& flag, os::FileSystem& fs) {
    // The flag is cleared first, so every early return reports failure.
    flag = 0;
    if (IsEmpty(destination) || IsEmpty(source)) return false;
    // Passes ReadOnlyTarget::kRefuse, where InsertFileSection passes kReplace.
    if (!fs.CopyFile(source, destination, os::ReadOnlyTarget::kRefuse)) return false;
    flag = 1;
    return true;
}

namespace {

// The end of the first line at or after `from` that begins with `marker`
// (its line end included), or npos; `start` receives where that line begins.
size_t FindMarkerLine(std::string_view text, size_t from, std::string_view marker, size_t& start) {
    // A last line without '\n' ends at the text's end, and an empty marker matches the first line
    // scanned. For "a\n#M x\nb" and marker "#M", start becomes 2 and 7 is returned.
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        end = end == std::string_view::npos ? text.size() : end + 1;
        if (text.substr(from, end - from).substr(0, marker.size()) == marker) {
            start = from;
            return end;
        }
        from = end;
    }
    return std::string_view::npos;
}

// The target with the lines between its two marker lines replaced by the
// insert bytes. False when a marker line is missing.
bool SpliceSection(std::string_view target, std::string_view insert, std::string_view marker,
                   std::string& out) {
    // A byte-order mark stays where it is: before the target's first line, and not in
    // the middle of it.
    insert.remove_prefix(os::ByteOrderMarkLength(insert));
    size_t start = 0;
    // The search starts after the target's byte-order mark, so a marker on its first line still
    // counts.
    const size_t firstEnd = FindMarkerLine(target, os::ByteOrderMarkLength(target), marker, start);
    if (firstEnd == std::string_view::npos) return false;
    size_t secondStart = 0;
    // The second search begins after the first marker line, so one line never serves as both
    // markers.
    if (FindMarkerLine(target, firstEnd, marker, secondStart) == std::string_view::npos)
        return false;
    out.reserve(firstEnd + insert.size() + (target.size() - secondStart));
    out.append(target.substr(0, firstEnd));
    // The insert bytes are copied as they are and no line end is added. For "#M\nold\n#M\n" and
    // insert "new\n" the result is "#M\nnew\n#M\n".
    out.append(insert);
    out.append(target.substr(secondStart));
    return true;
}

// The whole file, or false with the reason it cannot be read.
bool ReadInsertPart(os::FileSystem& fs, const char* path, std::string& bytes, std::string& why) {
    os::FileInfo info;
    os::FsResult read = fs.Stat(path, info);
    if (read && info.isDir) {
        why = "'" + std::string(path) + "' is a folder";
        return false;
    }
    // When Stat fails, neither check applies and the read below is skipped, so the reason carries
    // Stat's error.
    if (read && !info.isRegular) {
        why = "'" + std::string(path) + "' is not a plain file";
        return false;
    }
    if (read) read = fs.ReadFile(path, bytes);
    if (!read) why = "'" + std::string(path) + "' cannot be read: " + os::ErrorText(read.error());
    return read.Ok();
}

}  // namespace

void InsertFileSection(const char* target, const char* insert, const char* marker, int& flag,
                       os::FileSystem& fs, int* writeError, std::string* why, bool* targetUnread) {
    // A cleared flag skips the call, so a chain of calls stops at the first failure.
    if (flag == 0) return;
    std::string reason;
    // A local string stands in, so every failure path below can set the reason without checking
    // for null.
    if (!why) why = &reason;
    // Null arguments clear the flag without setting any reason.
    if (!target || !insert || !marker) {
        flag = 0;
        return;
    }
    std::string targetBytes, insertBytes, spliced;
    if (!ReadInsertPart(fs, target, targetBytes, *why)) {
        // Only this failure sets targetUnread, and it is never set back to false.
        if (targetUnread) *targetUnread = true;
        flag = 0;
        return;
    }
    if (!ReadInsertPart(fs, insert, insertBytes, *why)) {
        flag = 0;
        return;
    }
    if (!SpliceSection(targetBytes, insertBytes, marker, spliced)) {
        *why = "'" + std::string(target) + "' holds no two lines that begin with '" + marker + "'";
        flag = 0;
        return;
    }
    const os::FsResult written = fs.WriteFile(target, spliced, os::ReadOnlyTarget::kReplace);
    // The error number falls back to EIO when the result carries none, so a failed write never
    // reports 0. This path leaves why untouched.
    if (!written && writeError) *writeError = written.error() ? written.error() : EIO;
    flag = written ? 1 : 0;
}

bool FindInSearchPath(const char* searchPath, const char* name, AString& result,
                      os::FileSystem& fs) {
    // The result is cleared first, so it is "" on every false return.
    result = "";
    if (IsEmpty(searchPath) || IsEmpty(name)) return false;
    // The current directory is read once and used as the base of every relative entry.
    std::string cwd = os::GetCwd();
    std::string_view rest(searchPath);
    while (!rest.empty()) {
        size_t semi = rest.find(';');
        std::string_view dir = rest.substr(0, semi);
        // The last entry has no ';' after it; the loop ends once it is consumed.
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        if (dir.empty()) continue;
        std::string candidate = os::JoinPath(dir, name);
        if (!os::IsAbsolute(candidate)) candidate = os::JoinPath(cwd, candidate);
        if (fs.IsRegularFile(candidate)) {
            result = candidate.c_str();
            return true;
        }
        std::string resolved = fs.ResolveCase(candidate);
        if (resolved != os::NativePath(candidate) && fs.IsRegularFile(resolved)) {
            result = resolved.c_str();
            return true;
        }
    }
    return false;
}

void MakeDirectoryPath(const char* path, int& flag, os::FileSystem& fs) {
    flag = 0;
    if (IsEmpty(path)) return;
    std::string_view text(path);
    // The system refuses such a path whole; walking up its parents would cost the
    // square of its length for nothing.
    if (text.size() >= PATH_MAX) return;
    // "a\b\" names the directory "a\b".
    while (text.size() > 1 && os::IsSeparator(text.back()) && text[text.size() - 2] != ':')
        text.remove_suffix(1);
    // The trimmed view is not NUL-terminated at its new end, so a copy supplies the C string for
    // MakeDir.
    std::string own(text);
    path = own.c_str();
    if (fs.MakeDir(path)) {
        flag = 1;
        return;
    }
    // An existing folder ends the walk: its parents exist too.
    if (fs.IsDirectory(text)) return;
    size_t sep = text.find_last_of("\\/");
    // Nothing above a bare name, a root or a drive remains to be created, so the walk stops there.
    if (sep == std::string_view::npos || sep == 0 || text[sep - 1] == ':') return;
    std::string parent(text.substr(0, sep));
    int parentFlag = 0;
    // The parent's flag is 0 both when the parent already existed and when it failed, so the
    // second MakeDir alone decides. For "x/y/z" with only "x" present, "x/y" is created first and
    // then "x/y/z", and the flag ends 1.
    MakeDirectoryPath(parent.c_str(), parentFlag, fs);
    flag = fs.MakeDir(path) ? 1 : 0;
}
