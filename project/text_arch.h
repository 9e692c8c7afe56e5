#pragma once

// The record archive of project files: one "key=value" record per line,
// taken strictly in order (keys are written, never checked on reading).

#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/astring.h"

class TextFile;
namespace os {
class FileSystem;
}

/// Abstract archive through which project nodes read and write themselves.
class TextArch {
public:
    explicit TextArch(int storing) : storing_(storing) {}
    TextArch(const TextArch&) = delete;
    TextArch& operator=(const TextArch&) = delete;
    virtual ~TextArch();

    virtual void WriteInt(int value, const AString& key) = 0;
    virtual void WriteString(const AString& value, const AString& key) = 0;
    /// Reads one integer record, stores it in `value` and returns it (0 at the end).
    virtual int ReadInt(int& value) = 0;
    /// Reads one string record: its length record, then the rest of the value line.
    virtual void ReadString(AString& value) = 0;
    virtual AString FileName() = 0;
    virtual void SetFileName(const AString& path) = 0;
    virtual int IsStoring() { return storing_; }

    /// Records kept as they were read, written back byte for byte.
    virtual void WriteRecords(std::string_view records) = 0;
    /// Where the next read starts, as an offset a reader can keep records from.
    virtual size_t ReadOffset() { return 0; }
    /// Moves the read position to the start of the next record whose key is
    /// `key`, or to the end.
    virtual void SkipToRecord(std::string_view /*key*/) {}
    /// The bytes read from `from` up to the read position; "" where the
    /// archive keeps no bytes.
    virtual std::string RecordsSince(size_t /*from*/) { return {}; }
    /// True once a reader has met the end of its input (or could not open it),
    /// or the archive was marked broken; reads then give 0 and "".
    virtual bool AtEnd() { return broken_ != 0; }

    /// A reader that found the input unusable stops here: later reads give
    /// nothing and the caller can tell the tree is incomplete.
    void MarkBroken() { broken_ = 1; }
    bool IsBroken() const { return broken_ != 0; }

protected:
    int storing_;
    int broken_ = 0;
};

/// The record text of an integer: key, "=", decimal value, a blank, CR LF.
std::string IntRecordText(int value, const AString& key);
/// The record text of a string: its length record and, when not empty, the
/// value line with LF written as backslash-n and CR left out.
std::string StringRecordText(const AString& value, const AString& key);

/// TextArch over a text file that it opens itself ("wb" storing, "r" reading).
class TextFileArch : public TextArch {
public:
    /// Reads or writes the file at `path` on `fs`.
    TextFileArch(const AString& path, int storing, os::FileSystem& fs);
    ~TextFileArch() override;

    void WriteInt(int value, const AString& key) override;
    void WriteString(const AString& value, const AString& key) override;
    int ReadInt(int& value) override;
    void ReadString(AString& value) override;
    void WriteRecords(std::string_view records) override { WriteText(std::string(records)); }
    AString FileName() override { return path_; }
    void SetFileName(const AString& path) override { path_ = path; }
    bool AtEnd() override;

private:
    void WriteText(const std::string& text);
    /// Moves past the first '=' from the read position on, across lines; false at the end.
    bool SkipPastEquals();
    bool LoadLine();

    AString path_;
    TextFile* file_;
    std::string line_;
    size_t pos_ = 0;
    bool haveLine_ = false;  // line_ holds an unfinished line
    bool atEnd_ = false;
};
