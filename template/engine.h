#pragma once
// The owner of the engine's state. Each layer keeps its changeable state in
// one struct of its own (foundation/foundation_state.h, model/model_state.h,
// template/template_state.h); the engine aggregates the three, and the
// process-wide accessors (theVarMgr(), theDsmParser(), theGenOutputFile(), ...)
// reach the parts of the one default engine.

#include "foundation/foundation_state.h"
#include "model/model_state.h"
#include "template/template_state.h"

class VexoEngine {
public:
    VexoEngine();
    VexoEngine(const VexoEngine&) = delete;
    VexoEngine& operator=(const VexoEngine&) = delete;

    /// Returns every part to its start-up state: the output file is closed,
    /// the current model dropped, every variable, index, buffer and counter
    /// forgotten. The hosts' message sink and fatal handler stay installed.
    void Reset();

    FoundationState& foundation;
    ModelState& model;
    TemplateState& templ;
};

/// The default engine; created on first use, never destroyed.
VexoEngine& theEngine();
