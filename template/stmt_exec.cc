// Execution of the control, loop, text-line, ".file", ".set_return_value" and
// module statements, and the module search.

#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/astring.h"
#include "foundation/charset.h"
#include "foundation/engine_vars.h"
#include "foundation/istr.h"
#include "foundation/messages.h"
#include "foundation/strarray.h"
#include "foundation/symtab.h"
#include "model/model_obj.h"
#include "template/conditions.h"
#include "template/directives.h"
#include "template/generation.h"
#include "template/generation_run.h"
#include "template/output_file.h"
#include "template/references.h"
#include "template/tem_statements.h"
#include "template/tem_strings.h"
#include "template/template_state.h"

namespace {

class ModuleIndexScope {
public:
    /// Builds the run's index when `block` is the root of the run and none is built.
    ModuleIndexScope(GenerationRun& run, const TemBlockStmt* block, const TemBlockStmt* top)
        : index_(run.moduleIndex) {
        ModuleIndex& index = index_;
        if (block != top || index.top != nullptr) return;
        owner_ = true;
        index.top = top;
        TIterator<TemStmt> it(top->body);
        for (TemStmt* stmt = it.First(); stmt; stmt = it.Next()) {
            if (stmt->Kind() != TemKind::Module) continue;
            auto* module = static_cast<TemModuleStmt*>(stmt);
            index.byName.emplace(module->moduleName.View(), module);  // the first of a name wins
        }
    }
    ~ModuleIndexScope() {
        if (!owner_) return;
        ModuleIndex& index = index_;
        index.top = nullptr;
        index.byName.clear();
    }
    ModuleIndexScope(const ModuleIndexScope&) = delete;
    ModuleIndexScope& operator=(const ModuleIndexScope&) = delete;

private:
    ModuleIndex& index_;
    bool owner_ = false;
};

// Executes the statements of a list in order; module definitions never run in place.
// They are walked in `inOrder`, a copy of the list made on its first run: a list is
// complete once its template is loaded, so a copy of another length is out of date.
void ExecuteList(const TPtrList<TemStmt>& list, std::vector<TemStmt*>& inOrder,
                 VexoGenerationContext& context) {
    if (inOrder.size() != static_cast<size_t>(list.Count())) {
        inOrder.clear();
        TIterator<TemStmt> it(list);
        for (TemStmt* stmt = it.First(); stmt; stmt = it.Next()) inOrder.push_back(stmt);
    }
    // By index: a statement run from here may run this list again.
    for (size_t i = 0; i < inOrder.size(); ++i) {
        TemStmt* stmt = inOrder[i];
        if (stmt->kind == TemKind::Module) continue;
        if (!SpendStep(*context.run)) return;
        stmt->Execute(context);
    }
}

// A scope of its own on the run's symbol table for the life of the object.
class PushedScope {
public:
    explicit PushedScope(ASymTable* table) : table_(table) {
        if (table_) table_->PushScope(&scope_);
    }
    ~PushedScope() {
        if (table_) table_->PopScope();
    }
    PushedScope(const PushedScope&) = delete;
    PushedScope& operator=(const PushedScope&) = delete;

private:
    ASymTable* table_;
    ANamedSymList scope_;
};

// The existing interned name of a text, so that looking up an argument never
// adds pool entries; false when no name of that text exists.
bool IsKnownName(const AString& text) { return theIStrPool().Get(text.Text()) != nullptr; }

// The module then writes the parameter's references as they stand: most likely the argument
// is misspelt. Once per calling line.
void WarnArgumentNamesNothing(VexoGenerationContext& caller, const AString& module,
                              const AString& param, const AString& arg) {
    AString text = FormatMessage("Template line %s.  '%s' names nothing to pass to module '%s'",
                                 AString::FromInt(caller.currentLine), arg, module);
    text += FormatMessage("; its parameter '%s' is left undefined.", param);
    text += FormatMessage("\n   in template file '%s'", AString(evar::TemplatePath()));
    if (caller.run->warnedOnce.insert(std::string(text.View())).second) ReportWarning(text);
}

// One argument of a module call, given to parameter `param` of the new context; false when
// it names nothing.
bool PassArgument(VexoGenerationContext& caller, VexoGenerationContext& callee,
                  const AString& param, const AString& arg) {
    if (arg.StartsWith("\"")) {
        const int n = arg.Length();
        AString value = n >= 2 ? AString(arg, StrRange{1, n - 2}) : AString();
        if (value.StartsWith("=") || value.StartsWith("+") || value.StartsWith("-"))
            value = ApplySetvarArithmetic(AString("0"), value);
        callee.SetValue(param, value);
        return true;
    }
    if (IsKnownName(arg)) {
        const IStr name(arg);
        if (DsmModelObj* object = caller.boundObjects.Get(name)) {
            callee.boundObjects.Set(IStr(param), object);
            return true;
        }
    }
    if (const char* text = caller.FindValue(arg)) {
        const AString value(text);  // the callee's list may be the one that holds it
        callee.SetValue(param, value);
        return true;
    }
    if (caller.symTable != nullptr && IsKnownName(arg)) {
        if (ANamedSym* sym = caller.symTable->Find(IStr(arg))) {
            callee.SetValue(param, sym->GetValue());
            return true;
        }
    }
    return false;
}

}  // namespace

