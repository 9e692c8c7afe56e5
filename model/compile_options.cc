#include "model/compile_options.h"

#include <cstring>

#include "foundation/engine_vars.h"
#include "foundation/varmgr.h"
#include "model/model_state.h"

namespace {

bool IsTrue(const AVarMgr& vars, const char* name) {
    return std::strcmp(vars.GetVar(name), "true") == 0;
}

}  // namespace

const char* CompileStatusText(CompileStatus status) {
    switch (status) {
    case CompileStatus::kOk: return "ok";
    case CompileStatus::kSyntaxError: return "syntax-error";
    case CompileStatus::kSemanticError: return "semantic-error";
    case CompileStatus::kFileError: return "file-error";
    }
    return "ok";
}

void SetCompileStatus(CompileStatus status) {
    theModelState().compileStatus = status;
    theVarMgr().SetVar(evar::kCompileStatus, CompileStatusText(status));
}

CompileStatus LastCompileStatus() { return theModelState().compileStatus; }

CompileOptions CompileOptions::FromEngineVars() {
    const AVarMgr& vars = theVarMgr();
    CompileOptions o;
    o.modelName.AssignText(vars.GetVar(evar::kModelName));
    o.languageTarget.AssignText(vars.GetVar(evar::kLanguageTarget));
    o.dsmSearchPath.AssignText(vars.GetVar(evar::kDsmSearchPath));
    o.noAdaKeywords = IsTrue(vars, evar::kNoAdaKeywords);
    o.noCxxKeywords = IsTrue(vars, evar::kNoCxxKeywords);
    o.noJavaKeywords = IsTrue(vars, evar::kNoJavaKeywords);
    o.useNamespaces = IsTrue(vars, evar::kUseNamespaces);
    return o;
}
