#pragma once
// The changeable state of the template layer: one part of the engine's state
// (template/engine.h aggregates the parts of every layer).

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/astring.h"
#include "foundation/strarray.h"
#include "template/generation.h"
#include "template/output_file.h"

class ASymTable;
class TemBlockStmt;
class TemModuleStmt;

/// The module "$$SETDEFAULTMODULE" named, remembered by name together with the
/// template it was set in, so that a call never reaches into a freed tree: the
/// module is looked up again in the running template, and only in the one it
/// was set in.
struct DefaultModule {
    const TemBlockStmt* top = nullptr;
    const ASymTable* table = nullptr;
    AString name;
};

/// The modules of the template being run, by name. Built when the root block
/// starts executing and dropped when it returns, so it never outlives the tree.
struct ModuleIndex {
    const TemBlockStmt* top = nullptr;
    std::unordered_map<std::string_view, TemModuleStmt*> byName;
};

struct TemplateState {
    GenOutputFile genOutputFile;
    /// Blanks put in front of each generated line.
    int32_t genIndentLevel = 0;
    /// The host's handler for an output that cannot be opened at all; kept
    /// across a reset (it is the host's binding, not state of a run).
    GenOutputFatalHandler fatalHandler = nullptr;
    /// "$$SHELL" detached its children ("/detach").
    bool shellDetached = false;
    /// False: "$$SHELLCMD" starts nothing and reports the command as failed,
    /// for a host that must not start programs.
    bool shellAllowed = true;
    DefaultModule defaultModule;
    /// The module names of the template being loaded.
    StrArray moduleNames;
    ModuleIndex moduleIndex;
    /// The options of the generation in progress ("CGenOutdir" as it found it
    /// is restored at its end).
    GenerationOptions generation;
    /// Buffers lent to one condition evaluation at a time.
    AString conditionBufferSlot;
    AString conditionScratch;
    std::string collapsedCondition;
    /// How deeply the statements being loaded are nested.
    int parseNesting = 0;
    /// Modules whose calls were refused for nesting too deeply in this run.
    std::set<std::string, std::less<>> refusedModules;
    /// Statements and loop turns one run may take before it stops early, for a
    /// host that must bound what a template asks for; 0 (the default): no bound.
    int64_t stepLimit = 0;
    /// What the run in progress has left of stepLimit.
    int64_t stepsLeft = 0;
    /// Tab stops pad no further than this column, for the same kind of host; 0: no bound.
    int32_t tabstopLimit = 0;
    /// Module calls nested deeper than this are refused.
    int32_t moduleDepthLimit = VexoGenerationContext::kMaxModuleDepth;
};

/// The template part of the default engine; created on first use, never destroyed.
TemplateState& theTemplateState();

/// Counts one statement or loop turn of the run; false once its step limit is used up.
inline bool SpendStep() {
    TemplateState& state = theTemplateState();
    if (state.stepLimit == 0) return true;
    if (state.stepsLeft <= 0) return false;
    --state.stepsLeft;
    return true;
}

/// Closes the output file and returns the part to its start-up state,
/// keeping the host's fatal handler.
void ResetTemplateState();
