#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/astring.h"
#include "template/tem_keywords.h"

class TemBlockStmt;
class TemplateReach;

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

    /// A "$$" line whose word is no directive: a module call, or text when no
    /// module has that name (known only once every file is loaded); or a
    /// "$$EDITVAR" line whose edit is none of the edits (`edit` set).
    /// Also a text line with a reference never closed (`column` set): judged once every
    /// file is loaded, when the loops' names are known.
    struct CallLine {
        int32_t line;
        AString name;  // for an unclosed reference, its opening ("<attr.name")
        bool edit;
        int32_t column = 0;  // of the unclosed reference's bracket, from 1
        AString firstPart;   // of its name, before the first dot
        bool swallows = false;
    };
    const std::vector<CallLine>& CallLines() const { return callLines_; }
    /// Notes a reference never closed in `text`, the text of the current line (it points
    /// into LineText()).
    void CheckTextReferences(const char* text);
    /// How deeply the statements being read are nested.
    int parseNesting = 0;
    /// The statement that the last ".end" read closed: when the file ends with a statement
    /// open around it, that ".end" was likely meant for the open one.
    struct ClosedStatement {
        const char* name = nullptr;  // ".get_obj"; null before any ".end"
        int32_t startLine = 0;
        int32_t endLine = 0;
    };
    ClosedStatement lastClosed;

private:
    void ReportIfEmpty(TemKind first);
    void WarnIfMisread(TemKind kind);
    /// Notes or warns about a "$$" line that does not do what it looks like.
    void CheckDirectiveLine();
    void Warn(const AString& message);
    /// The next physical line without its line end into `line_`; false at the end.
    bool ReadPhysicalLine();

    os::FileSystem& fs_;
    std::string text_;       // the whole template, a CR before LF dropped
    size_t next_ = 0;        // where the next physical line starts
    bool fromText_ = false;  // given as text: Start only rewinds
    AString path_;
    AString line_;
    int32_t lineNumber_ = 0;
    int32_t indent_ = 0;  // white space the current line lost in front
    int32_t atEnd_ = 0;
    int32_t open_ = 1;
    std::vector<CallLine> callLines_;
};

/// The call lines of every file of one load. "$$" lines that name neither a
/// directive nor a module are written as text, and an unknown edit leaves its
/// variable as it is; which names are modules is known once every file is
/// loaded, so Report warns then.
class CallLineCheck {
public:
    void Collect(const ScannerForTemFile& scanner);
    /// `names`, when given, tells the loops' names of the loaded template.
    void Report(const TemBlockStmt& root, const TemplateReach* names = nullptr) const;

private:
    struct Line {
        AString path;
        ScannerForTemFile::CallLine call;
    };
    std::vector<Line> lines_;
};
