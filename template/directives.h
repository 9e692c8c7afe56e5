#pragma once

// The "$$" directives and "**" message lines of template text. The dispatcher
// (ExecuteDirective, CallModule) and ApplySetvarArithmetic are declared in
// template/references.h; this header declares what the directive groups share
// and what hosts and tests call directly.
//
// Every handler receives the whole expanded line and the argument text: the
// line after the directive word, as written (its leading blank included).

#include <cstdint>
#include <string_view>

#include "foundation/astring.h"

class ARegex;
class GenerationRun;
class IStr;
class StrArray;
namespace os {
class FileSystem;
}
class VexoGenerationContext;

// Dispatch and modules (directives.cc).

/// True when the top block holds a module named by the text from its third
/// character up to the first white-space character or one of "(),".
bool IsModuleCall(VexoGenerationContext& context, const AString& text);
/// Splits a call text into the module name and its arguments: separators are
/// white space and "(),"; a double-quoted argument keeps its quotes; in every
/// argument a backslash-quote pair becomes a quote. Always true.
bool ParseModuleCall(const AString& text, AString& name, StrArray& args);
/// How a directive's arguments name variables, for the reach analysis.
enum class DirectiveNames : uint8_t {
    Arguments,     // what its arguments expand to may be read as names
    WrittenFirst,  // once a word is written before its references, they give only a value
    Every,         // it reads every variable
};

using DirectiveHandler = void (*)(VexoGenerationContext& context, const AString& line,
                                  const AString& args);

/// One directive or message line.
struct DirectiveRow {
    std::string_view name;
    DirectiveHandler run;
    int32_t writesLine;  // the line also goes into the generated file
    DirectiveNames names;
};

/// The row of a directive or message word ("$$SETVAR", "**ERROR", ...), in
/// any letter case; null when the word names none.
const DirectiveRow* FindDirective(std::string_view word);
/// True when the word names a directive or message line.
inline bool IsDirectiveWord(std::string_view word) { return FindDirective(word) != nullptr; }
/// True when that directive word is "$$EDITVAR".
bool IsEditVarWord(std::string_view word);
/// Forgets the module set by "$$SETDEFAULTMODULE" in the run. Call when a
/// template generated in it is destroyed: the module lives in its tree.
void ForgetDefaultModule(GenerationRun& run);

/// Each argument replaces the next "%s" after the text inserted before it, so
/// that a "%s" inside an argument stays as it is.
AString FormatMessage(const char* format, const AString* const* args, int count);
AString FormatMessage(const char* format, const AString& a1);
AString FormatMessage(const char* format, const AString& a1, const AString& a2);
AString FormatMessage(const char* format, const AString& a1, const AString& a2, const AString& a3);

// Text preparation shared by the directives (directives.cc).

/// Without leading and trailing white space.
AString TrimWhite(const AString& text);
/// Trimmed, then one pair of enclosing double quotes removed.
AString TrimUnquote(const AString& text);
/// Every '\\' becomes '/': the separator the system's paths use.
void TurnSlashes(AString& text);
/// Every backslash followed by a double quote becomes a double quote.
void UnescapeQuotes(AString& text);
/// A leading double quote dropped, and then a trailing one.
void DropOuterQuotes(AString& text);
/// The first word after leading white space (up to white space); `rest` points
/// just after it.
AString NextWord(const char* text, const char** rest);

// Variable directives (var_directives.cc).

enum class SetvarScope : int32_t { Any = 0, Global = 1, Local = 2 };

void SetDirective(VexoGenerationContext& context, const AString& args);
void SetVarDirective(VexoGenerationContext& context, const AString& args, SetvarScope scope);
void ClearVarDirective(VexoGenerationContext& context, const AString& args);
void SetReturnValueDirective(VexoGenerationContext& context, const AString& args);

// Variable editing and search (edit_directives.cc).

void EditVarDirective(VexoGenerationContext& context, const AString& args);
/// True when the word is one of the edits of "$$EDITVAR".
bool IsEditName(std::string_view word);
void SearchVarDirective(VexoGenerationContext& context, const AString& args);
/// The word in lower case is one of the words "headline" keeps in lower case.
bool IsSmallWord(const AString& word);
/// "Template line N.  WHAT" and a line naming the template file, as an error or a
/// warning; once per line and text, so a loop does not repeat it.
void ReportTemplateLine(VexoGenerationContext& context, const AString& what, bool error);
inline void ReportTemplateLineError(VexoGenerationContext& context, const AString& what) {
    ReportTemplateLine(context, what, true);
}
/// False when the source of ".for_each" or ".for" has a bound prefix (or "all"); else warns
/// that nothing binds it, with what the statement then does, and gives true.
bool WarnUnboundSource(VexoGenerationContext& context, const IStr& prefix, const IStr& key,
                       const char* what, const char* outcome);
