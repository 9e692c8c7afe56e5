#pragma once
// The changeable state of the template layer: one part of the engine's state
// (template/engine_state.h aggregates the parts of every layer).

#include <cstdint>

#include "foundation/strarray.h"
#include "template/generation.h"
#include "template/generation_run.h"
#include "template/output_file.h"

struct TemplateState {
    /// The standing run writes to `fs`, the engine's file system.
    explicit TemplateState(os::FileSystem& fs) : standingRun(fs) {}
    TemplateState(const TemplateState&) = delete;
    TemplateState& operator=(const TemplateState&) = delete;

    /// In force between runs; holds the output file and its counters then.
    GenerationRun standingRun;
    /// The run in progress: standingRun or one that RunCodeGeneration made.
    GenerationRun* run = &standingRun;
    /// The host's handler for an output that cannot be opened at all; kept
    /// across a reset (it is the host's binding, not state of a run).
    GenOutputFatalHandler fatalHandler = nullptr;
    /// "$$SHELL" detached its children ("/detach").
    bool shellDetached = false;
    /// The host's limits, copied into each run when it is made.
    RunLimits limits;
    /// The module names of the template being loaded.
    StrArray moduleNames;
};

/// The template part of the current engine (template/engine_state.h).
TemplateState& theTemplateState();

/// Closes the output file of `state` and returns it to its start-up state,
/// keeping the host's fatal handler.
void ResetTemplateState(TemplateState& state);
