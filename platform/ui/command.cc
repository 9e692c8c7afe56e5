/*
 * Dispatches command ids along a chain of targets. Each target maps an id to a run handler and an
 * update handler, and the routing functions ask the targets in chain order until one answers.
 */
#include "platform/ui/command.h"

namespace ui {

bool CommandTarget::RunCommand(int id) const {
    auto it = entries_.find(id);
    if (it == entries_.end() || !it->second.run) return false;
    // A copy: the handler may replace its own entry while it runs.
    Handler run = it->second.run;
    run();
    return true;
}

bool CommandTarget::UpdateCommand(int id, CommandState& state) const {
    auto it = entries_.find(id);
    if (it == entries_.end()) return false;
    // The reset stops fields set by an earlier target in RouteUpdate from leaking into this one.
    state = CommandState{};
    if (it->second.update) {
        it->second.update(state);
        return true;
    }
    return static_cast<bool>(it->second.run);
}

bool RouteCommand(std::span<const CommandTarget* const> chain, int id) {
    for (const CommandTarget* t : chain)
        if (t && t->RunCommand(id)) return true;
    return false;
}

CommandState RouteUpdate(std::span<const CommandTarget* const> chain, int id) {
    CommandState state;
    for (const CommandTarget* t : chain)
        if (t && t->UpdateCommand(id, state)) return state;
    // No target knew the id, so the command shows grey.
    state.enabled = false;
    return state;
}

}  // namespace ui
