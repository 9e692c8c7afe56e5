#pragma once
// The changeable state of the model layer: one part of the engine's state
// (template/engine.h aggregates the parts of every layer).

#include <cstdint>
#include <unordered_map>

#include "foundation/astring.h"
#include "model/compile_options.h"
#include "model/dsm_parser.h"

class DsmModelObj;
struct LoopSymbolKeys;

/// The loop symbols an element had after a visit, for the next fill to bring back once
/// its published list was released.
struct LoopTail {
    const LoopSymbolKeys* keys;  // interned tuple, never freed
    int32_t position;
    bool first;
    bool last;
};

struct ModelState {
    /// Declared before the parser, so that it outlives the elements the parser's model frees.
    std::unordered_map<const DsmModelObj*, LoopTail> loopTails;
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
