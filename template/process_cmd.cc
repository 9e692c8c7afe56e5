/*
 * Runs engine commands by name. process_cmd stores the given name/value pairs as variables of the
 * current engine, then DispatchCommand looks the name up in kCommandTable and calls its function.
 * CompileObjDefs parses the model file named by the compile options, or adds built-in types to the
 * model already in the parser for "internal". It then warns, checks semantics, resolves
 * references, names the model and publishes the status, which CompileModelCommand reads back.
 * GenerateCode runs generation on whatever model the parser holds.
 */
#include "template/process_cmd.h"

#include <cstring>
#include <string>
#include <string_view>

#include "foundation/astring.h"
#include "foundation/engine_vars.h"
#include "foundation/file.h"
#include "foundation/istr.h"
#include "foundation/messages.h"
#include "foundation/varmgr.h"
#include "model/compile_options.h"
#include "model/dsm_parser.h"
#include "model/formatter.h"
#include "model/model_warnings.h"
#include "model/object_model.h"
#include "model/published_vars.h"
#include "template/engine_state.h"
#include "template/generation.h"

namespace {

// The model name that selects the model already in the parser instead of a file.
constexpr const char kInternalModel[] = "internal";

void FormatObjText(VexoEngine&) {
    const AString text(evar::ObjText());
    // Empty text is left untouched; the formatter never runs on it.
    if (text.IsEmpty()) return;
    DsmFormatter formatter;
    const AString result(formatter.Format(text.Text()));
    evar::SetObjText(result.Text());
}

// The model's name from its file: after the last separator, before the last
// dot of the file name.
IStr ModelNameFromPath(std::string_view path) {
    // Both separators count: "dir\\sub/Car.dsm" gives "Car", "a.tar.gz" gives "a.tar", and a name
    // without a dot stays whole.
    const size_t sep = path.find_last_of("\\/");
    std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return IStr(AString(std::string(name).c_str()));
}

bool HoldsNoElement(const DsmObjectModel& model) {
    return model.objects.IsEmpty() && model.namespaces.IsEmpty() && model.functions.IsEmpty() &&
           model.states.IsEmpty() && model.instances.IsEmpty() && model.events.IsEmpty() &&
           model.foreignDefs.IsEmpty() && model.pragmas.IsEmpty() && model.literals.IsEmpty() &&
           model.processes.IsEmpty();
}

void CompileObjDefs(VexoEngine& engine) {
    DsmParser& parser = engine.model.parser;
    const CompileOptions options = CompileOptions::FromEngineVars();
    const AString& modelName = options.modelName;
    const bool internal = modelName == kInternalModel;

    // No parse runs for "internal", so the branch below sees the result's default status.
    ParseResult result;
    if (!internal) {
        result = parser.ParseFile(modelName.Text(), engine.FileSystem());
    } else if (DsmObjectModel* model = parser.model) {
        parser.AddBuiltinTypes(model, options.languageTarget.Text());
    }

    if (result.Ok()) {
        DsmObjectModel* model = parser.model;
        if (!model) {
            // "internal" without a model installed by the host: nothing to compile.
            result.status = CompileStatus::kFileError;
        } else {
            // Before the checks, which bind members to foreign types by their kinds. A
            // model read from a file had its transitions checked as it was read.
            WarnModel(*model, internal);
            // An empty or comment-only file compiles, but is seldom what was meant.
            if (!internal && HoldsNoElement(*model))
                ReportWarning(
                    "The model file '%s' holds no element; the template runs on an "
                    "empty model.",
                    AbsolutePath(modelName));
            if (model->CheckSemantics()) {
                model->ResolveReferences();
                // An "internal" model keeps the name it already has.
                if (!internal) model->SetName(ModelNameFromPath(modelName.View()));
            } else {
                result.status = CompileStatus::kSemanticError;
            }
        }
    }
    // Published on every path, errors included, so LastCompileStatus reflects this call.
    PublishCompileResult(result);
}

void GenerateCode(VexoEngine& engine) {
    // Without a model, nothing is generated and nothing is reported.
    if (DsmObjectModel* model = engine.model.parser.model)
        RunCodeGeneration(model, engine.FileSystem());
}

// Does nothing itself: RunCommand has already stored the pairs before dispatch.
void SetVar(VexoEngine&) {}

// "END" is a sentinel: FindCommand stops there, so its null function is never called.
constexpr CommandRow kCommandTable[] = {
    {"FormatObjText", FormatObjText},
    {"CompileObjDefs", CompileObjDefs},
    {"GenerateCode", GenerateCode},
    {"SetVar", SetVar},
    {"END", nullptr},
};

}  // namespace

const CommandRow* FindCommand(const char* name) {
    if (!name) return nullptr;
    for (const CommandRow& row : kCommandTable) {
        if (std::strcmp(row.name, "END") == 0) break;
        if (std::strcmp(row.name, name) == 0) return &row;
    }
    return nullptr;
}

void DispatchCommand(VexoEngine& engine, const char* name) {
    // Overrides any value the pairs or an earlier command set. Resetting again afterwards keeps
    // the command's own setting from outliving it.
    evar::SetSuppressMessages(false);
    if (const CommandRow* row = FindCommand(name))
        row->function(engine);
    else
        ReportError("Command '%s' not recognized - Ignored.", AString(name));
    evar::SetSuppressMessages(false);
    // Hosts compile and generate again and again in one process: the names of the models
    // and templates they are done with go.
    ReleaseUnusedNames();
}

CompileStatus CompileModelCommand() {
    process_cmd("CompileObjDefs");
    return LastCompileStatus();
}

namespace {

void RunCommand(VexoEngine& engine, const char* command, const char* const* pairs) {
    if (pairs) {
        int count = 0;
        while (pairs[count]) ++count;
        if (count % 2 != 0) {
            ReportError("Call made to process_cmd '%s' with odd number of args", AString(command));
            return;
        }
        AVarMgr& vars = engine.foundation.vars;
        for (int i = 0; i < count; i += 2) vars.SetVar(pairs[i], pairs[i + 1]);
    }
    // A null command only stores the pairs.
    if (command) DispatchCommand(engine, command);
}

}  // namespace

void process_cmd(const char* command, const char* const* pairs) {
    RunCommand(CurrentEngine(), command, pairs);
}
