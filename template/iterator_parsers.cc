// The iterator family: one table row per statement drives one parser.

#include <array>

#include "foundation/charset.h"
#include "foundation/messages.h"
#include "template/stmt_parsers.h"

namespace {

enum class HeaderForm {
    Iterator,      // [name] [arguments beginning '<', '(' or '!']
    NamedLookup,   // prefix, then the name text
    Token,         // name and arguments, blanks kept
    RefClosure,    // [name] [reference name] [bound object]
    PragmaName,    // the whole header
    ArrayName,     // the whole header
};

struct IteratorRow {
    int32_t kind;
    TemIterStmt* (*make)();
    HeaderForm form;
    bool takesSeparator;
    bool shortLead;                // "Statement cannot appear inside a ..."
    const char* cannotAppearName;
    const char* missingEndName;
    const char* requiresMessage;   // named lookups only
    void (*setName)(TemIterStmt&, const char*);
};

template <class T>
TemIterStmt* Make() {
    return new T;
}

template <class T>
void SetNameOf(TemIterStmt& stmt, const char* text) {
    static_cast<T&>(stmt).SetName(text);
}

constexpr bool kSep = true;
constexpr bool kNoSep = false;
constexpr bool kShort = true;
constexpr bool kLong = false;

#define ROW(kind, Class, form, sep, lead, name) \
    IteratorRow{TemKind::kind, &Make<Class>, HeaderForm::form, sep, lead, name, name, nullptr, nullptr}
#define LOOKUP(kind, Class, name, requires)                                                           \
    IteratorRow{TemKind::kind, &Make<Class>, HeaderForm::NamedLookup, kNoSep, kLong, name, name, requires, \
                &SetNameOf<Class>}

const IteratorRow kIteratorRows[] = {
    ROW(EachNamespace, TemNamespaceIteratorStmt, Iterator, kSep, kLong, ".each_namespace"),
    ROW(EachModelObject, TemModelObjIteratorStmt, Iterator, kSep, kLong, ".each_model_object"),
    ROW(EachObject, TemObjIteratorStmt, Iterator, kSep, kLong, ".each_object"),
    ROW(EachParent, TemParentIteratorStmt, Iterator, kSep, kLong, ".each_parent"),
    ROW(EachAncestor, TemAncestorIteratorStmt, Iterator, kSep, kLong, ".each_ancestor"),
    ROW(EachChild, TemChildIteratorStmt, Iterator, kSep, kLong, ".each_child"),
    ROW(EachDescendent, TemDescendentIteratorStmt, Iterator, kSep, kLong, ".each_descendent"),
    IteratorRow{TemKind::EachInRefClosure, &Make<TemRefClosureIteratorStmt>, HeaderForm::RefClosure, kSep,
                kLong, ".each_in_ref_closure", ".each_in_ref_closure", nullptr, nullptr},
    ROW(EachUsedObject, TemUsedObjIteratorStmt, Iterator, kSep, kLong, ".each_used_obj"),
    IteratorRow{TemKind::EachAttribute, &Make<TemAttrIteratorStmt>, HeaderForm::Iterator, kSep, kLong,
                ".each_attr", ".each_attribute", nullptr, nullptr},
    ROW(EachUsingAttr, TemUsingAttrIteratorStmt, Iterator, kSep, kLong, ".each_using_attr"),
    ROW(EachFunction, TemFtnIteratorStmt, Iterator, kSep, kLong, ".each_function"),
    IteratorRow{TemKind::EachParameter, &Make<TemParamIteratorStmt>, HeaderForm::Iterator, kSep, kLong,
                ".each_param", ".each_parameter", nullptr, nullptr},
    ROW(EachState, TemStateIteratorStmt, Iterator, kSep, kLong, ".each_state"),
    ROW(EachTransition, TemStateTXIteratorStmt, Iterator, kSep, kLong, ".each_transition"),
    ROW(EachEvent, TemEventIteratorStmt, Iterator, kSep, kShort, ".each_event"),
    ROW(EachPragmaValue, TemPragmaIteratorStmt, PragmaName, kSep, kShort, ".each_pragma"),
    ROW(EachVarItem, TemStrVarIteratorStmt, ArrayName, kSep, kShort, ".each_var_item"),
    ROW(EachSubstitution, TemSubsIteratorStmt, Iterator, kSep, kLong, ".each_substitution"),
    ROW(EachInstance, TemInstIteratorStmt, Iterator, kSep, kLong, ".each_instance"),
    ROW(EachAssignment, TemAssignIteratorStmt, Iterator, kSep, kLong, ".each_assignment"),
    ROW(EachLiteral, TemLitIteratorStmt, Iterator, kSep, kLong, ".each_literal"),
    ROW(EachProcess, TemProcessIteratorStmt, Iterator, kSep, kLong, ".each_process"),
    ROW(EachFlow, TemFlowIteratorStmt, Iterator, kSep, kLong, ".each_flow"),
    ROW(EachToken, TemTokenIteratorStmt, Token, kSep, kLong, ".each_token"),
    ROW(EachTokenSplit, TemTokenIteratorStmt, Token, kSep, kLong, ".each_token"),
    ROW(EachFile, TemFileIteratorStmt, Token, kSep, kLong, ".each_file"),
    ROW(EachDir, TemDirIteratorStmt, Token, kSep, kLong, ".each_dir"),
    ROW(RefdObj, TemRefdObjStmt, Iterator, kNoSep, kLong, ".refd_obj"),
    LOOKUP(GetObj, TemGetObjStmt, ".get_obj",
           "Template line %s.  A .get_obj statement requires a prefix and object name:\n   '%s'"),
    ROW(RefdAttr, TemRefdAttrStmt, Iterator, kNoSep, kLong, ".refd_attr"),
    LOOKUP(GetAttr, TemGetAttrStmt, ".get_attr",
           "Template line %s.  A .get_attr statement requires a prefix and attr name:\n   '%s'"),
    LOOKUP(GetFtn, TemGetFtnStmt, ".get_ftn",
           "Template line %s.  A .get_ftn statement requires a prefix and ftn name:\n   '%s'"),
    LOOKUP(GetNamespace, TemGetNamespaceStmt, ".get_namespace",
           "Template line %s.  A .get_namespace statement requires a prefix and namespace name:\n   '%s'"),
    ROW(EachCharacteristic, TemCticIteratorStmt, Iterator, kSep, kLong, ".each_characteristic"),
};

#undef ROW
#undef LOOKUP

// Rows indexed by kind, built once.
const IteratorRow* RowFor(int32_t kind) {
    static const auto table = [] {
        std::array<const IteratorRow*, TemKind::EndOfFile + 1> byKind{};
        for (const IteratorRow& row : kIteratorRows) byKind[row.kind] = &row;
        return byKind;
    }();
    return kind >= 0 && kind <= TemKind::EndOfFile ? table[kind] : nullptr;
}

bool IsAsciiLetter(char c) { return LetterSet().Contains(c); }

void ReportUnexpectedParameters(ScannerForTemFile& scanner) {
    ReportError("Unexpected iterator parameters in template %s on line %s", scanner.Path(),
                LineNumberText(scanner.LineNumber()));
}

// Returns the end of the word that starts at p.
const char* WordEnd(const char* p) { return WhiteSpaceSet().Find(p); }

const char* SkipBlanks(const char* p) { return WhiteSpaceSet().Skip(p); }

// Header of a named lookup: the prefix is required, the name may be empty.
bool ParseNamedLookupHeader(ScannerForTemFile& scanner, int32_t& ok, TemIterStmt& stmt,
                            const IteratorRow& row) {
    const char* header = TextAfterFirstWord(scanner.LineText().Text());
    if (!IsAsciiLetter(*header)) {
        ReportError(row.requiresMessage, LineNumberText(scanner.LineNumber()), scanner.LineText());
        ok = 0;
        return false;
    }
    const char* end = WordEnd(header);
    stmt.SetIterVarName(AString(header, end - 1));
    AString name(SkipBlanks(end));
    name.TrimRight(WhiteSpaceSet());
    row.setName(stmt, name.Text());
    return true;
}

void ParseRefClosureHeader(ScannerForTemFile& scanner, TemRefClosureIteratorStmt& stmt) {
    const char* p = TextAfterFirstWord(scanner.LineText().Text());
    if (IsAsciiLetter(*p)) {
        const char* end = WordEnd(p);
        stmt.SetIterVarName(AString(p, end - 1));
        p = SkipBlanks(end);
    }
    if (IsAsciiLetter(*p) || *p == '<') {
        const char* end = WordEnd(p);
        stmt.SetName(AString(p, end - 1).Text());
        p = SkipBlanks(end);
    }
    if (*p) stmt.SetRefName(p);
}

void ParsePragmaHeader(ScannerForTemFile& scanner, TemPragmaIteratorStmt& stmt) {
    const char* header = TextAfterFirstWord(scanner.LineText().Text());
    stmt.pragmaName.AssignText(header);
    if (*header == '\0') {
        const AString line = LineNumberText(scanner.LineNumber());
        ReportError("Template line %s.  Pragma iterator lacks a pragma name (line %s).", line, line);
    }
}

void ParseArrayNameHeader(ScannerForTemFile& scanner, TemStrVarIteratorStmt& stmt) {
    const char* header = TextAfterFirstWord(scanner.LineText().Text());
    stmt.arrayName.Build(header);
    if (*header == '\0')
        ReportError("Template line %s.  Var item iterator lacks a string array name.",
                    LineNumberText(scanner.LineNumber()));
}

int32_t TokenMode(ScannerForTemFile& scanner, int32_t kind) {
    if (kind == TemKind::EachToken || kind == TemKind::EachTokenSplit) return kind == TemKind::EachTokenSplit;
    return scanner.LineText().Find("_recursive").len != 0 ? 1 : 0;
}

template <class T>
void SetModeOf(TemIterStmt& stmt, int32_t mode) {
    static_cast<T&>(stmt).SetMode(mode);
}

void SetTokenMode(TemIterStmt& stmt, int32_t kind, int32_t mode) {
    switch (kind) {
        case TemKind::EachFile: SetModeOf<TemFileIteratorStmt>(stmt, mode); break;
        case TemKind::EachDir: SetModeOf<TemDirIteratorStmt>(stmt, mode); break;
        default: SetModeOf<TemTokenIteratorStmt>(stmt, mode); break;
    }
}

}  // namespace

