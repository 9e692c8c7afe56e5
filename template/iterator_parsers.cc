// The iterator family: the keyword table's iterator rows drive one parser.

#include "foundation/charset.h"
#include "foundation/messages.h"
#include "template/stmt_parsers.h"

namespace {

void ReportUnexpectedParameters(ScannerForTemFile& scanner) {
    ReportError("Unexpected iterator parameters in template %s on line %s", scanner.Path(),
                LineNumberText(scanner.LineNumber()));
}

// Returns the end of the word that starts at p.
const char* WordEnd(const char* p) { return WhiteSpaceSet().Find(p); }

const char* SkipBlanks(const char* p) { return WhiteSpaceSet().Skip(p); }

// Header of a named lookup: the prefix is required, the name may be empty.
bool ParseNamedLookupHeader(ScannerForTemFile& scanner, int32_t& ok, TemIterStmt& stmt,
                            const TemIteratorForm& form) {
    // A named lookup needs its loop variable first. A header not starting with a letter clears ok
    // and returns false, and the caller then deletes the statement.
    const char* header = TextAfterFirstWord(scanner.LineText().Text());
    if (!LetterSet().Contains(*header)) {
        ReportError(form.requiresMessage, LineNumberText(scanner.LineNumber()), scanner.LineText());
        ok = 0;
        return false;
    }
    // The first word is the variable and the rest is the name, trimmed on both sides: for "x  Foo
    // Bar " the variable is "x" and the name is "Foo Bar"; "x" alone gives an empty name.
    const char* end = WordEnd(header);
    stmt.SetIterVarName(AString(header, end - 1));
    AString name(SkipBlanks(end));
    name.TrimRight(WhiteSpaceSet());
    form.setName(stmt, name.Text());
    return true;
}

void ParseRefClosureHeader(ScannerForTemFile& scanner, TemRefClosureIteratorStmt& stmt) {
    const char* p = TextAfterFirstWord(scanner.LineText().Text());
    if (LetterSet().Contains(*p)) {
        const char* end = WordEnd(p);
        stmt.SetIterVarName(AString(p, end - 1));
        p = SkipBlanks(end);
    }
    // Each part is optional and taken in order, and no combination is reported: "a b c d" gives
    // variable "a", name "b" and reference name "c d", while "<T> r" gives name "<T>" and
    // reference name "r".
    if (LetterSet().Contains(*p) || *p == '<') {
        const char* end = WordEnd(p);
        stmt.SetName(AString(p, end - 1).Text());
        p = SkipBlanks(end);
    }
    if (*p) stmt.SetRefName(p);
}

void ParsePragmaHeader(ScannerForTemFile& scanner, TemPragmaIteratorStmt& stmt) {
    const char* header = TextAfterFirstWord(scanner.LineText().Text());
    stmt.pragmaName.AssignText(header);
    // An empty name is reported, but the statement is kept and its body still parsed.
    if (*header == '\0') {
        const AString line = LineNumberText(scanner.LineNumber());
        ReportError("Template line %s.  Pragma iterator lacks a pragma name (line %s).", line,
                    line);
    }
}

void ParseArrayNameHeader(ScannerForTemFile& scanner, TemStrVarIteratorStmt& stmt) {
    const char* header = TextAfterFirstWord(scanner.LineText().Text());
    stmt.arrayName.Build(header);
    if (*header == '\0')
        ReportError("Template line %s.  Var item iterator lacks a string array name.",
                    LineNumberText(scanner.LineNumber()));
}

int32_t TokenMode(ScannerForTemFile& scanner, TemKind kind) {
    if (kind == TemKind::EachToken || kind == TemKind::EachTokenSplit)
        return kind == TemKind::EachTokenSplit;
    // For the other token-header kinds, "_recursive" anywhere in the line text, not only in the
    // keyword, sets mode 1.
    return scanner.LineText().Find("_recursive").len != 0 ? 1 : 0;
}

template <class T>
void SetModeOf(TemIterStmt& stmt, int32_t mode) {
    // The cast assumes the statement the form made for this kind is of type T.
    static_cast<T&>(stmt).SetMode(mode);
}

void SetTokenMode(TemIterStmt& stmt, TemKind kind, int32_t mode) {
    switch (kind) {
    case TemKind::EachFile: SetModeOf<TemFileIteratorStmt>(stmt, mode); break;
    case TemKind::EachDir: SetModeOf<TemDirIteratorStmt>(stmt, mode); break;
    default: SetModeOf<TemTokenIteratorStmt>(stmt, mode); break;
    }
}

}  // namespace

