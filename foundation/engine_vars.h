#pragma once
// The variables through which hosts and engine talk (theVarMgr()): each name is
// spelled once, in engine_vars.cc, and read or written through the typed
// accessors below. Templates read the same variables, so a flag is stored as
// "true" or "false" and a number in decimal.

#include <string_view>

namespace evar {

enum class Var {
    // Inputs of a compile.
    kModelName,
    kLanguageTarget,
    kNoAdaKeywords,
    kNoCxxKeywords,
    kNoJavaKeywords,
    kUseNamespaces,
    kDsmSearchPath,
    kNameTag,
    // Results of a compile.
    kCompileStatus,
    kBadTokenOffset,
    kBadTokenLength,
    kBadTokenLine,
    kBadFile,
    kDsmHasUids,
    // Inputs of a generation.
    kCGenTemplate,
    kCGenOutdir,
    kTemSearchPath,
    kStripReturns,
    kTraceTemLines,
    kShowFileNames,
    kShowGenSummary,
    kMakeBackupFiles,
    kBackupFileMap,
    kDoingBatchGen,
    kOutPath,
    // Results of a generation.
    kCodegenStatus,
    // The other commands.
    kObjText,
    kSuppressMessages,
    // The workbench's own, shared by its windows.
    kExePath,
    kVexoDir,
    kCGenTemplateDefault,
    kCGenOutdirDefault,
    kEditor,
    kFileName,
    kProjName,
    kContinueTx,
};

/// The variable's name in the store, which is also its settings key where a
/// settings file keeps it.
const char* Name(Var var);
/// Its text, "" when undefined; never null, valid until the variable changes.
const char* Text(Var var);
/// Stores a copy of text; null removes the variable.
void SetText(Var var, const char* text);
/// True when its text is exactly "true".
bool IsTrue(Var var);
/// How every host reads a true/false setting or option, as the generation compares:
/// "true" is true, any other text false ("TRUE", "FALSE", "yes").
bool ReadsAsTrue(std::string_view text);
/// Whether the text is one of the two a true/false setting takes.
bool IsTrueOrFalse(std::string_view text);
/// Stores "true" or "false".
void SetFlag(Var var, bool on);

// Typed accessors of the default engine's variables.
const char* ModelName();
void SetModelName(const char* path);
const char* LanguageTarget();
void SetLanguageTarget(const char* language);
bool NoAdaKeywords();
bool NoCxxKeywords();
bool NoJavaKeywords();
bool UseNamespaces();
void SetNoAdaKeywords(bool on);
void SetNoCxxKeywords(bool on);
void SetNoJavaKeywords(bool on);
void SetUseNamespaces(bool on);
const char* DsmSearchPath();
void SetDsmSearchPath(const char* path);
const char* NameTag();
void SetNameTag(const char* tag);

void SetCompileStatusText(const char* status);
/// Where the last compile failed: offset, length and line of the bad token and
/// its file; all 0 and "" after a compile without error.
void SetBadToken(int offset, int length, int line, const char* file);
int BadTokenOffset();
int BadTokenLength();
int BadTokenLine();
const char* BadFile();
void SetDsmHasUids(bool hasUids);

const char* TemplatePath();
void SetTemplatePath(const char* path);
const char* OutputDirectory();
void SetOutputDirectory(const char* directory);
const char* TemplateSearchPath();
void SetTemplateSearchPath(const char* path);
bool StripReturns();
void SetStripReturns(bool on);
bool TraceTemLines();
void SetTraceTemLines(bool on);
bool ShowFileNames();
void SetShowFileNames(bool on);
bool ShowGenSummary();
void SetShowGenSummary(bool show);
bool MakeBackupFiles();
void SetMakeBackupFiles(bool on);
const char* BackupFileMap();
void SetBackupFileMap(const char* map);
bool DoingBatchGen();
void SetDoingBatchGen(bool batch);
/// The output directory the model publishes as a template variable of the
/// same name (set on first use); null removes it.
const char* OutPath();
void SetOutPath(const char* path);
void SetCodegenStatus(const char* status);

const char* ObjText();
void SetObjText(const char* text);
bool SuppressMessages();
void SetSuppressMessages(bool suppress);
/// "setvar<number>", the numbered "name value" texts a run defines as
/// template variables; a null text removes one.
const char* Setvar(int number);
void SetSetvar(int number, const char* text);

const char* ExePath();
void SetExePath(const char* path);
/// The program folder.
const char* VexoDir();
void SetVexoDir(const char* folder);
const char* TemplateDefault();
void SetTemplateDefault(const char* path);
const char* OutputDirectoryDefault();
void SetOutputDirectoryDefault(const char* directory);
/// The external editor's command.
const char* Editor();
void SetEditor(const char* command);
/// The workbench's command-line text.
void SetFileName(const char* text);
const char* ProjName();
void SetProjName(const char* path);
/// Whether the last message box was closed with OK.
bool ContinueTx();
void SetContinueTx(bool ok);

}  // namespace evar
