#pragma once

#include <cstdint>
#include <string_view>

class TemIterStmt;

/// Statement kinds that the template scanner gives each line; the parsers,
/// the statement classes and execution share them.
enum class TemKind : int32_t {
    Unknown,  // no keyword and no ':'
    Unset,    // a statement before its class sets its kind
    File,
    For,
    ForEach,
    While,
    Text,   // text line, "$$" directive line
    Block,  // ".block", ".if"
    Else,
    Elsif,
    Select,
    Default,
    Module,
    SetReturnValue,
    Import,
    EachNamespace,
    EachModelObject,
    EachObject,
    EachParent,
    EachAncestor,
    EachChild,
    EachDescendent,
    EachInRefClosure,
    EachUsedObject,
    EachAttribute,
    EachUsingAttr,
    EachFunction,
    EachParameter,
    EachState,
    EachTransition,
    EachEvent,
    EachPragmaValue,
    EachVarItem,
    EachSubstitution,  // also ".each_foreign_type"
    EachInstance,
    EachAssignment,
    EachLiteral,
    EachProcess,
    EachFlow,
    EachToken,
    EachTokenSplit,  // a line kind only; the statement is an EachToken
    EachFile,
    EachDir,
    RefdObj,
    GetObj,
    RefdAttr,
    GetAttr,
    GetFtn,
    GetNamespace,
    EachCharacteristic,
    Separator,
    End,
    EndOfFile,  // also: the scanner is not open
};

/// The import directive; its first bytes are compared without regard to case.
constexpr std::string_view kImportKeyword = "$$import";

/// How an iterator statement reads the rest of its first line.
enum class TemHeader : uint8_t {
    Iterator,     // [name] [arguments beginning '<', '(' or '!']
    NamedLookup,  // prefix, then the name text
    Token,        // name and arguments, blanks kept
    RefClosure,   // [name] [reference name] [bound object]
    PragmaName,   // the whole header
    ArrayName,    // the whole header
};

/// What the iterator parser needs of an iterator statement; `make` is null
/// for every other statement.
struct TemIteratorForm {
    TemIterStmt* (*make)() = nullptr;
    TemHeader header = TemHeader::Iterator;
    bool takesSeparator = false;
    bool shortLead = false;             // "Statement cannot appear inside a ..."
    const char* messageName = nullptr;  // the statement as its cannot-appear message names it
    const char* missingEndName = nullptr;
    const char* requiresMessage = nullptr;  // named lookups only
    void (*setName)(TemIterStmt&, const char*) = nullptr;
};

/// One row of the dot-keyword table: the line matches when its first
/// `compared` bytes equal the keyword's first `compared` bytes.
struct TemKeyword {
    std::string_view keyword;
    int32_t compared;
    TemKind kind;
    TemIteratorForm iterator;
};

/// Kind of a line that begins with '.' (trailing white space already removed):
/// the first keyword of the table that matches, else Text when the line holds
/// a ':', else Unknown.
TemKind ClassifyDotLine(const char* line);

/// For a line that begins with '.' (trailing white space removed): the
/// keyword it is read as when its first word goes on past that keyword with
/// letters that are neither a short form nor a known long form, or when an
/// ".else" is followed by more text; otherwise empty.
std::string_view MisreadKeyword(const char* line);

/// The first row of the kind whose statement is an iterator; null for every
/// other kind.
const TemKeyword* IteratorKeyword(TemKind kind);
