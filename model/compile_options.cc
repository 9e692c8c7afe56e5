/*
 * Turns a compile's status into its published text, keeps the last ParseResult in the shared model
 * state and copies its fields into engine variables, and reads a compile's options from the engine
 * variables in one pass.
 */
#include "model/compile_options.h"

#include "foundation/engine_vars.h"
#include "model/model_state.h"

const char* CompileStatusText(CompileStatus status) {
    switch (status) {
    case CompileStatus::kOk: return "ok";
    case CompileStatus::kSyntaxError: return "syntax-error";
    case CompileStatus::kSemanticError: return "semantic-error";
    case CompileStatus::kFileError: return "file-error";
    }
    // Reached only for a value outside the four enumerators, which then reads as success.
    return "ok";
}

void PublishCompileResult(const ParseResult& result) {
    ParseResult& kept = theModelState().compileResult;
    // The address test lets LastCompileResult() itself be republished without copying onto itself.
    if (&kept != &result) kept = result;
    evar::SetCompileStatusText(CompileStatusText(result.status));
    evar::SetBadToken(result.offset, result.length, result.line, result.file.Text());
}

const ParseResult& LastCompileResult() { return theModelState().compileResult; }

CompileOptions CompileOptions::FromEngineVars() {
    CompileOptions o;
    o.modelName.AssignText(evar::ModelName());
    o.languageTarget.AssignText(evar::LanguageTarget());
    o.dsmSearchPath.AssignText(evar::DsmSearchPath());
    o.noAdaKeywords = evar::NoAdaKeywords();
    o.noCxxKeywords = evar::NoCxxKeywords();
    o.noJavaKeywords = evar::NoJavaKeywords();
    o.useNamespaces = evar::UseNamespaces();
    return o;
}
