/*
 * Maps each Var to its spelled name and reads or writes it in the variable store behind
 * theVarMgr(). Name indexes kNames by the enum's value, which the static_assert makes sound by
 * checking that row i holds Var i and that the rows end at kContinueTx. Every typed accessor goes
 * through Text, SetText, IsTrue, SetFlag or Number, so flags become "true" or "false" and numbers
 * become decimal text. The numbered setvar variables build their names at each call instead of
 * taking a row.
 */
#include "foundation/engine_vars.h"

#include <cstdlib>
#include <iterator>
#include <string>

#include "foundation/astring.h"
#include "foundation/varmgr.h"

namespace evar {
namespace {

// One row of kNames: an enumerator and the exact store name it is read and written under.
struct VarName {
    Var var;
    const char* name;
};

// The one place the names are spelled; tests/engine_var_names.py reads them
// from here to keep them out of every other source.
constexpr VarName kNames[] = {
    {Var::kModelName, "ModelName"},
    {Var::kLanguageTarget, "LanguageTarget"},
    {Var::kNoAdaKeywords, "NoAdaKeywords"},
    {Var::kNoCxxKeywords, "NoCxxKeywords"},
    {Var::kNoJavaKeywords, "NoJavaKeywords"},
    {Var::kUseNamespaces, "UseNamespaces"},
    {Var::kDsmSearchPath, "DsmSearchPath"},
    {Var::kNameTag, "NameTag"},
    {Var::kCompileStatus, "CompileStatus"},
    {Var::kBadTokenOffset, "BadTokenOffset"},
    {Var::kBadTokenLength, "BadTokenLength"},
    {Var::kBadTokenLine, "BadTokenLine"},
    {Var::kBadFile, "BadFile"},
    {Var::kDsmHasUids, "DSMHasUIDs"},
    {Var::kCGenTemplate, "CGenTemplate"},
    {Var::kCGenOutdir, "CGenOutdir"},
    {Var::kTemSearchPath, "TemSearchPath"},
    {Var::kStripReturns, "StripReturns"},
    {Var::kTraceTemLines, "TraceTemLines"},
    {Var::kShowFileNames, "ShowFileNames"},
    {Var::kShowGenSummary, "ShowGenSummary"},
    {Var::kMakeBackupFiles, "MakeBackupFiles"},
    {Var::kBackupFileMap, "BackupFileMap"},
    {Var::kDoingBatchGen, "DoingBatchGen"},
    {Var::kOutPath, "out.path"},
    {Var::kCodegenStatus, "CodegenStatus"},
    {Var::kObjText, "ObjText"},
    {Var::kSuppressMessages, "suppress_messages"},
    {Var::kExePath, "ExePath"},
    {Var::kVexoDir, "VEXO_Dir"},
    {Var::kCGenTemplateDefault, "CGenTemplateDefault"},
    {Var::kCGenOutdirDefault, "CGenOutdirDefault"},
    {Var::kEditor, "Editor"},
    {Var::kFileName, "FileName"},
    {Var::kProjName, "ProjName"},
    {Var::kContinueTx, "continue_tx"},
};

// Prefix of the numbered variables; SetvarName appends the number in decimal.
constexpr char kSetvarPrefix[] = "setvar";

// Checked at compile time: moving, dropping or inserting a row out of the enum's order fails the
// build instead of shifting names by one.
constexpr bool InEnumOrder() {
    for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
        if (static_cast<int>(kNames[i].var) != i) return false;
    return true;
}
// The count check catches an enumerator added after kContinueTx without a row, which the order
// check alone would pass, since it only walks the rows present.
static_assert(InEnumOrder() && std::size(kNames) == static_cast<size_t>(Var::kContinueTx) + 1,
              "one name per variable, in the order of Var, kContinueTx last");

// atoi reads leading decimal digits only, so text without them, such as "" or "abc", reads as 0,
// and "12px" reads as 12.
int Number(Var var) { return std::atoi(Text(var)); }

// SetvarName(3) gives "setvar3"; a negative number gives a name such as "setvar-2".
std::string SetvarName(int number) { return kSetvarPrefix + std::to_string(number); }

}  // namespace

// No search and no bounds check: the value of var is the row index, as the static_assert
// guarantees for every enumerator.
const char* Name(Var var) { return kNames[static_cast<int>(var)].name; }

const char* Text(Var var) { return theVarMgr().GetVar(Name(var)); }

void SetText(Var var, const char* text) { theVarMgr().SetVar(Name(var), text); }

// Only the exact lowercase text counts: "true" is true, while "TRUE", "1" and "" are false.
bool IsTrue(Var var) { return ReadsAsTrue(Text(var)); }

// Compares the whole text, so " true" with a leading space or "true\n" is false.
bool ReadsAsTrue(std::string_view text) { return text == "true"; }

// Letter case matters here too: "False" is neither of the two.
bool IsTrueOrFalse(std::string_view text) { return text == "true" || text == "false"; }

// Writes the two texts IsTrue and IsTrueOrFalse recognise, so a flag stored here reads back
// unchanged.
void SetFlag(Var var, bool on) { SetText(var, on ? "true" : "false"); }

const char* ModelName() { return Text(Var::kModelName); }

void SetModelName(const char* path) { SetText(Var::kModelName, path); }

const char* LanguageTarget() { return Text(Var::kLanguageTarget); }

void SetLanguageTarget(const char* language) { SetText(Var::kLanguageTarget, language); }

bool NoAdaKeywords() { return IsTrue(Var::kNoAdaKeywords); }

bool NoCxxKeywords() { return IsTrue(Var::kNoCxxKeywords); }

bool NoJavaKeywords() { return IsTrue(Var::kNoJavaKeywords); }

bool UseNamespaces() { return IsTrue(Var::kUseNamespaces); }

void SetNoAdaKeywords(bool on) { SetFlag(Var::kNoAdaKeywords, on); }

void SetNoCxxKeywords(bool on) { SetFlag(Var::kNoCxxKeywords, on); }

void SetNoJavaKeywords(bool on) { SetFlag(Var::kNoJavaKeywords, on); }

void SetUseNamespaces(bool on) { SetFlag(Var::kUseNamespaces, on); }

const char* DsmSearchPath() { return Text(Var::kDsmSearchPath); }

void SetDsmSearchPath(const char* path) { SetText(Var::kDsmSearchPath, path); }

const char* NameTag() { return Text(Var::kNameTag); }

void SetNameTag(const char* tag) { SetText(Var::kNameTag, tag); }

void SetCompileStatusText(const char* status) { SetText(Var::kCompileStatus, status); }

// The three numbers are stored as decimal text through AString::FromInt and read back by Number,
// so templates and hosts see the same digits.
void SetBadToken(int offset, int length, int line, const char* file) {
    SetText(Var::kBadTokenOffset, AString::FromInt(offset).Text());
    SetText(Var::kBadTokenLength, AString::FromInt(length).Text());
    SetText(Var::kBadTokenLine, AString::FromInt(line).Text());
    SetText(Var::kBadFile, file);
}

// Reads back what SetBadToken stored; an undefined or non-numeric value gives 0.
int BadTokenOffset() { return Number(Var::kBadTokenOffset); }

int BadTokenLength() { return Number(Var::kBadTokenLength); }

int BadTokenLine() { return Number(Var::kBadTokenLine); }

const char* BadFile() { return Text(Var::kBadFile); }

void SetDsmHasUids(bool hasUids) { SetFlag(Var::kDsmHasUids, hasUids); }

const char* TemplatePath() { return Text(Var::kCGenTemplate); }

void SetTemplatePath(const char* path) { SetText(Var::kCGenTemplate, path); }

const char* OutputDirectory() { return Text(Var::kCGenOutdir); }

void SetOutputDirectory(const char* directory) { SetText(Var::kCGenOutdir, directory); }

const char* TemplateSearchPath() { return Text(Var::kTemSearchPath); }

void SetTemplateSearchPath(const char* path) { SetText(Var::kTemSearchPath, path); }

bool StripReturns() { return IsTrue(Var::kStripReturns); }

void SetStripReturns(bool on) { SetFlag(Var::kStripReturns, on); }

bool TraceTemLines() { return IsTrue(Var::kTraceTemLines); }

void SetTraceTemLines(bool on) { SetFlag(Var::kTraceTemLines, on); }

bool ShowFileNames() { return IsTrue(Var::kShowFileNames); }

void SetShowFileNames(bool on) { SetFlag(Var::kShowFileNames, on); }

bool ShowGenSummary() { return IsTrue(Var::kShowGenSummary); }

void SetShowGenSummary(bool show) { SetFlag(Var::kShowGenSummary, show); }

bool MakeBackupFiles() { return IsTrue(Var::kMakeBackupFiles); }

void SetMakeBackupFiles(bool on) { SetFlag(Var::kMakeBackupFiles, on); }

const char* BackupFileMap() { return Text(Var::kBackupFileMap); }

void SetBackupFileMap(const char* map) { SetText(Var::kBackupFileMap, map); }

bool DoingBatchGen() { return IsTrue(Var::kDoingBatchGen); }

void SetDoingBatchGen(bool batch) { SetFlag(Var::kDoingBatchGen, batch); }

const char* OutPath() { return Text(Var::kOutPath); }

void SetOutPath(const char* path) { SetText(Var::kOutPath, path); }

void SetCodegenStatus(const char* status) { SetText(Var::kCodegenStatus, status); }

const char* ObjText() { return Text(Var::kObjText); }

void SetObjText(const char* text) { SetText(Var::kObjText, text); }

bool SuppressMessages() { return IsTrue(Var::kSuppressMessages); }

void SetSuppressMessages(bool suppress) { SetFlag(Var::kSuppressMessages, suppress); }

// The name is rebuilt on each call, so any int names its own variable without a row in kNames.
const char* Setvar(int number) { return theVarMgr().GetVar(SetvarName(number).c_str()); }

void SetSetvar(int number, const char* text) {
    theVarMgr().SetVar(SetvarName(number).c_str(), text);
}

const char* ExePath() { return Text(Var::kExePath); }

void SetExePath(const char* path) { SetText(Var::kExePath, path); }

const char* VexoDir() { return Text(Var::kVexoDir); }

void SetVexoDir(const char* folder) { SetText(Var::kVexoDir, folder); }

const char* TemplateDefault() { return Text(Var::kCGenTemplateDefault); }

void SetTemplateDefault(const char* path) { SetText(Var::kCGenTemplateDefault, path); }

const char* OutputDirectoryDefault() { return Text(Var::kCGenOutdirDefault); }

void SetOutputDirectoryDefault(const char* directory) {
    SetText(Var::kCGenOutdirDefault, directory);
}

const char* Editor() { return Text(Var::kEditor); }

void SetEditor(const char* command) { SetText(Var::kEditor, command); }

void SetFileName(const char* text) { SetText(Var::kFileName, text); }

const char* ProjName() { return Text(Var::kProjName); }

void SetProjName(const char* path) { SetText(Var::kProjName, path); }

bool ContinueTx() { return IsTrue(Var::kContinueTx); }

void SetContinueTx(bool ok) { SetFlag(Var::kContinueTx, ok); }

}  // namespace evar
