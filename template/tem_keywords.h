#ifndef VEXO_TEMPLATE_TEM_KEYWORDS_H
#define VEXO_TEMPLATE_TEM_KEYWORDS_H

#include <cstdint>

/// Statement kind codes that the template scanner gives each line; the
/// parsers, the statement classes and execution share them.
namespace TemKind {
constexpr int32_t Unknown = 0;         // no keyword and no ':'
constexpr int32_t Unset = 1;           // a statement before its class sets its kind
constexpr int32_t File = 2;
constexpr int32_t For = 3;
constexpr int32_t ForEach = 4;
constexpr int32_t While = 5;
constexpr int32_t Text = 6;            // text line, "$$" directive line
constexpr int32_t Block = 7;           // ".block", ".if"
constexpr int32_t Else = 8;
constexpr int32_t Elsif = 9;
constexpr int32_t Select = 10;
constexpr int32_t Default = 11;
constexpr int32_t Module = 12;
constexpr int32_t SetReturnValue = 13;
constexpr int32_t Import = 14;
constexpr int32_t EachNamespace = 15;
constexpr int32_t EachModelObject = 16;
constexpr int32_t EachObject = 17;
constexpr int32_t EachParent = 18;
constexpr int32_t EachAncestor = 19;
constexpr int32_t EachChild = 20;
constexpr int32_t EachDescendent = 21;
constexpr int32_t EachInRefClosure = 22;
constexpr int32_t EachUsedObject = 23;
constexpr int32_t EachAttribute = 24;
constexpr int32_t EachUsingAttr = 25;
constexpr int32_t EachFunction = 26;
constexpr int32_t EachParameter = 27;
constexpr int32_t EachState = 28;
constexpr int32_t EachTransition = 29;
constexpr int32_t EachEvent = 30;
constexpr int32_t EachPragmaValue = 31;
constexpr int32_t EachVarItem = 32;
constexpr int32_t EachSubstitution = 33; // also ".each_foreign_type"
constexpr int32_t EachInstance = 34;
constexpr int32_t EachAssignment = 35;
constexpr int32_t EachLiteral = 36;
constexpr int32_t EachProcess = 37;
constexpr int32_t EachFlow = 38;
constexpr int32_t EachToken = 39;
constexpr int32_t EachTokenSplit = 40; // a line kind only; the statement has kind 39
constexpr int32_t EachFile = 41;
constexpr int32_t EachDir = 42;
constexpr int32_t RefdObj = 43;
constexpr int32_t GetObj = 44;
constexpr int32_t RefdAttr = 45;
constexpr int32_t GetAttr = 46;
constexpr int32_t GetFtn = 47;
constexpr int32_t GetNamespace = 48;
constexpr int32_t EachCharacteristic = 49;
constexpr int32_t Separator = 50;
constexpr int32_t End = 51;
constexpr int32_t EndOfFile = 52;       // also: the scanner is not open
}  // namespace TemKind

/// One row of the dot-keyword table: the line matches when its first
/// `compared` bytes equal the keyword's first `compared` bytes.
struct TemKeyword {
  const char* keyword;
  int32_t compared;
  int32_t kind;
};

/// The dot keywords in the order in which they are tried.
extern const TemKeyword kTemKeywords[50];

/// Kind of a line that begins with '.' (trailing white space already removed):
/// the first keyword of the table that matches, else 6 when the line holds a
/// ':', else 0.
int32_t ClassifyDotLine(const char* line);

#endif
