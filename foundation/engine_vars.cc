#include "foundation/engine_vars.h"

#include <string>

#include "foundation/astring.h"
#include "foundation/varmgr.h"

namespace evar {
namespace {

bool IsTrue(const char* name) { return TrueString() == theVarMgr().GetVar(name); }

}  // namespace

const char* ModelName() { return theVarMgr().GetVar(kModelName); }

const char* LanguageTarget() { return theVarMgr().GetVar(kLanguageTarget); }

bool NoAdaKeywords() { return IsTrue(kNoAdaKeywords); }

bool NoCxxKeywords() { return IsTrue(kNoCxxKeywords); }

bool NoJavaKeywords() { return IsTrue(kNoJavaKeywords); }

bool UseNamespaces() { return IsTrue(kUseNamespaces); }

const char* DsmSearchPath() { return theVarMgr().GetVar(kDsmSearchPath); }

void SetCompileStatusText(const char* status) { theVarMgr().SetVar(kCompileStatus, status); }

void SetBadToken(int offset, int length, int line, const char* file) {
    AVarMgr& vars = theVarMgr();
    vars.SetVar(kBadTokenOffset, AString::FromInt(offset).Text());
    vars.SetVar(kBadTokenLength, AString::FromInt(length).Text());
    vars.SetVar(kBadTokenLine, AString::FromInt(line).Text());
    vars.SetVar(kBadFile, file);
}

void SetDsmHasUids(bool hasUids) { theVarMgr().SetVar(kDsmHasUids, hasUids ? "true" : "false"); }

const char* TemplatePath() { return theVarMgr().GetVar(kCGenTemplate); }

const char* OutputDirectory() { return theVarMgr().GetVar(kCGenOutdir); }

void SetOutputDirectory(const char* directory) { theVarMgr().SetVar(kCGenOutdir, directory); }

const char* TemplateSearchPath() { return theVarMgr().GetVar(kTemSearchPath); }

bool StripReturns() { return IsTrue(kStripReturns); }

bool TraceTemLines() { return IsTrue(kTraceTemLines); }

bool ShowFileNames() { return IsTrue(kShowFileNames); }

bool ShowGenSummary() { return IsTrue(kShowGenSummary); }

void SetShowGenSummary(bool show) { theVarMgr().SetVar(kShowGenSummary, show ? "true" : "false"); }

bool MakeBackupFiles() { return IsTrue(kMakeBackupFiles); }

const char* BackupFileMap() { return theVarMgr().GetVar(kBackupFileMap); }

bool DoingBatchGen() { return IsTrue(kDoingBatchGen); }

void SetDoingBatchGen(bool batch) { theVarMgr().SetVar(kDoingBatchGen, batch ? "true" : "false"); }

const char* OutPath() { return theVarMgr().GetVar(kOutPath); }

void SetCodegenStatus(const char* status) { theVarMgr().SetVar(kCodegenStatus, status); }

void SetOutPath(const char* path) { theVarMgr().SetVar(kOutPath, path); }

const char* ObjText() { return theVarMgr().GetVar(kObjText); }

void SetObjText(const char* text) { theVarMgr().SetVar(kObjText, text); }

void SetSuppressMessages(bool suppress) {
    theVarMgr().SetVar(kSuppressMessages, suppress ? "true" : "false");
}

const char* Setvar(int number) {
    return theVarMgr().GetVar((kSetvarPrefix + std::to_string(number)).c_str());
}

}  // namespace evar
