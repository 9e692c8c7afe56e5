#include "automation/server_state.h"

#include "platform/com/object.h"

namespace vexo::automation {

ServerState::~ServerState() {
    for (com::ClassFactory* f : factories)
        if (f) f->Release();
}

ServerState& theServerState() {
    static ServerState state;  // released when the library unloads
    return state;
}

}  // namespace vexo::automation
