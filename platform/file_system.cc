#include "platform/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/os_path.h"

namespace os {

bool InputStream::ReadTextLine(std::string& line, bool* sawNewline) {
    bool got = ReadRawLine(line);
    bool nl = DropLineEnd(line);
    if (sawNewline) *sawNewline = nl;
    return got;
}

bool FileSystem::Exists(std::string_view path) {
    FileInfo info;
    return Stat(path, info);
}

bool FileSystem::IsDirectory(std::string_view path) {
    FileInfo info;
    return Stat(path, info) && info.isDir;
}

bool FileSystem::IsRegularFile(std::string_view path) {
    FileInfo info;
    return Stat(path, info) && info.isRegular;
}

std::unique_ptr<InputStream> FileSystem::OpenInput(std::string_view path) {
    std::unique_ptr<InputStream> in = OpenRead(path);
    if (in || Exists(path)) return in;
    std::string resolved = ResolveCase(path);
    if (resolved == NativePath(path)) return nullptr;
    return OpenRead(resolved);
}

bool FileSystem::ReadInputFile(std::string_view path, std::string& out) {
    out.clear();
    std::string resolved = Exists(path) ? std::string(path) : ResolveCase(path);
    // A directory or a device is no input document.
    return IsRegularFile(resolved) && ReadFile(resolved, out);
}

bool FileSystem::ReadTextFile(std::string_view path, std::string& out) {
    bool ok = ReadFile(path, out);
    if (!ok && !Exists(path)) {
        std::string resolved = ResolveCase(path);
        if (resolved != NativePath(path)) ok = ReadFile(resolved, out);
    }
    if (ok) DropCrBeforeLf(out);
    return ok;
}

bool FileSystem::AppendFile(std::string_view path, std::string_view bytes) {
    std::unique_ptr<OutputStream> out = OpenWrite(path, true);
    if (!out) return false;
    bool written = out->Write(bytes.data(), bytes.size());
    return out->Close() && written;
}

bool FileSystem::CopyFile(std::string_view from, std::string_view to, ReadOnlyTarget readOnly) {
    std::string bytes;
    if (!ReadFile(from, bytes)) return false;
    // Writing a file onto itself would only risk it.
    if (SameFile(from, to)) return true;
    return WriteFile(to, bytes, readOnly);
}

namespace {

class DiskInputStream : public InputStream {
public:
    explicit DiskInputStream(std::FILE* f) : f_(f) {}
    ~DiskInputStream() override { std::fclose(f_); }
    bool ReadRawLine(std::string& line) override { return os::ReadRawLine(f_, line); }
    bool Failed() const override { return std::ferror(f_) != 0; }

private:
    std::FILE* f_;
};

class DiskOutputStream : public OutputStream {
public:
    explicit DiskOutputStream(std::FILE* f) : f_(f) {}
    ~DiskOutputStream() override { Close(); }
    bool Write(const char* data, size_t length) override {
        return f_ && (length == 0 || std::fwrite(data, 1, length, f_) == length);
    }
    bool Flush() override { return f_ && std::fflush(f_) == 0; }
    bool Close() override {
        if (!f_) return true;
        bool ok = std::fclose(f_) == 0;
        f_ = nullptr;
        return ok;
    }

private:
    std::FILE* f_;
};

bool PutAll(std::FILE* f, std::string_view bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

class DiskFileSystem : public FileSystem {
public:
    std::unique_ptr<InputStream> OpenRead(std::string_view path) override {
        std::FILE* f = OpenFile(path, "rb");
        return f ? std::make_unique<DiskInputStream>(f) : nullptr;
    }
    bool ReadFile(std::string_view path, std::string& out) override {
        return ReadWholeFile(path, out);
    }
    std::unique_ptr<OutputStream> OpenWrite(std::string_view path, bool append) override {
        std::FILE* f = OpenFile(path, append ? "ab" : "wb");
        return f ? std::make_unique<DiskOutputStream>(f) : nullptr;
    }
    bool WriteFile(std::string_view path, std::string_view bytes,
                   ReadOnlyTarget readOnly) override {
        std::string native = NativePath(path);
        if (native.empty()) return false;
        struct stat st;
        const bool exists = ::stat(native.c_str(), &st) == 0;
        if (exists && S_ISDIR(st.st_mode)) return false;
        if (exists && !S_ISREG(st.st_mode)) {
            // A device or a pipe cannot be replaced by a file.
            std::FILE* f = std::fopen(native.c_str(), "wb");
            if (!f) return false;
            bool written = PutAll(f, bytes);
            return std::fclose(f) == 0 && written;
        }
        // Replace the file a symlink points to, not the link.
        std::string target = exists ? RealPath(native) : native;
        if (target.empty()) target = native;
        if (exists && readOnly == ReadOnlyTarget::kRefuse && ::access(target.c_str(), W_OK) != 0)
            return false;
        std::string tempName;
        std::FILE* temp = CreateTempBeside(target, tempName);
        if (!temp) return false;
        bool ok = PutAll(temp, bytes);
        if (std::fclose(temp) != 0) ok = false;
        if (ok && ::rename(tempName.c_str(), target.c_str()) != 0) ok = false;
        if (!ok) ::unlink(tempName.c_str());
        return ok;
    }
    bool Stat(std::string_view path, FileInfo& info) override { return os::Stat(path, info); }
    bool GetDirId(std::string_view path, DirId& id) override { return os::GetDirId(path, id); }
    bool SameFile(std::string_view a, std::string_view b) override { return os::SameFile(a, b); }
    bool SetFileTime(std::string_view path, std::int64_t sec, std::int64_t nsec) override {
        return os::SetFileTime(path, sec, nsec);
    }
    bool ListDirectory(std::string_view path, std::vector<DirEntry>& out) override {
        return os::ListDirectory(path, out);
    }
    bool MakeDir(std::string_view path) override { return os::MakeDir(path); }
    bool MakeDirs(std::string_view path) override { return os::MakeDirs(path); }
    bool Unlink(std::string_view path) override { return os::Unlink(path); }
    bool RemoveDir(std::string_view path) override { return os::RemoveDir(path); }
    bool Rename(std::string_view from, std::string_view to) override {
        return os::Rename(from, to);
    }
    std::string ResolveCase(std::string_view path) override { return os::ResolveCase(path); }
};

FileSystem* current = nullptr;

}  // namespace

FileSystem& RealFileSystem() {
    // Never destroyed: output files may still be closed while the process ends.
    static DiskFileSystem* disk = new DiskFileSystem;
    return *disk;
}

FileSystem& CurrentFileSystem() { return current ? *current : RealFileSystem(); }

FileSystem* SetCurrentFileSystem(FileSystem* fs) {
    FileSystem* previous = &CurrentFileSystem();
    current = fs;
    return previous;
}

}  // namespace os
