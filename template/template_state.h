#pragma once
// The changeable state of the template layer: one part of the engine's state
// (template/engine.h aggregates the parts of every layer).

#include <cstdint>

#include "foundation/strarray.h"
#include "template/generation.h"
#include "template/generation_run.h"
#include "template/output_file.h"

struct TemplateState {
    /// In force between runs; holds the output file and its counters then.
    GenerationRun standingRun;
    /// The run in progress: standingRun or one that RunCodeGeneration made.
    GenerationRun* run = &standingRun;
    /// The host's handler for an output that cannot be opened at all; kept
    /// across a reset (it is the host's binding, not state of a run).
    GenOutputFatalHandler fatalHandler = nullptr;
    /// "$$SHELL" detached its children ("/detach").
    bool shellDetached = false;
    /// False: "$$SHELLCMD" starts nothing and reports the command as failed,
    /// for a host that must not start programs.
    bool shellAllowed = true;
    /// The module names of the template being loaded.
    StrArray moduleNames;
    /// The options of the generation in progress ("CGenOutdir" as it found it
    /// is restored at its end).
    GenerationOptions generation;
    /// Statements and loop turns one run may take before it stops early, for a
    /// host that must bound what a template asks for; 0 (the default): no bound.
    int64_t stepLimit = 0;
    /// Tab stops pad no further than this column, for the same kind of host; 0: no bound.
    int32_t tabstopLimit = 0;
    /// Module calls nested deeper than this are refused.
    int32_t moduleDepthLimit = VexoGenerationContext::kMaxModuleDepth;
};

/// The template part of the current engine (template/engine.h).
TemplateState& theTemplateState();

/// Counts one statement or loop turn of the run; false once its step limit is used up.
inline bool SpendStep() {
    TemplateState& state = theTemplateState();
    if (state.stepLimit == 0) return true;
    GenerationRun& run = *state.run;
    if (run.stepsLeft <= 0) return false;
    --run.stepsLeft;
    return true;
}

/// Closes the output file of `state` and returns it to its start-up state,
/// keeping the host's fatal handler.
void ResetTemplateState(TemplateState& state);