TemModuleStmt* FindModule(const VexoGenerationContext& context, std::string_view name) {
    const ModuleIndex& index = context.run->moduleIndex;
    if (context.topBlock != nullptr && index.top == context.topBlock) {
        auto found = index.byName.find(name);
        return found == index.byName.end() ? nullptr : found->second;
    }
    return FindModule(context.topBlock, name);
}

TemModuleStmt* FindModule(const TemBlockStmt* top, std::string_view name) {
    if (top == nullptr) return nullptr;
    TIterator<TemStmt> it(top->body);
    for (TemStmt* stmt = it.First(); stmt; stmt = it.Next()) {
        if (stmt->Kind() != TemKind::Module) continue;
        auto* module = static_cast<TemModuleStmt*>(stmt);
        if (module->moduleName.View() == name) return module;
    }
    return nullptr;
}

void TemCompoundStmt::ExecuteBody(VexoGenerationContext& context) {
    ExecuteList(body, bodyInOrder, context);
}

void TemBlockStmt::Execute(VexoGenerationContext& context) {
    ModuleIndexScope modules(*context.run, this, context.topBlock);
    if (TemStmt::IsConditionTrue(context))
        ExecuteList(body, bodyInOrder, context);
    else
        ExecuteList(elsePart, elseInOrder, context);
}

void TemMultiblockStmt::Execute(VexoGenerationContext& context) {
    if (!TemStmt::IsConditionTrue(context)) return;
    TIterator<TemStmt> it(body);
    for (TemStmt* item = it.First(); item; item = it.Next()) {
        if (item->IsConditionTrue(context)) {
            item->Execute(context);
            return;
        }
    }
    if (defaultBlock) defaultBlock->Execute(context);
}

void TemSimpleStmt::Execute(VexoGenerationContext& context) {
    if (!condition.IsEmpty() && !IsConditionTrue(context)) return;
    int32_t write = 1;
    int32_t lineEnd = 1;

    // The work buffer is lent out for the evaluation: a module called from a
    // reference may execute this very statement again.
    AString expanded(std::move(expandedText));
    expanded.TruncateOrReserve(0);
    // Also before the expansion, so that a module called from a reference
    // on this line quotes it.
    context.currentLine = line;
    // Whether the first two characters, and the last, are the template's own
    // text: what a reference yields never makes a directive or a continuation.
    bool leadOwn = true;
    bool lastOwn = false;
    // Only a line that opens a file asks where the folders of its name come from.
    const bool opensFile = directiveFixed && directive != nullptr &&
                           (directive->name == "$$NEWFILE" || directive->name == "$$APPENDFILE");
    if (opensFile) context.folderReference = AString();
    for (TemStringPart* part : text.sequence) {
        const int before = expanded.Length();
        AppendPartValue(*part, expanded, context, 0);
        if (opensFile) NoteFolderValue(*part, expanded, before, context);
        if (expanded.Length() == before) continue;
        const bool own = part->IsConstant();
        if (before < 2 && !own) leadOwn = false;
        lastOwn = own;
    }

    context.currentLine = line;
    const char first = expanded.Text()[0];
    if ((first == '$' || first == '*') && leadOwn) {
        if (directiveFixed)
            ExecuteDirectiveRow(context, directive, expanded, write);
        else
            ExecuteDirective(context, expanded, write);
    }
    if (opensFile) context.folderReference = AString();
    if (write == 1) {
        const int n = expanded.Length();
        if (n > 0 && expanded.Text()[n - 1] == '\\' && lastOwn) {
            lineEnd = 0;
            expanded.DropLast();
        }
        context.run->outputFile.WriteLineOf(expanded, lineEnd, line);
    }
    endLine = lineEnd;
    expandedText = std::move(expanded);
}

