#pragma once

// Helpers for the project tree and archive tests.

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/messages.h"

namespace projtest {

/// A fresh directory under the system temporary directory, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }
    /// Writes the file (parents created) and returns its full path.
    std::string Write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path path_;
};

std::string ReadAll(const std::string& path);

/// Collects the messages while installed, each as "E: text" / "I: text" ...
class MessageCapture : public MsgHandler {
public:
    MessageCapture();
    ~MessageCapture() override;
    void Message(int level, const char* text) override;
    std::vector<std::string> lines;
};

/// Record text helpers to build project files by hand.
std::string IntRec(const std::string& key, long long value);
std::string StrRec(const std::string& key, const std::string& value);
/// The ten node records of a node with default flags.
std::string NodeRecs(const std::string& name, const std::string& outDir, int deferUpward,
                     int children);

}  // namespace projtest
