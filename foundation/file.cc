#include "foundation/file.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/os_dir.h"
#include "platform/os_file.h"
#include "platform/os_path.h"

// ---- File

File::File() = default;

File::File(const AString& path) : path_(path) {}

File::~File() { File::Close(); }

void File::SetPath(const AString& path) {
    Close();
    isOpen_ = 0;
    atEnd_ = 0;
    lastWriteOk_ = 1;
    path_ = path;
}

void File::Close() {
    if (handle_) std::fclose(handle_);
    handle_ = nullptr;
    // A closed file must not count as open: an output file reopened on the
    // same path would otherwise write into a dead stream.
    isOpen_ = 0;
}

bool File::Write(const char* data, size_t length) {
    bool ok = handle_ && (length == 0 || std::fwrite(data, 1, length, handle_) == length);
    lastWriteOk_ = ok ? 1 : 0;
    return ok;
}

bool File::Flush() { return handle_ && std::fflush(handle_) == 0; }

// ---- TextFile

TextFile::TextFile() { line_.reserve(32768); }

TextFile::TextFile(const AString& path) : File(path) { line_.reserve(32768); }

bool TextFile::Open(int mode) {
    if (mode >= 0 && mode <= 2 && handle_) {
        // Reopening without a Close would leak the earlier stream.
        std::fclose(handle_);
        handle_ = nullptr;
    }
    switch (mode) {
        case 0: handle_ = os::OpenInput(path_.View(), "r"); break;
        case 1: handle_ = os::OpenFile(path_.View(), "wb"); break;
        case 2: handle_ = os::OpenFile(path_.View(), "ab"); break;
        default: isOpen_ = handle_ ? 1 : 0; return isOpen_ != 0;
    }
    atEnd_ = 0;
    lastWriteOk_ = 1;
    isOpen_ = handle_ ? 1 : 0;
    return isOpen_ != 0;
}

void TextFile::Close() { File::Close(); }

