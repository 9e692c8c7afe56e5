#pragma once
// The project record archive over bytes in memory: a project file's content
// or a clipboard payload. Writes exactly what the engine's file archive
// writes; reads never trust a length taken from the data. Both hosts read
// project files through it, so a damaged file is refused alike.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "project/text_arch.h"

class ProjObj;
class ProjObjProject;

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

class BytesTextArch : public TextArch {
public:
    /// A storing archive appending to `out`.
    BytesTextArch(std::string& out, const AString& fileName);
    /// A loading archive over `data`, which must outlive it.
    BytesTextArch(std::string_view data, const AString& fileName);

    void WriteInt(int value, const AString& key) override;
    void WriteString(const AString& value, const AString& key) override;
    int ReadInt(int& value) override;
    void ReadString(AString& value) override;
    void WriteRecords(std::string_view records) override;
    size_t ReadOffset() override { return pos_; }
    void SkipToRecord(std::string_view key) override;
    std::string RecordsSince(size_t from) override;
    AString FileName() override { return fileName_; }
    void SetFileName(const AString& path) override { fileName_ = path; }
    bool AtEnd() override { return pos_ >= data_.size() || TextArch::AtEnd(); }

    /// Integer fields keep at most this many characters.
    static constexpr size_t kMaxNumberChars = 63;

    /// One text per string record whose length record does not match its
    /// text, naming the file and the line; the value read is not changed.
    const std::vector<std::string>& LengthWarnings() const { return lengthWarnings_; }

private:
    void SkipPastEquals();
    int LineAt(size_t pos);
    void CheckLength(std::string_view lengthKey, int length, size_t textStart, size_t textEnd);
    void SkipLine();
    [[noreturn]] void Fail(ArchiveError::Cause cause) const;

    std::string* out_ = nullptr;
    std::string_view data_;
    size_t pos_ = 0;
    AString fileName_;
    size_t linesCountedTo_ = 0;  // LineAt counts on from here, so a whole read stays linear
    int linesBefore_ = 0;
    std::vector<std::string> lengthWarnings_;
};

/// Reads a whole project file, given as its bytes, in two steps: the version
/// record, then the tree. A step that fails leaves the message that names the
/// file in Message(), or no message where the tree has reported why itself.
class ProjectRecordReader {
public:
    /// `bytes` must outlive the reader; `path` names the file in messages.
    ProjectRecordReader(std::string_view bytes, const AString& path);

    /// False when the data holds no version record; `version` is then 0.
    bool ReadVersion(int& version);
    /// True when the data holds nothing but a byte-order mark.
    bool IsEmpty() const { return data_.empty(); }
    /// False when the records end early, hold no number where one belongs or
    /// nest too deeply; the tree then holds what was read.
    bool ReadTree(ProjObjProject& project, int version);
    const std::string& Message() const { return message_; }
    /// The warnings about length records that do not match their text.
    const std::vector<std::string>& Warnings() const { return arch_.LengthWarnings(); }

    /// A node of a kind this program does not know, kept but not used.
    struct UnknownNode {
        std::string name;
        int typeId = 0;
        int line = 0;  // of its "typeID" record, from 1
    };
    /// The unknown nodes of the tree read, in the order of the file.
    std::vector<UnknownNode> UnknownNodes(ProjObj& root) const;
    /// "The project file F, line N: the rule 'R' has the unknown typeID T;"
    /// as both hosts begin their word about one.
    std::string UnknownNodeText(const UnknownNode& node) const;

private:
    template <class Read>
    bool Guarded(Read read);

    BytesTextArch arch_;
    std::string_view data_;
    std::string path_;
    std::string message_;
};
