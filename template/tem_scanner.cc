#include "template/tem_scanner.h"

#include "foundation/charset.h"
#include "foundation/messages.h"
#include "template/tem_keywords.h"

ScannerForTemFile::ScannerForTemFile(const char* path) { Open(path); }

ScannerForTemFile::~ScannerForTemFile() = default;

void ScannerForTemFile::Open(const char* path) {
    file_.SetPath(AString(path));
    path_.AssignText(path);
    const int32_t kind = Start();
    if (open_ && kind == TemKind::EndOfFile)
        ReportError("The template file '%s' is empty.", path_);
}

int32_t ScannerForTemFile::Start() {
    lineNumber_ = 0;
    atEnd_ = 0;
    line_.AssignText("");
    file_.Close();
    // A directory opens for reading on Linux but holds no lines: not a template.
    open_ = FileExists(FindInputFile(path_.Text()).Text()) && file_.Open(0) ? 1 : 0;
    if (!open_) {
        atEnd_ = 1;
        ReportError("Error opening file '%s'.  Check that the file exists.", path_);
    }
    return NextLine();
}

int32_t ScannerForTemFile::NextLine() {
    if (!open_ || atEnd_) return TemKind::EndOfFile;
    for (;;) {
        const char* text = file_.ReadLine();
        if (text == nullptr) {
            atEnd_ = 1;
            line_.AssignText("");
            return TemKind::EndOfFile;
        }
        ++lineNumber_;
        line_.AssignText(WhiteSpaceSet().Skip(text));
        if (!line_.IsEmpty() && *line_.Text() != '#') return ClassifyTemKeyword();
    }
}

int32_t ScannerForTemFile::ClassifyTemKeyword() {
    if (!open_ || atEnd_) return TemKind::EndOfFile;
    line_.TrimLeft(WhiteSpaceSet());
    const char* text = line_.Text();
    if (text[0] == '.') {
        line_.TrimRight(WhiteSpaceSet());
        return ClassifyDotLine(line_.Text());
    }
    if (text[0] == '$') {
        static const char kImport[] = "$$import";
        for (int i = 0; i < 8; ++i)
            if (ToLowerMap().Map(text[i]) != kImport[i]) return TemKind::Text;
        return TemKind::Import;
    }
    return line_.FindChar(':').len != 0 ? TemKind::Text : TemKind::Unknown;
}
