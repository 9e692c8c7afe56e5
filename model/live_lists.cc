#include "model/live_lists.h"

#include <vector>

#include "model/dsm_model.h"

void LiveListCore::Leave(void* element) {
    ++dead_[element];
    ++deadCount_;
    if (2 * deadCount_ > list_.Count()) Purge();
}

void LiveListCore::Purge() {
    std::vector<void*> live;
    live.reserve(
        static_cast<size_t>(list_.Count() - deadCount_ > 0 ? list_.Count() - deadCount_ : 0));
    APtrIterator it(list_);
    for (void* p = it.First(); p; p = it.Next()) {
        auto d = dead_.find(p);
        if (d != dead_.end() && d->second > 0)
            --d->second;
        else
            live.push_back(p);
    }
    list_.Clear();
    for (void* p : live) list_.Append(p);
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
