/*
 * Implements the text store: SetVar adds, replaces or, given a null value, erases an entry,
 * keeping count in step; GetVar returns the stored text or "".
 */
#include "foundation/varmgr.h"

#include "foundation/foundation_state.h"

AVarMgr::AVarMgr() = default;
AVarMgr::~AVarMgr() = default;

void AVarMgr::SetVar(const char* name, const char* value) {
    if (!name) return;
    std::string_view key(name);
    auto it = map_.find(key);
    if (!value) {
        if (it != map_.end()) {
            map_.erase(it);
            // count falls only when an entry really goes, so removing an undefined name leaves it
            // unchanged.
            --count;
        }
        return;
    }
    if (it != map_.end()) {
        it->second.assign(value);
    } else {
        map_.emplace(std::string(key), std::string(value));
        ++count;
    }
}

const char* AVarMgr::GetVar(const char* name) const {
    // A null name is looked up as "", so it finds only a value stored under the empty name.
    auto it = map_.find(std::string_view(name ? name : ""));
    return it == map_.end() ? "" : it->second.c_str();
}

AVarMgr& theVarMgr() { return theFoundationState().vars; }
