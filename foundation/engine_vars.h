#pragma once
// The names of the engine variables through which hosts and engine talk
// (theVarMgr()): each is spelled here once, and read or written through the
// typed accessors below.

namespace evar {

// Inputs of a compile.
constexpr char kModelName[] = "ModelName";
constexpr char kLanguageTarget[] = "LanguageTarget";
constexpr char kNoAdaKeywords[] = "NoAdaKeywords";
constexpr char kNoCxxKeywords[] = "NoCxxKeywords";
constexpr char kNoJavaKeywords[] = "NoJavaKeywords";
constexpr char kUseNamespaces[] = "UseNamespaces";
constexpr char kDsmSearchPath[] = "DsmSearchPath";
constexpr char kNameTag[] = "NameTag";

// Results of a compile.
constexpr char kCompileStatus[] = "CompileStatus";
constexpr char kBadTokenOffset[] = "BadTokenOffset";
constexpr char kBadTokenLength[] = "BadTokenLength";
constexpr char kBadTokenLine[] = "BadTokenLine";
constexpr char kBadFile[] = "BadFile";
constexpr char kDsmHasUids[] = "DSMHasUIDs";

// Inputs of a generation.
constexpr char kCGenTemplate[] = "CGenTemplate";
constexpr char kCGenOutdir[] = "CGenOutdir";
constexpr char kTemSearchPath[] = "TemSearchPath";
constexpr char kStripReturns[] = "StripReturns";
constexpr char kTraceTemLines[] = "TraceTemLines";
constexpr char kShowFileNames[] = "ShowFileNames";
constexpr char kShowGenSummary[] = "ShowGenSummary";
constexpr char kMakeBackupFiles[] = "MakeBackupFiles";
constexpr char kBackupFileMap[] = "BackupFileMap";
constexpr char kDoingBatchGen[] = "DoingBatchGen";
/// "setvar1", "setvar2", ...: this prefix and the number.
constexpr char kSetvarPrefix[] = "setvar";
/// The output directory the model publishes as "out.path" (set on first use).
constexpr char kOutPath[] = "out.path";

// Results of a generation.
constexpr char kCodegenStatus[] = "CodegenStatus";

// The other commands.
constexpr char kObjText[] = "ObjText";
constexpr char kSuppressMessages[] = "suppress_messages";

// Typed accessors of the default engine's variables. A flag is set when its
// text is "true"; texts are never null and stay valid until the variable changes.
const char* ModelName();
const char* LanguageTarget();
bool NoAdaKeywords();
bool NoCxxKeywords();
bool NoJavaKeywords();
bool UseNamespaces();
const char* DsmSearchPath();
void SetCompileStatusText(const char* status);
/// Where the last compile failed: offset, length and line of the bad token and
/// its file; all 0 and "" after a compile without error.
void SetBadToken(int offset, int length, int line, const char* file);
void SetDsmHasUids(bool hasUids);
const char* TemplatePath();
const char* OutputDirectory();
void SetOutputDirectory(const char* directory);
const char* TemplateSearchPath();
bool StripReturns();
bool TraceTemLines();
bool ShowFileNames();
bool ShowGenSummary();
void SetShowGenSummary(bool show);
bool MakeBackupFiles();
const char* BackupFileMap();
bool DoingBatchGen();
void SetDoingBatchGen(bool batch);
const char* OutPath();
void SetCodegenStatus(const char* status);
void SetOutPath(const char* path);
const char* ObjText();
void SetObjText(const char* text);
void SetSuppressMessages(bool suppress);
/// "setvar<number>".
const char* Setvar(int number);

}  // namespace evar
