#include "model/formatter.h"

#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "model/dsm_scanner.h"
#include "model/model_state.h"

namespace {

// The result of the last Format and its indentation level, shared by every formatter.
AString& FormatterOutput() { return theModelState().formatterOutput; }

int& FormatterLevel() { return theModelState().formatterLevel; }

constexpr CharSet kTrailingBlanks(" \n\t\v\b\r\f");

class Layout {
public:
    Layout(const char* text, std::string& out)
        : scanner_(text, 0, 1, 1, 1), out_(out), level_(FormatterLevel()) {}

    void Run();

private:
    DsmToken Next() { return kind_ = scanner_.NextToken(); }
    bool AtEnd() const { return kind_ == DsmToken::Eof; }
    const char* Text() { return scanner_.TokenText(0, 0); }

    void NewLine() {
        out_.append("\r\n");
        if (level_ > 0) out_.append(static_cast<size_t>(level_) * 4, ' ');
    }
    void Trim() {
        size_t n = out_.size();
        while (n > 0 && kTrailingBlanks.Contains(out_[n - 1])) --n;
        out_.resize(n);
    }
    void Word() {
        out_.append(Text());
        out_.push_back(' ');
    }
    void Comment() {
        const char* c = Text();
        size_t n = std::strlen(c);
        while (n > 0 && kTrailingBlanks.Contains(c[n - 1])) --n;
        out_.append(c, n);
    }

    /// The object line from "object" or "class" up to its first member; false when the
    /// text ends first.
    bool ObjectHead();
    /// A "[ ... ]" after a parent name, when the current token opens one.
    void BracketList();
    /// One token outside (objectDepth 0) or inside an object.
    void Token();

    ScannerForDsmText scanner_;
    std::string& out_;
    int& level_;
    DsmToken kind_ = DsmToken::Unknown;
    int objectDepth_ = 0;  // objects whose "end" has not been seen yet
};

void Layout::Run() {
    Next();
    while (!AtEnd()) {
        if (kind_ == DsmToken::Object) {
            // An object's head leaves its first member as the current token.
            if (!ObjectHead()) break;
            ++objectDepth_;
            continue;
        }
        Token();
        Next();
    }
    // A "{{" that is never closed leaves the rest of the text inside the end token; it
    // is kept as written rather than dropped.
    if (scanner_.TokenLength() > 0) {
        const int start = scanner_.TokenStart();
        int n = scanner_.TokenLength();
        if (start + n > scanner_.TextLength()) n = scanner_.TextLength() - start;
        if (n > 0) out_.append(scanner_.Text() + start, static_cast<size_t>(n));
    }
}

bool Layout::ObjectHead() {
    NewLine();
    out_.append(Text());
    ++level_;
    out_.push_back(' ');
    if (Next() == DsmToken::Eof) return false;
    out_.append(Text());
    Next();
    if (kind_ == DsmToken::Parent) {
        out_.append(" parent");
        if (Next() == DsmToken::Eof) return false;
        out_.push_back(' ');
        out_.append(Text());
        Next();
        BracketList();
        while (kind_ == DsmToken::Comma) {
            out_.push_back(',');
            if (Next() == DsmToken::Eof) return false;
            out_.push_back(' ');
            out_.append(Text());
            Next();
            BracketList();
        }
        if (AtEnd()) return false;
        NewLine();
    } else if (kind_ != DsmToken::End) {
        NewLine();
    }
    return !AtEnd();
}

void Layout::BracketList() {
    if (kind_ != DsmToken::LeftBracket) return;
    out_.append(" [");
    while (Next() != DsmToken::RightBracket && !AtEnd()) {
        out_.push_back(' ');
        out_.append(Text());
    }
    if (AtEnd()) return;
    out_.append(" ]");
    Next();
}

void Layout::Token() {
    const bool inObject = objectDepth_ > 0;
    switch (kind_) {
    case DsmToken::State:
    case DsmToken::Process:
        if (inObject) {
            Trim();
            NewLine();
        }
        Word();
        ++level_;
        return;
    case DsmToken::Flow:
        Trim();
        NewLine();
        Word();
        return;
    case DsmToken::Foreign:
    case DsmToken::Action:
        // "action" starts a line inside an object, "foreign" outside.
        if (kind_ == DsmToken::Action ? inObject : !inObject) {
            Trim();
            NewLine();
        }
        Word();
        return;
    case DsmToken::Namespace:
        if (inObject) {
            Word();
            return;
        }
        Trim();
        NewLine();
        Word();
        ++level_;
        return;
    case DsmToken::End:
        // Also the end of a state or process inside an object, which then ends the object.
        --level_;
        Trim();
        NewLine();
        Word();
        if (inObject) --objectDepth_;
        return;
    case DsmToken::Semi:
        out_.push_back(';');
        NewLine();
        return;
    case DsmToken::Comma:
        Trim();
        out_.append(", ");
        return;
    case DsmToken::DoubleLBrace:
    case DsmToken::DoubleRBrace:
    case DsmToken::MultilineText: out_.append(Text()); return;
    case DsmToken::LineComment:
        Trim();
        NewLine();
        Comment();
        NewLine();
        return;
    case DsmToken::MarginComment:
        Trim();
        out_.append("    ");
        Comment();
        NewLine();
        return;
    default: Word(); return;
    }
}

}  // namespace

DsmFormatter::~DsmFormatter() = default;

const AString& DsmFormatter::Format(const char* text) {
    if (!text) text = "";
    std::string out;
    out.reserve(std::strlen(text) + 64);
    FormatterLevel() = 0;
    Layout(text, out).Run();
    AString& output = FormatterOutput();
    output.AssignText(out.c_str());
    return output;
}
