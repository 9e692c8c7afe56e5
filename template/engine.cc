#include "template/engine.h"

#include <new>

#include "importers/importer_state.h"
#include "model/published_vars.h"

TemplateState& theTemplateState() {
    static TemplateState* state = new TemplateState;
    return *state;
}

void ResetTemplateState() {
    TemplateState& state = theTemplateState();
    state.standingRun.outputFile.Close();
    const GenOutputFatalHandler handler = state.fatalHandler;
    // Rebuilt in place, so references handed out earlier stay valid.
    state.~TemplateState();
    new (&state) TemplateState;
    state.fatalHandler = handler;
}

VexoEngine::VexoEngine()
    : foundation(theFoundationState()), model(theModelState()), templ(theTemplateState()) {}

void VexoEngine::Reset() {
    // Upper layers first: closing the output file still reaches the model.
    ResetTemplateState();
    ResetModelState();
    imp::ResetImporterState();
    ResetFoundationState();
    ReleaseUnusedNames();
}

VexoEngine& theEngine() {
    static VexoEngine* engine = new VexoEngine;
    return *engine;
}
