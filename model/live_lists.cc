#include "model/live_lists.h"

#include <vector>

#include "model/dsm_model.h"

void LiveListCore::Leave(void* element) {
    ++dead_[element];
    ++deadCount_;
    if (2 * static_cast<size_t>(deadCount_) > entries_.size()) Purge();
}

void LiveListCore::Purge() {
    std::vector<void*> live;
    live.reserve(entries_.size() - static_cast<size_t>(deadCount_));
    for (void* p : entries_) {
        auto d = dead_.find(p);
        if (d != dead_.end() && d->second > 0)
            --d->second;
        else
            live.push_back(p);
    }
    entries_.swap(live);
    // A list that was read is rebuilt; one never read stays without nodes.
    if (synced_ > 0) {
        list_.Clear();
        for (void* p : entries_) list_.Append(p);
        synced_ = entries_.size();
    }
    dead_.clear();
    deadCount_ = 0;
}

// Make every live list before the program's main work begins, so that the lists exist
// ahead of the first element whatever order static objects are built in.
namespace {
struct LiveListsAtStartUp {
    LiveListsAtStartUp() {
        DsmClass::All();
        DsmNamespace::All();
        DsmClassAttr::All();
        DsmFunction::All();
        DsmFunctionParam::All();
        DsmFunctionReturnType::All();
        DsmClassInstance::All();
        DsmState::All();
        DsmStateTx::All();
        DsmStateAction::All();
        DsmProcess::All();
        DsmProcessFlow::All();
        DsmEvent::All();
        DsmPragma::All();
        DsmLiteralText::All();
        DsmForeignDef::All();
    }
} liveListsAtStartUp;
}  // namespace
