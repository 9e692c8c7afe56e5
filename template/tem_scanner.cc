#include "template/tem_scanner.h"

#include <cstring>

#include "foundation/charset.h"
#include "foundation/file.h"
#include "foundation/messages.h"
#include "platform/file_system.h"
#include "platform/os_file.h"
#include "template/directives.h"

ScannerForTemFile::ScannerForTemFile(const char* path, os::FileSystem& fs) : fs_(fs) { Open(path); }

ScannerForTemFile::ScannerForTemFile(const TemText& source, os::FileSystem& fs) : fs_(fs) {
    Open(source);
}

ScannerForTemFile::~ScannerForTemFile() = default;

void ScannerForTemFile::Open(const char* path) {
    fromText_ = false;
    path_.AssignText(path);
    ReportIfEmpty(Start());
}

void ScannerForTemFile::Open(const TemText& source) {
    fromText_ = true;
    path_.AssignText(source.name);
    text_.assign(source.text);
    os::DropCrBeforeLf(text_);
    ReportIfEmpty(Start());
}

void ScannerForTemFile::ReportIfEmpty(TemKind first) {
    if (open_ && first == TemKind::EndOfFile)
        ReportError("The template file '%s' is empty.", path_);
}

TemKind ScannerForTemFile::Start() {
    lineNumber_ = 0;
    atEnd_ = 0;
    next_ = 0;
    line_.AssignText("");
    if (!fromText_) {
        // A directory opens for reading on Linux but holds no lines: not a template.
        const AString found = FindInputFile(path_.Text(), fs_);
        open_ = FileExists(found.Text(), fs_) && fs_.ReadTextFile(found.View(), text_) ? 1 : 0;
        if (!open_) {
            text_.clear();
            atEnd_ = 1;
            ReportError("Error opening file '%s'.  Check that the file exists.", path_);
        }
    }
    return NextLine();
}

bool ScannerForTemFile::ReadPhysicalLine() {
    if (next_ >= text_.size()) return false;
    const char* start = text_.data() + next_;
    const size_t rest = text_.size() - next_;
    const void* lf = std::memchr(start, '\n', rest);
    const size_t length = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) : rest;
    next_ += lf ? length + 1 : length;
    // Lines are C strings to the parsers: a NUL byte ends the line.
    const size_t end = strnlen(start, length);
    size_t first = 0;
    while (first < end && WhiteSpaceSet().Contains(start[first])) ++first;
    if (first < end)
        line_.AssignRange(start + first, start + end - 1);
    else
        line_.AssignText("");
    return true;
}

TemKind ScannerForTemFile::NextLine() {
    if (!open_ || atEnd_) return TemKind::EndOfFile;
    for (;;) {
        if (!ReadPhysicalLine()) {
            atEnd_ = 1;
            line_.AssignText("");
            return TemKind::EndOfFile;
        }
        ++lineNumber_;
        if (line_.IsEmpty() || *line_.Text() == '#') continue;
        const TemKind kind = ClassifyTemKeyword();
        if (*line_.Text() == '.') WarnIfMisread();
        return kind;
    }
}

// A keyword read by its prefix runs as that statement; a line that goes on
// past it is most likely a misspelling (".elseif", ".iff"), so it is named.
void ScannerForTemFile::WarnIfMisread() {
    const std::string_view keyword = MisreadKeyword(line_.Text());
    if (keyword.empty()) return;
    // The keywords are whole string literals.
    AString text =
        FormatMessage("Template line %s.  '%s' is read as '%s'; the rest of the line is ignored.",
                      AString::FromInt(lineNumber_), line_, AString(keyword.data()));
    text += FormatMessage("\n   in template file '%s'", path_);
    ReportWarning(text);
}

TemKind ScannerForTemFile::ClassifyTemKeyword() {
    if (!open_ || atEnd_) return TemKind::EndOfFile;
    line_.TrimLeft(WhiteSpaceSet());
    const char* text = line_.Text();
    if (text[0] == '.') {
        line_.TrimRight(WhiteSpaceSet());
        return ClassifyDotLine(line_.Text());
    }
    if (text[0] == '$') {
        for (size_t i = 0; i < kImportKeyword.size(); ++i)
            if (ToLowerMap().Map(text[i]) != kImportKeyword[i]) return TemKind::Text;
        return TemKind::Import;
    }
    return line_.FindChar(':').len != 0 ? TemKind::Text : TemKind::Unknown;
}