const char* TextFile::ReadLine() {
    readPos_ = 0;
    if (atEnd_) return nullptr;
    if (!handle_) return ReadFirstLine();
    if (!os::ReadTextLine(handle_, line_)) {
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
    if (!handle_ || atEnd_) return nullptr;
    return line_.c_str();
}

TextFile& operator<<(TextFile& file, char c) {
    file.lastWriteOk_ = (file.handle_ && std::fputc(static_cast<unsigned char>(c), file.handle_) != EOF) ? 1 : 0;
    return file;
}

TextFile& operator>>(TextFile& file, char& c) {
    c = '\0';
    if (!file.firstRead_) {
        file.firstRead_ = 1;
        if (!file.ReadFirstLine()) return file;
    }
    while (file.handle_ && !file.atEnd_) {
        if (file.readPos_ >= 0 && static_cast<size_t>(file.readPos_) < file.line_.size()) {
            c = file.line_[static_cast<size_t>(file.readPos_++)];
            return file;
        }
        if (!file.ReadLine()) break;
    }
    return file;
}

// ---- FilePath, DOSFilePath

FilePath::FilePath(const char* path) : path_(path ? path : "") {}

FilePath::~FilePath() = default;

DOSFilePath::DOSFilePath(const char* path) : FilePath(path) {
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
    size_t dot = rest.find('.');
    if (dot == std::string_view::npos) {
        baseName_.assign(rest);
        return;
    }
    baseName_.assign(rest.substr(0, dot));
    std::string_view after = rest.substr(dot + 1);
    extension_.assign(after.substr(0, after.find('.')));
}

// ---- free functions

namespace {

bool IsEmpty(const char* s) { return !s || !*s; }

// Bytes that no Linux or Windows name should carry.
bool IsForbiddenNameByte(unsigned char c) {
    return c < 0x20 || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
}

}  // namespace

AString AbsolutePath(const AString& path) {
    std::string cwd = os::GetCwd();
    if (cwd.empty()) return path;
    return AString(os::LexicalAbsolute(path.View(), cwd).c_str());
}

bool IsValidPathName(const char* name) {
    if (IsEmpty(name)) return false;
    for (const char* p = name; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (IsForbiddenNameByte(c)) return false;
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

char* ReadFileText(const char* path) {
    if (IsEmpty(path)) return nullptr;
    std::string text;
    if (!os::ReadTextFile(path, text)) return nullptr;
    char* buffer = static_cast<char*>(MallocOrExit(text.size() + 1));
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return buffer;
}

bool FileExists(const char* path) { return !IsEmpty(path) && os::IsRegularFile(path); }

bool DirExists(const char* path) { return !IsEmpty(path) && os::IsDirectory(path); }

AString FindInputFile(const char* path) {
    if (IsEmpty(path) || os::Exists(path)) return AString(path);
    std::string resolved = os::ResolveCase(path);
    if (resolved != os::NativePath(path) && os::Exists(resolved)) return AString(resolved.c_str());
    return AString(path);
}

bool CopyBinaryFile(const char* destination, const char* source, int& flag) {
    flag = 0;
    if (IsEmpty(destination) || IsEmpty(source)) return false;
    std::FILE* in = os::OpenFile(source, "rb");
    if (!in) return false;
    // Copying a file onto itself would truncate it before reading it.
    if (os::SameFile(source, destination)) {
        std::fclose(in);
        flag = 1;
        return true;
    }
    std::FILE* out = os::OpenFile(destination, "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    bool ok = true;
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        if (std::fwrite(buffer, 1, n, out) != n) {
            ok = false;
            break;
        }
    }
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    if (std::fclose(out) != 0) ok = false;
    flag = ok ? 1 : 0;
    return ok;
}

namespace {

bool StartsWith(const std::string& line, const char* marker) {
    return line.compare(0, std::strlen(marker), marker) == 0;
}

bool PutAll(std::FILE* out, const std::string& bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

// Copies the target into `out` with the section between the two marker lines
// replaced by the insert file. False when a marker is missing or a write fails.
bool SpliceSection(std::FILE* target, std::FILE* insert, std::FILE* out, const char* marker) {
    std::string line;
    bool found = false;
    while (os::ReadRawLine(target, line)) {
        if (!PutAll(out, line)) return false;
        if (StartsWith(line, marker)) {
            found = true;
            break;
        }
    }
    if (!found) return false;
    while (os::ReadRawLine(insert, line))
        if (!PutAll(out, line)) return false;
    found = false;
    while (os::ReadRawLine(target, line)) {
        if (StartsWith(line, marker)) {
            found = true;
            break;
        }
    }
    if (!found || !PutAll(out, line)) return false;
    while (os::ReadRawLine(target, line))
        if (!PutAll(out, line)) return false;
    return !std::ferror(target) && !std::ferror(insert);
}

}  // namespace

void InsertFileSection(const char* target, const char* insert, const char* marker, int& flag) {
    if (flag == 0) return;
    if (!target || !insert || !marker || !FileExists(target) || !FileExists(insert)) {
        flag = 0;
        return;
    }
    // Replace the file a symlink points to, not the link.
    std::string real = os::RealPath(target);
    if (real.empty()) real = os::NativePath(target);
    std::FILE* in = os::OpenFile(real, "rb");
    std::FILE* ins = os::OpenFile(insert, "rb");
    std::string tempName;
    std::FILE* temp = (in && ins) ? os::CreateTempBeside(real, tempName) : nullptr;
    if (!in || !ins || !temp) {
        if (in) std::fclose(in);
        if (ins) std::fclose(ins);
        flag = 0;
        return;
    }
    bool ok = SpliceSection(in, ins, temp, marker);
    std::fclose(in);
    std::fclose(ins);
    if (std::fclose(temp) != 0) ok = false;
    if (ok && !os::Rename(tempName, real)) ok = false;
    if (!ok) os::Unlink(tempName);
    flag = ok ? 1 : 0;
}

bool FindInSearchPath(const char* searchPath, const char* name, AString& result) {
    result = "";
    if (IsEmpty(searchPath) || IsEmpty(name)) return false;
    std::string cwd = os::GetCwd();
    std::string_view rest(searchPath);
    while (!rest.empty()) {
        size_t semi = rest.find(';');
        std::string_view dir = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        if (dir.empty()) continue;
        std::string candidate = os::JoinPath(dir, name);
        if (!os::IsAbsolute(candidate)) candidate = os::JoinPath(cwd, candidate);
        if (os::IsRegularFile(candidate)) {
            result = candidate.c_str();
            return true;
        }
        std::string resolved = os::ResolveCase(candidate);
        if (resolved != os::NativePath(candidate) && os::IsRegularFile(resolved)) {
            result = resolved.c_str();
            return true;
        }
    }
    return false;
}

void MakeDirectoryPath(const char* path, int& flag) {
    flag = 0;
    if (IsEmpty(path)) return;
    std::string_view text(path);
    // "a\b\" names the directory "a\b".
    while (text.size() > 1 && os::IsSeparator(text.back()) && text[text.size() - 2] != ':') text.remove_suffix(1);
    std::string own(text);
    path = own.c_str();
    if (os::MakeDir(path)) {
        flag = 1;
        return;
    }
    size_t sep = text.find_last_of("\\/");
    if (sep == std::string_view::npos || sep == 0 || text[sep - 1] == ':') return;
    std::string parent(text.substr(0, sep));
    int parentFlag = 0;
    MakeDirectoryPath(parent.c_str(), parentFlag);
    flag = os::MakeDir(path) ? 1 : 0;
}
