#include "model/publish_filter.h"

#include <utility>

#include "model/model_state.h"
#include "model/published_names.h"

PublishFilter::~PublishFilter() = default;

void PublishFilter::ForgetAnswers() {
    known_.clear();
    knownCount_ = 0;
}

size_t PublishFilter::SlotOf(const std::vector<Answer>& table, const void* handle) {
    const size_t mask = table.size() - 1;
    size_t i =
        static_cast<size_t>((reinterpret_cast<uintptr_t>(handle) * 0x9E3779B97F4A7C15u) >> 32) &
        mask;
    while (table[i].key != nullptr && table[i].key != handle) i = (i + 1) & mask;
    return i;
}

bool PublishFilter::Learn(const IStr& name) {
    const bool occurs = Reaches(name);
    if ((knownCount_ + 1) * 2 > known_.size()) {
        std::vector<Answer> bigger(known_.empty() ? 64 : known_.size() * 2);
        for (Answer& a : known_)
            if (a.key != nullptr) bigger[SlotOf(bigger, a.key)] = std::move(a);
        known_.swap(bigger);
    }
    known_[SlotOf(known_, name.Handle())] = Answer{name.Handle(), name, occurs};
    ++knownCount_;
    return occurs;
}

ActivePublishFilter::ActivePublishFilter(PublishFilter& filter, bool everyVariable) {
    ForgetWantedNames();
    ModelState& state = theModelState();
    previous_ = state.publishFilter;
    previousId_ = state.publishFilterId;
    if (everyVariable || filter.BuildsAll()) {
        state.publishFilter = nullptr;
        state.publishFilterId = 0;
        return;
    }
    if (++state.publishFilterRuns == 0) ++state.publishFilterRuns;
    state.publishFilter = &filter;
    state.publishFilterId = state.publishFilterRuns;
}

ActivePublishFilter::~ActivePublishFilter() {
    ForgetWantedNames();
    ModelState& state = theModelState();
    state.publishFilter = previous_;
    state.publishFilterId = previousId_;
}

bool WantsPublished(const IStr& name) {
    PublishFilter* filter = theModelState().publishFilter;
    return filter == nullptr || filter->Holds(name);
}

void SetTakesSlowPaths(bool on) { theModelState().slowPaths = on; }

bool TakesSlowPaths() { return theModelState().slowPaths; }
