/*
 * Reads a template from a file or from text already in memory, and hands the parsers one
 * classified line at a time. Opening resets the scan and reads the first line, so the first kind
 * is known on construction. Each NextLine call then skips blank and '#' lines, strips leading
 * white space and classifies the line. Along the way it warns about keywords read from longer
 * words and records lines that only later checks can judge. Those records ($$ directives, EDITVAR
 * edits and unclosed references) stay in the scanner until CallLineCheck collects them; after the
 * load, it reports the ones the finished template's modules and loop names do not account for.
 */
#include "template/tem_scanner.h"

#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "foundation/charset.h"
#include "foundation/file.h"
#include "foundation/messages.h"
#include "platform/file_system.h"
#include "platform/os_file.h"
#include "platform/text_encoding.h"
#include "template/directives.h"
#include "template/generation_run.h"
#include "template/stmt_parsers.h"
#include "template/tem_statements.h"
#include "template/tem_strings.h"
#include "template/template_reach.h"

ScannerForTemFile::ScannerForTemFile(const char* path, os::FileSystem& fs) : fs_(fs) { Open(path); }

ScannerForTemFile::ScannerForTemFile(const TemText& source, os::FileSystem& fs) : fs_(fs) {
    Open(source);
}

ScannerForTemFile::~ScannerForTemFile() = default;

// fromText_ must be set before Start, which reads the file only when it is false.
void ScannerForTemFile::Open(const char* path) {
    fromText_ = false;
    path_.AssignText(path);
    ReportIfEmpty(Start());
}

// Line ends and the byte order mark are normalized once, before Start scans, so no line keeps a CR
// before its '\n'.
void ScannerForTemFile::Open(const TemText& source) {
    fromText_ = true;
    path_.AssignText(source.name);
    text_.assign(source.text);
    os::DropCrBeforeLf(text_);
    os::DropByteOrderMark(text_);
    ReportIfEmpty(Start());
}

// A file that failed to open has already reported why, so only an opened one that yields no line
// is called empty; a file holding only blank and '#' lines counts as empty too.
void ScannerForTemFile::ReportIfEmpty(TemKind first) {
    if (open_ && first == TemKind::EndOfFile)
        ReportError("The template file '%s' is empty.", path_);
}

// Resets every scan position, so reopening starts again from the first line.
TemKind ScannerForTemFile::Start() {
    lineNumber_ = 0;
    callLines_.clear();
    atEnd_ = 0;
    next_ = 0;
    line_.AssignText("");
    if (!fromText_) {
        // A directory opens for reading on Linux but holds no lines: not a template.
        const AString found = FindInputFile(path_.Text(), fs_);
        os::FileInfo info;
        os::FsResult read = fs_.Stat(found.View(), info);
        // The contents are read only for a regular file; open_ needs both calls to succeed.
        if (read && info.isRegular) read = fs_.ReadTextFile(found.View(), text_);
        open_ = read && info.isRegular ? 1 : 0;
        if (!open_) {
            text_.clear();
            // With atEnd_ set, NextLine gives EndOfFile without reading.
            atEnd_ = 1;
            if (read.NotFound())
                ReportError("Error opening file '%s'.  Check that the file exists.", path_);
            else if (read && info.isDir)
                ReportError("Error opening file '%s'.  It is a folder, not a file.", path_);
            else if (read && info.special != os::SpecialFile::kNone)
                ReportError("Error opening file '%s'.  It is %s, not a file.", path_,
                            AString(os::SpecialFileName(info.special)));
            else if (read)
                ReportError("Error opening file '%s'.  It is not a plain file.", path_);
            else
                // It exists: saying so would send the user looking for nothing.
                ReportError("Error opening file '%s'.  It cannot be read: %s.", path_,
                            AString(os::ErrorText(read.error())));
        }
    }
    // This runs for file and in-memory text alike; a detected wide encoding closes the scanner
    // after the error.
    if (const os::WideText wide = open_ ? os::WideEncoding(text_) : os::WideText()) {
        // NULs between the characters: no line of it would read as what was written.
        ReportError(kWideTextFileError, path_, AString(wide.name));
        text_.clear();
        open_ = 0;
        atEnd_ = 1;
    }
    // Returns the first line's kind, or EndOfFile when nothing opened.
    return NextLine();
}

