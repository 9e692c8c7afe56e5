/*
 * Caches a publish filter's answers per name, and installs a filter into the shared model state
 * for the lifetime of an ActivePublishFilter. The destructor restores the previous filter, so
 * installs nest, and WantsPublished answers true whenever no filter is installed.
 */
#include "model/publish_filter.h"

#include <utility>

#include "model/model_state.h"
#include "model/published_names.h"

PublishFilter::~PublishFilter() = default;

void PublishFilter::ForgetAnswers() { known_.Clear(); }

bool PublishFilter::Learn(const IStr& name) {
    const bool occurs = Reaches(name);
    // The Answer holds the IStr itself, which keeps the name, and so its address key, alive for as
    // long as the entry exists.
    known_.At({name.Handle()}) = Answer{name, occurs};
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
    // The run counter skips 0 when it wraps, because id 0 means that no filter is installed.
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
