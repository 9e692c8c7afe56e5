#pragma once

// The statement parsers. Each takes the scanner on the statement's first line
// and the load's success flag; it returns the statement, or reports an error,
// sets the flag to 0 and returns null. On return the scanner's current line is
// the statement's last line (its ".end" for a compound statement).

#include <cstdint>

#include "foundation/astring.h"
#include "foundation/strarray.h"
#include "template/tem_scanner.h"
#include "template/tem_statements.h"

/// Dispatches on the line's kind. Lines that only make sense inside another
/// statement (".else", ".elsif", ".separator", "$$import" out of place) give
/// null with the flag unchanged, after a warning.
TemStmt* ParseStatement(TemKind kind, ScannerForTemFile& scanner, int32_t& ok);

TemStmt* ParseTextLine(ScannerForTemFile& scanner, int32_t& ok);
TemStmt* ParseFileStmt(ScannerForTemFile& scanner, int32_t& ok);
TemStmt* ParseReturnStmt(ScannerForTemFile& scanner, int32_t& ok);
/// Also parses the blocks begun by ".elsif", ".separator" and ".default".
TemBlockStmt* ParseBlockStmt(ScannerForTemFile& scanner, int32_t& ok);
TemStmt* ParseSelectStmt(ScannerForTemFile& scanner, int32_t& ok);
TemStmt* ParseModuleStmt(ScannerForTemFile& scanner, int32_t& ok);
TemStmt* ParseForStmt(ScannerForTemFile& scanner, int32_t& ok);
TemStmt* ParseForEachStmt(ScannerForTemFile& scanner, int32_t& ok);
TemStmt* ParseWhileStmt(ScannerForTemFile& scanner, int32_t& ok);
/// The iterator family: the kinds whose keyword row has an iterator form.
TemStmt* ParseIteratorStmt(TemKind kind, ScannerForTemFile& scanner, int32_t& ok);

/// Header form of the model iterators: [name] [arguments beginning '<', '(' or '!'].
void ParseIteratorHeader(ScannerForTemFile& scanner, TemIterStmt& stmt);
/// Header form of the token, file and directory iterators: name and arguments.
void ParseTokenIteratorHeader(ScannerForTemFile& scanner, TemIterStmt& stmt);

/// Splits a ".for_each" source word at its first '.' outside angle brackets.
void SplitSourceName(const char* word, AString& prefix, AString& key);

/// Names of the modules parsed since the last template construction.
StrArray& TemModuleNames();

// Shared by the parsers: how a compound statement reads its body.

/// How most cannot-appear messages begin and end.
inline constexpr const char* kCannotAppearLead =
    "Template line %s.  This statement kind cannot appear inside a ";
inline constexpr const char* kColonTail = ":\n   '%s'";

/// The messages of one compound statement. The cannot-appear message is
/// lead + name + tail; the missing-end one names missingEndName.
struct TemBodyRules {
    const char* cannotAppearLead;
    const char* cannotAppearName;
    const char* cannotAppearTail;
    const char* missingEndName;
};

/// Reads statements up to the matching ".end". ".default" and ".module" are refused;
/// a ".separator" block goes to `separatorOwner` when it is not null. Returns
/// the flag.
bool ParseStmtBody(ScannerForTemFile& scanner, int32_t& ok, const TemBodyRules& rules,
                   TPtrList<TemStmt>& body, TemIterStmt* separatorOwner);

/// Reports the statement's cannot-appear error for the current line; flag 0.
void ReportCannotAppear(ScannerForTemFile& scanner, int32_t& ok, const TemBodyRules& rules);

/// The text after the first word of the line and the white space after it.
const char* TextAfterFirstWord(const char* line);

/// Decimal text of a line number for messages.
AString LineNumberText(int32_t line);