// next_ is the offset of the next unread byte. length leaves out the '\n' but next_ steps past it,
// and a last line without one ends the text. Example: for '  .if x\n', indent_ is 2 and line_ is
// '.if x'. Trailing white space stays until classification trims dot lines.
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
    indent_ = static_cast<int32_t>(first);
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
        // Counted before the skip, so lineNumber_ is the physical line number, blank and comment
        // lines included.
        ++lineNumber_;
        if (line_.IsEmpty() || *line_.Text() == '#') continue;
        const TemKind kind = ClassifyTemKeyword();
        // Only dot lines can be keywords read from a longer word.
        if (*line_.Text() == '.') WarnIfMisread(kind);
        // An import line is classified as Import, not Text, so it is never checked as a directive.
        if (kind == TemKind::Text && line_.StartsWith("$$")) CheckDirectiveLine();
        return kind;
    }
}

// A keyword read by its prefix runs as that statement; a line that goes on
// past it is most likely a misspelling (".elseif", ".iff"), so it is named with
// what its statement makes of the rest.
void ScannerForTemFile::WarnIfMisread(TemKind kind) {
    const std::string_view keyword = MisreadKeyword(line_.Text());
    if (keyword.empty()) return;
    const AString number = AString::FromInt(lineNumber_);
    AString read(keyword.data());  // the keywords are whole string literals
    // Else and End take nothing after their keyword, so their warning says the rest is ignored.
    // For and ForEach get a message that the short form is refused; both return without the
    // generic warning.
    switch (kind) {
    case TemKind::Else:
    case TemKind::End:
        Warn(FormatMessage(
            "Template line %s.  '%s' is read as '%s'; the rest of the line is ignored.", number,
            line_, read));
        return;
    case TemKind::For:
    case TemKind::ForEach:
        Warn(FormatMessage(
            "Template line %s.  '%s' is read as '%s', which refuses it: the keyword must be "
            "written in full.",
            number, line_, read));
        return;
    case TemKind::File: {
        // The name begins one character after the keyword's own letters.
        const int nameStart = static_cast<int>(keyword.size()) + 1;
        if (line_.Length() > nameStart) {
            read.AppendChar(' ');
            read.AppendText(line_.PtrAt(nameStart));
        }
        break;
    }
    default: {
        // The statement reads its header after the first word, whatever its letters.
        const char* header = TextAfterFirstWord(line_.Text());
        if (*header != '\0') {
            read.AppendChar(' ');
            read.AppendText(header);
        }
        break;
    }
    }
    // Only File and the default case reach this line, with `read` extended by what the statement
    // takes as its header.
    Warn(FormatMessage("Template line %s.  '%s' is read as '%s'.", number, line_, read));
}

// Every scanner warning ends by naming the template path.
void ScannerForTemFile::Warn(const AString& message) {
    AString text(message);
    text += FormatMessage("\n   in template file '%s'", path_);
    ReportWarning(text);
}

// A misspelt directive is written to the output as text, and an unknown edit
// leaves the variable as it is; both pass unseen unless the loader names them.
// A name that holds a reference is made at run time and is not judged.
void ScannerForTemFile::CheckDirectiveLine() {
    const char* text = line_.Text();
    const char* wordEnd = WhiteSpaceSet().Find(text);
    const std::string_view word(text, static_cast<size_t>(wordEnd - text));
    if (word.find('<') != std::string_view::npos) return;
    // Of the directives, only EDITVAR gets a further check: the word after its variable name must
    // hold '<' or be a known edit.
    if (IsDirectiveWord(word)) {
        if (!IsEditVarWord(word)) return;
        const char* rest = nullptr;
        // Skips the variable name; the edit is the word after it.
        NextWord(wordEnd, &rest);
        const AString edit = NextWord(rest, &rest);
        if (edit.IsEmpty() || edit.FindChar('<').len || IsEditName(edit.View())) return;
        // Recorded with edit set and no column; Report always warns for such an entry.
        callLines_.push_back(CallLine{lineNumber_, edit, true, 0, AString(), false});
        return;
    }
    // Any other '$$' word is taken as a module call: the name runs from after '$$' to the first
    // argument separator. Report warns only if no top-level module has that name.
    const char* nameEnd = ArgSeparatorSet().Find(text + 2);
    // An empty name, where '$$' is followed at once by a separator, is not recorded.
    if (nameEnd == text + 2) return;
    callLines_.push_back(
        CallLine{lineNumber_, AString(text + 2, nameEnd - 1), false, 0, AString(), false});
}

