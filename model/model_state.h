#pragma once
// The changeable state of the model layer: one part of the engine's state
// (template/engine.h aggregates the parts of every layer).

#include "foundation/astring.h"
#include "model/compile_options.h"
#include "model/dsm_parser.h"

struct ModelState {
    /// The parser and, in it, the current model (owned by the parser).
    DsmParser parser;
    /// The result of the last DsmFormatter::Format and its indentation level.
    AString formatterOutput;
    int formatterLevel = 0;
    CompileStatus compileStatus = CompileStatus::kOk;
    /// The text published as the version of the generator.
    AString versionText{"VEXOB 3.8.75"};
};

/// The model part of the default engine; created on first use, never destroyed.
ModelState& theModelState();

/// Drops the current model and returns the part to its start-up state.
void ResetModelState();
