#include "model/model_state.h"

#include <new>

ModelState& theModelState() {
    static ModelState* state = new ModelState;
    return *state;
}

void ResetModelState() {
    ModelState& state = theModelState();
    // Rebuilt in place, so references handed out earlier stay valid.
    state.~ModelState();
    new (&state) ModelState;
}
