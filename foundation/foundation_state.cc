#include "foundation/foundation_state.h"

#include <new>

FoundationState& theFoundationState() {
    static FoundationState* state = new FoundationState;
    return *state;
}

void ResetFoundationState() {
    FoundationState& state = theFoundationState();
    MsgHandler* handler = state.messageHandler;
    // Rebuilt in place, so references handed out earlier stay valid.
    state.~FoundationState();
    new (&state) FoundationState;
    state.messageHandler = handler;
}
