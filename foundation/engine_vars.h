#pragma once
// The names of the engine variables through which hosts and engine talk
// (theVarMgr()): each is spelled here once.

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

}  // namespace evar
