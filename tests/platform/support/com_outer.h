#pragma once
// An outer object for aggregation tests: its own identity and reference
// count, every other interface asked of the aggregated inner object.

#include "platform/com/unknown.h"

class AggregatingOuter final : public com::IUnknown {
public:
    com::HRESULT QueryInterface(const com::IID& iid, void** out) override {
        if (iid == com::IID_IUnknown) {
            *out = this;
            AddRef();
            return com::S_OK;
        }
        return inner->QueryInterface(iid, out);
    }
    std::uint32_t AddRef() override { return ++refs; }
    std::uint32_t Release() override { return --refs; }

    std::uint32_t refs = 1;
    com::IUnknown* inner = nullptr;  // the non-delegating IUnknown, owned by the test
};
