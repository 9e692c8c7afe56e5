#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/astring.h"
#include "template/tem_keywords.h"

namespace os {
class FileSystem;
}

/// A template held in memory and the name it goes by: messages name it, and
/// its imports are looked for beside it.
struct TemText {
    const char* name;
    std::string_view text;
};

/// Hands out the lines of one template, skipping blank and comment lines, and
/// classifies each by the keyword it begins with (kinds of tem_keywords.h).
/// The constructor already reads up to the first statement line.
class ScannerForTemFile {
public:
    /// Reads the file from `fs`, which also holds the files the template imports.
    ScannerForTemFile(const char* path, os::FileSystem& fs);
    /// Scans the text as if it were the content of a file of that name on `fs`.
    ScannerForTemFile(const TemText& source, os::FileSystem& fs);
    ScannerForTemFile(const ScannerForTemFile&) = delete;
    ScannerForTemFile& operator=(const ScannerForTemFile&) = delete;
    virtual ~ScannerForTemFile();

    /// Takes a new file and reads up to its first statement line; reports an
    /// empty file.
    void Open(const char* path);
    void Open(const TemText& source);
    /// Reopens the file from its start; reports a file that cannot be opened.
    /// Returns the kind of the first statement line.
    TemKind Start();
    /// Reads up to the next line that is neither blank nor a comment and returns
    /// its kind; EndOfFile at the end of the file.
    TemKind NextLine();
    /// The kind of the current line, without reading.
    TemKind ClassifyTemKeyword();

    /// The current line, leading white space removed (dot lines also lose their
    /// trailing white space); "" when there is none. Parsers may edit it; the
    /// next NextLine replaces it.
    AString& LineText() { return line_; }
    /// Physical lines read so far, blank and comment lines included.
    int32_t LineNumber() const { return lineNumber_; }
    const AString& Path() const { return path_; }
    os::FileSystem& FileSystem() const { return fs_; }
    bool IsOpen() const { return open_ != 0; }
    bool AtEnd() const { return atEnd_ != 0; }
    /// The whole text read, as the lines are taken from it.
    std::string_view Text() const { return text_; }

    /// How deeply the statements being read are nested.
    int parseNesting = 0;

private:
    void ReportIfEmpty(TemKind first);
    void WarnIfMisread();
    /// The next physical line without its line end into `line_`; false at the end.
    bool ReadPhysicalLine();

    os::FileSystem& fs_;
    std::string text_;       // the whole template, a CR before LF dropped
    size_t next_ = 0;        // where the next physical line starts
    bool fromText_ = false;  // given as text: Start only rewinds
    AString path_;
    AString line_;
    int32_t lineNumber_ = 0;
    int32_t atEnd_ = 0;
    int32_t open_ = 1;
};
