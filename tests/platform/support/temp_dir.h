#pragma once
// A fresh temporary directory for one test, removed with everything in it.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vexo-test-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

    /// Writes the bytes to the relative path, creating parent directories.
    std::string Write(const std::string& rel, const std::string& bytes) const {
        std::string full = *this / rel;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }

    std::string Mkdir(const std::string& rel) const {
        std::string full = *this / rel;
        std::filesystem::create_directories(full);
        return full;
    }

    /// Makes a FIFO at the relative path, creating parent directories.
    std::string MakeFifo(const std::string& rel) const {
        std::string full = *this / rel;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        if (::mkfifo(full.c_str(), 0644) != 0) std::abort();
        return full;
    }

    /// Binds a Unix socket at the relative path (closed again: the file stays).
    std::string MakeSocket(const std::string& rel) const {
        std::string full = *this / rel;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (full.size() >= sizeof address.sun_path) std::abort();
        full.copy(address.sun_path, full.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            std::abort();
        ::close(fd);
        return full;
    }

    static std::string Read(const std::string& full) {
        std::ifstream in(full, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

/// Changes the current directory for the lifetime of the object.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedCwd() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
    }

private:
    std::filesystem::path old_;
};

/// Ends the process (SIGALRM) when the object lives longer than `seconds`: a
/// test of something that must not wait fails instead of stopping the suite.
class HangLimit {
public:
    explicit HangLimit(unsigned seconds) { ::alarm(seconds); }
    ~HangLimit() { ::alarm(0); }
    HangLimit(const HangLimit&) = delete;
    HangLimit& operator=(const HangLimit&) = delete;
};

/// Sets or unsets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_.c_str(), old_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};
