/*
 * Implements CreateSnapshotEnum: the items are copied once into a shared, read-only Snapshot, and
 * each SnapshotEnum pairs a shared_ptr to that Snapshot with its own cursor. Clones share the
 * Snapshot but copy the cursor, so walking one never moves another. The copied variants are
 * cleared only when the last enumerator holding the Snapshot goes. Next, Skip, Reset and Clone
 * each hold the call lock while they read or move the cursor.
 */
#include "platform/com/enum_variant.h"

#include <memory>
#include <vector>

#include "platform/com/object.h"

namespace com {

namespace {

// Owns the copied variants; the destructor clears each one, so whatever the copies hold is given
// back when the last enumerator drops the snapshot.
struct Snapshot {
    std::vector<VARIANT> items;
    ~Snapshot() {
        for (VARIANT& v : items) VariantClear(&v);
    }
};

class SnapshotEnum final : public SimpleObject<IEnumVARIANT> {
public:
    SnapshotEnum(std::shared_ptr<const Snapshot> snapshot, std::size_t position)
        : snapshot_(std::move(snapshot)), position_(position) {}

    HRESULT Next(std::uint32_t count, VARIANT* items, std::uint32_t* fetched) override {
        const CallScope call;
        // fetched may be null only when a single item is asked for.
        if (!items || (!fetched && count != 1)) return E_POINTER;
        std::uint32_t done = 0;
        const std::vector<VARIANT>& all = snapshot_->items;
        while (done < count && position_ < all.size()) {
            VariantInit(&items[done]);
            HRESULT hr = VariantCopy(&items[done], &all[position_]);
            // On a failed copy, every item already handed out in this call is cleared and none is
            // reported.
            if (Failed(hr)) {
                for (std::uint32_t i = 0; i < done; ++i) VariantClear(&items[i]);
                if (fetched) *fetched = 0;
                return hr;
            }
            ++done;
            ++position_;
        }
        if (fetched) *fetched = done;
        // Example: 3 items left and count 5 gives 3 copied, fetched 3 and S_FALSE.
        return done == count ? S_OK : S_FALSE;
    }

    HRESULT Skip(std::uint32_t count) override {
        const CallScope call;
        // position_ never passes the end, so left cannot wrap. Example: size 4, position 1,
        // Skip(5) gives left 3, moves the cursor to the end and returns S_FALSE.
        std::size_t left = snapshot_->items.size() - position_;
        if (count > left) {
            position_ = snapshot_->items.size();
            return S_FALSE;
        }
        position_ += count;
        return S_OK;
    }

    HRESULT Reset() override {
        const CallScope call;
        position_ = 0;
        return S_OK;
    }

    HRESULT Clone(IEnumVARIANT** out) override {
        const CallScope call;
        if (!out) return E_POINTER;
        // The clone shares the snapshot and starts at this cursor; after that the two cursors move
        // independently.
        auto* copy = new SnapshotEnum(snapshot_, position_);
        copy->AddRef();
        *out = copy;
        return S_OK;
    }

private:
    const IID& InterfaceId() const override { return IID_IEnumVARIANT; }

    std::shared_ptr<const Snapshot> snapshot_;
    std::size_t position_;
};

}  // namespace

HRESULT CreateSnapshotEnum(const VARIANT* items, std::size_t count, IEnumVARIANT** out) {
    if (!out || (count && !items)) return E_POINTER;
    *out = nullptr;
    auto snapshot = std::make_shared<Snapshot>();
    // resize value-initialises the elements, so if a copy fails, ~Snapshot clears both the filled
    // slots and the untouched ones, and *out stays null.
    snapshot->items.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        HRESULT hr = VariantCopy(&snapshot->items[i], &items[i]);
        if (Failed(hr)) return hr;
    }
    auto* e = new SnapshotEnum(std::move(snapshot), 0);
    e->AddRef();
    *out = e;
    return S_OK;
}

}  // namespace com