/// False when the regex's pattern (as the template gave it) does not compile as
/// written; the error names the template line, once per line and pattern. A pattern
/// that ends at a ')' closing no group is usable, with a warning naming what it ignores.
/// `defaultText`: the default text of the reference the pattern stands in, if it has one.
bool UsablePattern(VexoGenerationContext& context, const ARegex& regex, const AString& pattern,
                   const AString* defaultText = nullptr);

// Files, directories, shell commands and indentation (file_directives.cc).

/// `directive`: the one the template used (".file", "$$NEWFILE", "$$APPENDFILE"), which
/// messages about the name and its folder name.
void NewFileDirective(VexoGenerationContext& context, const AString& args, bool append,
                      const char* directive);
/// False when the directory is refused or cannot be made (reported). With
/// `makeError`, a folder that cannot be made is not reported: its system error
/// is stored there for the caller to report, and `args` is a file name's folder
/// part, taken as it stands; `directive` is the one that named the file.
bool NewDirDirective(VexoGenerationContext& context, const AString& args, int* makeError = nullptr,
                     const char* directive = "$$NEWDIR");
void SetDirDirective(VexoGenerationContext& context, const AString& args);
/// Why `directive` may not write (with `removal`, remove) the file at `path`, named `given`
/// in the template: a part of the path (with `removal`, its name) is one that a run keeps
/// for its journal and its temporaries. Empty when it may.
AString RunsOwnNameRefusal(const char* directive, const AString& given, std::string_view path,
                           bool removal = false);
void IncludeDirective(VexoGenerationContext& context, const AString& args);
void InsertFileDirective(VexoGenerationContext& context, const AString& args);
void ReadFileDirective(VexoGenerationContext& context, const AString& args);
void RemoveFileDirective(VexoGenerationContext& context, const AString& args);
void FileExistsDirective(VexoGenerationContext& context, const AString& args);
void DirExistsDirective(VexoGenerationContext& context, const AString& args);
/// `command` is the line after the directive word and one more character.
void ShellCmdDirective(VexoGenerationContext& context, const AString& command);
void CopyDirDirective(VexoGenerationContext& context, const AString& command, bool tree);
void IndentDirective(VexoGenerationContext& context, const AString& args, bool undent);

/// Runs the command through /bin/sh -c and waits for it, once what `run` wrote so
/// far is flushed; reports "ShellExec failed: %s" when it cannot be started or the
/// run's limits allow no shell. Returns the command's exit status, -1 when it did not run.
int RunShellCommand(GenerationRun& run, const AString& command);
/// Hosts without a console (workbench, automation server) give shell
/// commands /dev/null as their standard handles.
void SetShellCommandDetached(bool detached);

/// The in-process directory copy of "$$COPYDIR" (tree clear) and
/// "$$COPYDIRTREE" (tree set); `args` holds the source, the optional
/// destination (default: the current directory) and optional switches ("/s",
/// "/e"). Hidden files are copied, existing files are overwritten only by newer
/// ones, and copying goes on after a failed file. Returns the number of files
/// copied; failures are reported. The files are those of `fs`.
int CopyDirectory(os::FileSystem& fs, const AString& args, bool tree);

// Model and symbol-dump directives (model_directives.cc).

void AddToCollectionDirective(VexoGenerationContext& context, const AString& args);
void RemoveFromCollectionDirective(VexoGenerationContext& context, const AString& args);
void ClearCollectionDirective(VexoGenerationContext& context, const AString& args);
void DeleteDirective(VexoGenerationContext& context, const AString& args);
void SetCticDirective(VexoGenerationContext& context, const AString& line, const AString& args);
void SaveModelDirective(VexoGenerationContext& context, const AString& args, bool xdsm);
void SymDumpDirective(VexoGenerationContext& context);

/// The symbol table's text, then the published variables of every bound
/// object but "model" under its binding name.
AString DumpSymbols(VexoGenerationContext& context);