void TemFileStmt::Execute(VexoGenerationContext& context) {
    // Before the name is expanded: its references' messages name this line.
    context.currentLine = line;
    AString name;
    context.folderReference = AString();
    for (TemStringPart* part : fileName.sequence) {
        const int before = name.Length();
        AppendPartValue(*part, name, context, 0);
        NoteFolderValue(*part, name, before, context);
    }
    context.currentLine = line;
    NewFileDirective(context, AString(" ") + name, false, ".file");
}

void TemReturnStmt::Execute(VexoGenerationContext& context) {
    context.currentLine = line;
    AString computed(std::move(value));
    valueText.Evaluate(computed, context, 0);
    context.returnValue = computed;
    value = std::move(computed);
}

void TemForStmt::Execute(VexoGenerationContext& context) {
    context.currentLine = line;
    AString arg;
    argument.Evaluate(arg, context, 0);
    if (WarnUnboundSource(context, sourcePrefix, sourceKey, "element", "the body does not run"))
        return;
    DsmModelObj* source = context.boundObjects.Get(sourcePrefix);
    DsmModelObj* found = source->GetObject(sourceKey, arg.Text());
    if (found == nullptr || found->deleted) return;

    // An outer binding of the same name comes back when the body is done.
    DsmModelObj* outer = context.boundObjects.Get(loopVar);
    {
        PushedScope scope(context.symTable);
        context.boundObjects.Set(loopVar, found);
        ExecuteBody(context);
    }
    context.boundObjects.Set(loopVar, outer);
}

void TemWhileStmt::Execute(VexoGenerationContext& context) {
    PushedScope scope(context.symTable);
    while (SpendStep(*context.run) && IsFilterTrue(*this, context)) ExecuteBody(context);
}

void TemModuleStmt::Execute(VexoGenerationContext& context) {
    const StrArray* args = context.moduleArgs;
    const int n = args ? args->Count() : 0;
    const int p = paramNames.Count();
    const int32_t depthLimit = context.run->limits.moduleDepth;
    if (context.moduleDepth >= depthLimit) {
        // A module that recurses without end would repeat this millions of times.
        if (!context.run->refusedModules.emplace(moduleName.View()).second) return;
        ReportError(
            "The call of module '%s' on template line %s is nested more than %s calls deep; it "
            "is refused.",
            moduleName, AString::FromInt(context.currentLine), AString::FromInt(depthLimit));
        return;
    }
    if (n < p) {
        auto counted = [](int count, const char* word) {
            AString text = AString::FromInt(count) + " " + word;
            if (count != 1) text.AppendChar('s');
            return text;
        };
        ReportTemplateLineError(
            context, FormatMessage("The call of module '%s' gives %s for its %s; the module "
                                   "does not run.",
                                   moduleName, counted(n, "argument"), counted(p, "parameter")));
        return;
    }

    VexoGenerationContext callee(*context.run);
    callee.CopyForModuleCall(context);
    for (int i = 0; i < n; ++i) {
        const AString& arg = args->GetAt(i);
        if (i < p) {
            if (!PassArgument(context, callee, paramNames.GetAt(i), arg))
                WarnArgumentNamesNothing(context, moduleName, paramNames.GetAt(i), arg);
        } else if (IsKnownName(arg)) {
            // Extra arguments pass object bindings through under their own names.
            const IStr name(arg);
            callee.boundObjects.Set(name, context.boundObjects.Get(name));
        }
    }
    {
        PushedScope scope(context.symTable);
        ExecuteBody(callee);
    }
    context.returnValue = callee.returnValue;
}