void ParseIteratorHeader(ScannerForTemFile& scanner, TemIterStmt& stmt) {
    const char* p = TextAfterFirstWord(scanner.LineText().Text());
    if (LetterSet().Contains(*p)) {
        const char* end = WordEnd(p);
        stmt.SetIterVarName(AString(p, end - 1));
        p = SkipBlanks(end);
    }
    // Arguments must open with '<', '(' or '!'; any other text is reported, yet the statement is
    // kept with no arguments.
    if (*p == '<' || *p == '(' || *p == '!') {
        stmt.SetIterArgs(p);
    } else if (*p != '\0') {
        ReportUnexpectedParameters(scanner);
    }
}

void ParseTokenIteratorHeader(ScannerForTemFile& scanner, TemIterStmt& stmt) {
    const char* header = TextAfterFirstWord(scanner.LineText().Text());
    // Both a variable and arguments are required: for "t a,b" the variable is "t" and the
    // arguments "a,b". When either is missing, the error is reported and the body is still parsed.
    if (*header == '\0') {
        ReportUnexpectedParameters(scanner);
        return;
    }
    const char* end = WordEnd(header);
    stmt.SetIterVarName(AString(header, end - 1));
    const char* args = SkipBlanks(end);
    if (*args == '\0') {
        ReportUnexpectedParameters(scanner);
        return;
    }
    stmt.SetIterArgs(args);
}

TemStmt* ParseIteratorStmt(TemKind kind, ScannerForTemFile& scanner, int32_t& ok) {
    const TemKeyword* row = IteratorKeyword(kind);
    // A kind without an iterator row returns null and leaves ok as it was.
    if (row == nullptr) return nullptr;
    const TemIteratorForm& form = row->iterator;
    // The statement is owned here until it is returned, so each failure path below deletes it.
    TemIterStmt* stmt = form.make();
    stmt->SetLine(scanner.LineNumber());

    switch (form.header) {
    case TemHeader::Iterator: ParseIteratorHeader(scanner, *stmt); break;
    case TemHeader::NamedLookup:
        if (!ParseNamedLookupHeader(scanner, ok, *stmt, form)) {
            delete stmt;
            return nullptr;
        }
        break;
    case TemHeader::Token:
        ParseTokenIteratorHeader(scanner, *stmt);
        SetTokenMode(*stmt, kind, TokenMode(scanner, kind));
        break;
    case TemHeader::RefClosure:
        ParseRefClosureHeader(scanner, static_cast<TemRefClosureIteratorStmt&>(*stmt));
        break;
    case TemHeader::PragmaName:
        ParsePragmaHeader(scanner, static_cast<TemPragmaIteratorStmt&>(*stmt));
        break;
    case TemHeader::ArrayName:
        ParseArrayNameHeader(scanner, static_cast<TemStrVarIteratorStmt&>(*stmt));
        break;
    }

    const TemBodyRules rules{
        form.shortLead ? "Template line %s.  Statement cannot appear inside a " : kCannotAppearLead,
        form.messageName, kColonTail, form.missingEndName};
    // Only forms that take a separator pass the statement, so that the body parser can attach one
    // to it.
    if (!ParseStmtBody(scanner, ok, rules, stmt->body, form.takesSeparator ? stmt : nullptr)) {
        delete stmt;
        return nullptr;
    }
    return stmt;
}
