#include "foundation/foundation_state.h"

#include <new>

namespace {

// The part of the current engine; null: the program's own.
FoundationState* current = nullptr;

FoundationState& ProgramState() {
    static FoundationState* state = new FoundationState;
    return *state;
}

}  // namespace

FoundationState& theFoundationState() { return current ? *current : ProgramState(); }

void UseFoundationState(FoundationState* state) { current = state; }

void ResetFoundationState(FoundationState& state) {
    MsgHandler* handler = state.messageHandler;
    // Rebuilt in place, so references handed out earlier stay valid.
    state.~FoundationState();
    new (&state) FoundationState;
    state.messageHandler = handler;
}