void ScannerForTemFile::CheckTextReferences(const char* text) {
    const UnclosedReference open = FindUnclosedReference(text);
    if (open.at < 0) return;
    // Gives a 1-based column in the physical line, since indent_ counts the white space removed on
    // reading. Example: indent_ 4, text at line_'s start and open.at 3 give column 8.
    const auto column = static_cast<int32_t>(indent_ + (text - line_.Text()) + open.at + 1);
    callLines_.push_back(CallLine{lineNumber_, AString(std::string(open.opening).c_str()), false,
                                  column, AString(std::string(open.firstPart).c_str()),
                                  open.swallows});
}

TemKind ScannerForTemFile::ClassifyTemKeyword() {
    if (!open_ || atEnd_) return TemKind::EndOfFile;
    line_.TrimLeft(WhiteSpaceSet());
    const char* text = line_.Text();
    if (text[0] == '.') {
        // Only dot lines lose trailing white space here; MisreadKeyword's check on text after
        // '.else' depends on that.
        line_.TrimRight(WhiteSpaceSet());
        return ClassifyDotLine(line_.Text());
    }
    if (text[0] == '$') {
        // A case-insensitive test of the first 8 bytes, so '$$IMPORT a' is Import. Any other '$'
        // line is Text even without a ':', so every '$$' directive reaches CheckDirectiveLine.
        for (size_t i = 0; i < kImportKeyword.size(); ++i)
            if (ToLowerMap().Map(text[i]) != kImportKeyword[i]) return TemKind::Text;
        return TemKind::Import;
    }
    // Any other line is text only when it holds a ':'.
    return line_.FindChar(':').len != 0 ? TemKind::Text : TemKind::Unknown;
}

// Each record is paired with the scanner's path, so Report can name the file a line came from.
void CallLineCheck::Collect(const ScannerForTemFile& scanner) {
    for (const ScannerForTemFile::CallLine& call : scanner.CallLines())
        lines_.push_back({scanner.Path(), call});
}

// Module names come only from the top-level statements of root.
void CallLineCheck::Report(const TemBlockStmt& root, const TemplateReach* names) const {
    if (lines_.empty()) return;
    // Without a reach, loop names are looked up in an empty TemplateReach.
    const TemplateReach noNames;
    const TemplateReach& loops = names != nullptr ? *names : noNames;
    std::unordered_set<std::string_view> modules;
    TIterator<TemStmt> it(root.body);
    for (TemStmt* stmt = it.First(); stmt; stmt = it.Next())
        if (stmt->Kind() == TemKind::Module)
            modules.insert(static_cast<TemModuleStmt*>(stmt)->moduleName.View());
    // There are three kinds of entry. An entry with a column is an unclosed reference: it is
    // reported if it swallows the line, has no first part, or starts with an element-loop name. An
    // edit entry is always reported. A directive entry is reported only when no module has its
    // name.
    for (const Line& l : lines_) {
        AString text;
        if (l.call.column != 0) {
            // Only a name a loop binds makes a dotted opening a reference meant.
            if (l.call.swallows)
                text = FormatMessage(
                    "Template line %s, column %s.  A reference opens here that is never closed "
                    "on its line; the rest of the line is left out.",
                    AString::FromInt(l.call.line), AString::FromInt(l.call.column));
            else if (l.call.firstPart.IsEmpty() || loops.IsElementLoopName(l.call.firstPart.View()))
                text = FormatMessage(
                    "Template line %s, column %s.  '%s' opens a reference that is never closed "
                    "on its line; it is written as text.",
                    AString::FromInt(l.call.line), AString::FromInt(l.call.column), l.call.name);
            else
                continue;
        } else if (l.call.edit)
            text = FormatMessage(
                "Template line %s.  '%s' is no edit of $$EDITVAR; the variable is left as it is.",
                AString::FromInt(l.call.line), l.call.name);
        else if (!modules.count(l.call.name.View()))
            text = FormatMessage(
                "Template line %s.  '$$%s' is no directive or module; the line is written as "
                "text.",
                AString::FromInt(l.call.line), l.call.name);
        else
            continue;
        // The path comes from the entry, so each warning names the file its line came from.
        text += FormatMessage("\n   in template file '%s'", l.path);
        ReportWarning(text);
    }
}