void ParseIteratorHeader(ScannerForTemFile& scanner, TemIterStmt& stmt) {
    const char* p = TextAfterFirstWord(scanner.LineText().Text());
    if (IsAsciiLetter(*p)) {
        const char* end = WordEnd(p);
        stmt.SetIterVarName(AString(p, end - 1));
        p = SkipBlanks(end);
    }
    if (*p == '<' || *p == '(' || *p == '!') {
        stmt.SetIterArgs(p);
    } else if (*p != '\0') {
        ReportUnexpectedParameters(scanner);
    }
}

void ParseTokenIteratorHeader(ScannerForTemFile& scanner, TemIterStmt& stmt) {
    const char* header = TextAfterFirstWord(scanner.LineText().Text());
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

TemStmt* ParseIteratorStmt(int32_t kind, ScannerForTemFile& scanner, int32_t& ok) {
    const IteratorRow* row = RowFor(kind);
    if (row == nullptr) return nullptr;
    TemIterStmt* stmt = row->make();
    stmt->SetLine(scanner.LineNumber());

    switch (row->form) {
        case HeaderForm::Iterator:
            ParseIteratorHeader(scanner, *stmt);
            break;
        case HeaderForm::NamedLookup:
            if (!ParseNamedLookupHeader(scanner, ok, *stmt, *row)) {
                delete stmt;
                return nullptr;
            }
            break;
        case HeaderForm::Token:
            ParseTokenIteratorHeader(scanner, *stmt);
            SetTokenMode(*stmt, kind, TokenMode(scanner, kind));
            break;
        case HeaderForm::RefClosure:
            ParseRefClosureHeader(scanner, static_cast<TemRefClosureIteratorStmt&>(*stmt));
            break;
        case HeaderForm::PragmaName:
            ParsePragmaHeader(scanner, static_cast<TemPragmaIteratorStmt&>(*stmt));
            break;
        case HeaderForm::ArrayName:
            ParseArrayNameHeader(scanner, static_cast<TemStrVarIteratorStmt&>(*stmt));
            break;
    }

    const TemBodyRules rules{
        row->shortLead ? "Template line %s.  Statement cannot appear inside a "
                       : "Template line %s.  This statement kind cannot appear inside a ",
        row->cannotAppearName, ":\n   '%s'", row->missingEndName};
    if (!ParseStmtBody(scanner, ok, rules, stmt->body, row->takesSeparator ? stmt : nullptr)) {
        delete stmt;
        return nullptr;
    }
    return stmt;
}
