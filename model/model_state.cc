#include "model/model_state.h"

#include <new>

namespace {

// The part of the current engine; null: the program's own.
ModelState* current = nullptr;

ModelState& ProgramState() {
    static ModelState* state = new ModelState;
    return *state;
}

}  // namespace

ModelState& theModelState() { return current ? *current : ProgramState(); }

LiveLists& CurrentLiveLists() { return theModelState().liveLists; }

void UseModelState(ModelState* state) { current = state; }

void ResetModelState(ModelState& state) {
    // Rebuilt in place, so references handed out earlier stay valid; the slow-path
    // option is the host's and stays.
    const bool slowPaths = state.slowPaths;
    state.~ModelState();
    new (&state) ModelState;
    state.slowPaths = slowPaths;
}
