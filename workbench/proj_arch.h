#pragma once
// The project record archive over bytes in memory: a project file's content
// or a clipboard payload. Writes exactly what the engine's file archive
// writes; reads never trust a length taken from the data. Qt-free.

#include <stdexcept>
#include <string>
#include <string_view>

#include "project/text_arch.h"

namespace workbench {

/// Raised by a read past the end of the data, a field that is no number, or
/// an operation against the archive's direction.
class ArchiveError : public std::runtime_error {
public:
    enum Cause { kEndOfFile, kBadFormat, kReadOnly, kWriteOnly };
    ArchiveError(Cause cause, const std::string& what) : std::runtime_error(what), cause_(cause) {}
    Cause cause() const { return cause_; }

private:
    Cause cause_;
};

class MfcTextArch : public TextArch {
public:
    /// A storing archive appending to `out`.
    MfcTextArch(std::string& out, const AString& fileName);
    /// A loading archive over `data`, which must outlive it.
    MfcTextArch(std::string_view data, const AString& fileName);

    void WriteInt(int value, const AString& key) override;
    void WriteString(const AString& value, const AString& key) override;
    int ReadInt(int& value) override;
    void ReadString(AString& value) override;
    AString FileName() override { return fileName_; }
    void SetFileName(const AString& path) override { fileName_ = path; }
    bool AtEnd() override { return pos_ >= data_.size() || TextArch::AtEnd(); }

    /// Integer fields keep at most this many characters.
    static constexpr size_t kMaxNumberChars = 63;

private:
    void SkipPastEquals();
    void SkipLine();
    [[noreturn]] void Fail(ArchiveError::Cause cause) const;

    std::string* out_ = nullptr;
    std::string_view data_;
    size_t pos_ = 0;
    AString fileName_;
};

}  // namespace workbench
