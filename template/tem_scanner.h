#ifndef VEXO_TEMPLATE_TEM_SCANNER_H
#define VEXO_TEMPLATE_TEM_SCANNER_H

#include <cstdint>

#include "foundation/astring.h"
#include "foundation/file.h"

/// Hands out the lines of one template file, skipping blank and comment lines,
/// and classifies each by the keyword it begins with (kinds of tem_keywords.h).
/// The constructor already reads up to the first statement line.
class ScannerForTemFile {
public:
    explicit ScannerForTemFile(const char* path);
    ScannerForTemFile(const ScannerForTemFile&) = delete;
    ScannerForTemFile& operator=(const ScannerForTemFile&) = delete;
    virtual ~ScannerForTemFile();

    /// Takes a new file and reads up to its first statement line; reports an
    /// empty file.
    void Open(const char* path);
    /// Reopens the file from its start; reports a file that cannot be opened.
    /// Returns the kind of the first statement line.
    int32_t Start();
    /// Reads up to the next line that is neither blank nor a comment and returns
    /// its kind; 52 at the end of the file.
    int32_t NextLine();
    /// The kind of the current line, without reading.
    int32_t ClassifyTemKeyword();

    /// The current line, leading white space removed (dot lines also lose their
    /// trailing white space); "" when there is none. Parsers may edit it; the
    /// next NextLine replaces it.
    AString& LineText() { return line_; }
    /// Physical lines read so far, blank and comment lines included.
    int32_t LineNumber() const { return lineNumber_; }
    const AString& Path() const { return path_; }
    bool IsOpen() const { return open_ != 0; }
    bool AtEnd() const { return atEnd_ != 0; }

private:
    TextFile file_;
    AString path_;
    AString line_;
    int32_t lineNumber_ = 0;
    int32_t atEnd_ = 0;
    int32_t open_ = 1;
};

#endif
