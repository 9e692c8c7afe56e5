#include "model/published_lists.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "model/dsm_model.h"
#include "model/model_state.h"
#include "model/published_names.h"
#include "model/published_vars.h"

// An element keeps one published list per prefix it was asked under. `variables` holds the
// list of one prefix (the "home" prefix); lists of further prefixes live here. A template
// that visits the same element under two names at once (nested iterators) then keeps both
// scopes intact, and a list that is pushed is never cleared by a prefix switch.

struct DsmModelObj::PrefixedVariables {
    AString homePrefix;  // the prefix of the home list
    std::vector<std::pair<AString, std::unique_ptr<ANamedSymList>>> others;
    ANamedSymList* current = nullptr;  // the list of variablesPrefix
};

void DsmModelObj::PrefixedVariablesDeleter::operator()(PrefixedVariables* lists) const {
    delete lists;
}

namespace {

bool IsFree(const ANamedSymList& list) { return list.IsEmpty() && list.UseCount() == 0; }

// The key tuples loop tails refer to, never freed: a template uses a few.
std::vector<LoopSymbolKeys>& AllKeys() {
    static auto* all = new std::vector<LoopSymbolKeys>;
    return *all;
}

const LoopSymbolKeys& KeysAt(uint32_t index) { return AllKeys()[index]; }

// Loop symbols of freed lists (see ReleaseKeepingLoopSymbols). A record exists only while
// its element's home list is released and no further prefix is in use; the element's
// hasLoopTail bit spares the lookup for the others.
LoopTailTable& LoopTails() { return theModelState().loopTails; }

}  // namespace

bool HasLoopTail(const DsmModelObj& e) {
    return e.hasLoopTail && e.variablesReleased && LoopTails().Find(&e) != nullptr;
}

namespace {

void DropLoopTail(DsmModelObj& e) {
    if (!e.hasLoopTail) return;
    e.hasLoopTail = 0;
    LoopTails().Take(&e);
}

/// The texts DefineLoopSymbols gives the four symbols.
struct LoopValues {
    LoopValues(bool first, bool last, int32_t position)
        : texts{BoolText(first && last), BoolText(first), BoolText(last), digits} {
        const auto end = std::to_chars(digits, digits + sizeof digits - 1, position).ptr;
        *end = '\0';
    }
    char digits[16];
    const char* texts[4];
};

}  // namespace

void RestoreLoopTail(DsmModelObj& e, ANamedSymList& list) {
    e.hasLoopTail = 0;
    LoopTail tail;
    if (!LoopTails().Take(&e, &tail)) return;
    const LoopValues values(tail.First(), tail.Last(), tail.position);
    const LoopSymbolKeys& keys = KeysAt(tail.Keys());
    for (int i = 0; i < 4; ++i) list.Append(new ANamedSym(keys.names[i], values.texts[i]));
}

namespace {

// Home lists freed by a release, kept empty for the next element: a walk frees one list
// and makes one per element, and a visit that ends frees the lists it kept (at most
// VisitReleases::kKept) at once.
constexpr size_t kSpareLists = 64;

std::vector<std::unique_ptr<ANamedSymList>>& SpareLists() {
    thread_local std::vector<std::unique_ptr<ANamedSymList>> spare;
    return spare;
}

void FreeHomeList(DsmModelObj& e) {
    auto& spare = SpareLists();
    std::unique_ptr<ANamedSymList> list = e.TakeHomeVariables();
    if (spare.size() >= kSpareLists || list->UseCount() != 0) return;
    list->Clear();
    list->MarkFilled(false);
    spare.push_back(std::move(list));
}

ANamedSymList& HomeList(DsmModelObj& e) {
    if (ANamedSymList* list = e.HomeVariables()) return *list;
    auto& spare = SpareLists();
    std::unique_ptr<ANamedSymList> list;
    if (spare.empty()) {
        list = std::make_unique<ANamedSymList>();
    } else {
        list = std::move(spare.back());
        spare.pop_back();
    }
    ANamedSymList& home = *list;
    e.SetHomeVariables(std::move(list));
    return home;
}

bool HomeIsFree(const DsmModelObj& e) {
    const ANamedSymList* list = e.HomeVariables();
    return !list || IsFree(*list);
}

}  // namespace

namespace {

/// The prefixes last asked for: a walk asks each of its elements under one prefix (and the
/// walks nested in it under a few more), which is then interned once and compared by index.
/// The names are held, so a text at the address of a kept name's text is that name.
class AskedPrefixes {
public:
    /// The prefix of a non-empty text; valid until the next call.
    const PrefixRef& Get(const char* prefix) {
        for (auto& kept : kept_)
            if (kept.name.Text() == prefix) return kept.ref;
        for (auto& kept : kept_)
            if (std::strcmp(kept.name.Text(), prefix) == 0) return kept.ref;
        last_ = (last_ + 1) % kKept;
        kept_[last_].name = RecentName(prefix);
        kept_[last_].ref = kept_[last_].name;
        return kept_[last_].ref;
    }

private:
    static constexpr unsigned kKept = 4;
    struct Kept {
        IStr name;
        PrefixRef ref;
    };
    Kept kept_[kKept];
    unsigned last_ = 0;
};

// At namespace scope, so that the hot path tests no guard; nothing asks for a prefix
// while statics are made or destroyed.
AskedPrefixes asked;

const PrefixRef& Asked(const char* prefix) { return asked.Get(prefix); }

void RememberPrefix(DsmModelObj& e, const char* prefix) {
    if (prefix[0] != '\0')
        e.variablesPrefix = Asked(prefix);
    else
        e.variablesPrefix = RecentName(prefix);
}

}  // namespace

bool UsesPrefix(const DsmModelObj& e, const char* prefix) {
    // A text names one string, but the empty text either of two (none and IStr("")).
    if (prefix[0] != '\0') return e.variablesPrefix.Same(Asked(prefix));
    return e.variablesPrefix.Str().IsEmpty();
}

ANamedSymList& CurrentList(DsmModelObj& e) {
    return e.Prefixed() ? *e.Prefixed()->current : HomeList(e);
}

void SelectPrefix(DsmModelObj& e, const char* prefix) {
    if (!e.Prefixed()) {
        // A list kept after its visit (for a later walk under the same prefix) goes as it
        // would have at the end of the visit, rather than making room for a second prefix.
        if (!HomeIsFree(e)) e.ReleaseVariables();
        if (HomeIsFree(e)) {
            RememberPrefix(e, prefix);
            return;
        }
        e.More().prefixedVariables.reset(new DsmModelObj::PrefixedVariables);
        e.Prefixed()->homePrefix = e.variablesPrefix.Str();
        e.Prefixed()->current = &HomeList(e);
    }
    auto& pv = *e.Prefixed();
    ANamedSymList* target = nullptr;
    if (pv.homePrefix.EqualsText(prefix)) {
        target = &HomeList(e);
    } else {
        for (auto& other : pv.others)
            if (other.first.EqualsText(prefix)) {
                target = other.second.get();
                break;
            }
    }
    if (!target) {
        // Reuse a list that is neither filled nor pushed before making a new one.
        if (HomeIsFree(e)) {
            pv.homePrefix.AssignText(prefix);
            target = &HomeList(e);
        } else {
            for (auto& other : pv.others)
                if (IsFree(*other.second)) {
                    other.first.AssignText(prefix);
                    target = other.second.get();
                    break;
                }
        }
        if (!target) {
            pv.others.emplace_back(AString(prefix), std::make_unique<ANamedSymList>());
            target = pv.others.back().second.get();
        }
    }
    pv.current = target;
    RememberPrefix(e, prefix);
}

ANamedSymList& ListOfPrefix(DsmModelObj& e, const char* prefix, bool& refill) {
    if (IsDot(prefix)) {
    } else if (prefix[0] != '\0') {
        const PrefixRef& asked = Asked(prefix);
        if (!e.variablesPrefix.Same(asked)) {
            // Loop symbols kept for the released list belong to its prefix: fill it again, so
            // that another prefix gets a list of its own, as while the list was kept.
            if (HasLoopTail(e)) {
                e.PinReleasedVariables();
                SelectPrefix(e, prefix);
            } else if (!e.Prefixed() && !e.HomeVariables()) {
                e.variablesPrefix = asked;  // no list to keep apart: mostly a fresh element
            } else {
                SelectPrefix(e, prefix);
            }
        }
    } else if (!UsesPrefix(e, prefix)) {
        if (HasLoopTail(e)) e.PinReleasedVariables();
        SelectPrefix(e, prefix);
    }
    refill = e.variablesReleased;
    e.variablesReleased = false;
    return CurrentList(e);
}

namespace {

/// Calls fn(list, prefix) for every list the element keeps (a freed home list is skipped).
template <class Fn>
void ForEachList(DsmModelObj& e, Fn&& fn) {
    if (!e.Prefixed()) {
        if (ANamedSymList* home = e.HomeVariables()) fn(*home, e.variablesPrefix.Str());
        return;
    }
    auto& pv = *e.Prefixed();
    fn(HomeList(e), pv.homePrefix);
    for (auto& other : pv.others) fn(*other.second, other.first);
}

/// Fills a pushed list again at once (through GetVariables with "."), so that the scope
/// shows the element's present state.
void RebuildPushed(DsmModelObj& e, ANamedSymList& list, const AString& prefix) {
    if (!e.Prefixed()) {
        e.GetVariables(".");
        return;
    }
    auto& pv = *e.Prefixed();
    ANamedSymList* savedList = pv.current;
    IStr savedPrefix = e.variablesPrefix.Get();
    pv.current = &list;
    e.variablesPrefix = IStr(prefix);
    e.GetVariables(".");
    pv.current = savedList;
    e.variablesPrefix = savedPrefix;
}

}  // namespace

ANamedSymList* DsmModelObj::GetVariables(const char*) { return &HomeList(*this); }

void DsmModelObj::RefreshVariables() {
    if (DsmObjectModel* model = CurrentDsmModel(); model && model->bulkUpdate) return;
    DropLoopTail(*this);
    variablesReleased = false;
    ForEachList(*this, [this](ANamedSymList& list, const AString& prefix) {
        list.ForgetRelease();
        // A pushed list left empty by the filter is filled again too: what changed may be
        // just what the template reads of the element.
        if (list.IsEmpty() && list.UseCount() == 0) return;
        list.Clear();
        if (list.UseCount() > 0) RebuildPushed(*this, list, prefix);
    });
}

void DsmModelObj::ReleaseVariables() {
    if (!Prefixed()) {
        // Alone, the home list can go: nothing outside a pushed scope keeps a pointer to it.
        const ANamedSymList* home = HomeVariables();
        if (home && home->UseCount() == 0 && !home->IsEmpty() && home->AsFilled()) {
            FreeHomeList(*this);
            variablesReleased = true;
        }
        return;
    }
    ForEachList(*this, [](ANamedSymList& list, const AString&) {
        if (list.UseCount() == 0 && !list.IsEmpty() && list.AsFilled()) list.Release();
    });
}

namespace {

uint32_t InternKeys(const LoopSymbolKeys& keys) {
    auto& all = AllKeys();
    for (size_t i = 0; i < all.size(); ++i)
        if (std::equal(std::begin(all[i].names), std::end(all[i].names), std::begin(keys.names)))
            return static_cast<uint32_t>(i);
    all.push_back(keys);
    return static_cast<uint32_t>(all.size() - 1);
}

/// The list holds what it was filled with and then exactly the loop symbols, with the values
/// the walk gave them.
bool IsFilledPlusLoopSymbols(const ANamedSymList& list, const LoopSymbolKeys& keys,
                             const LoopValues& values) {
    if (!list.AsFilledBut(4)) return false;
    int skip = list.Count() - 4;
    int i = 0;
    ANamedSymIterator it(list);
    for (ANamedSym* sym = it.First(); sym; sym = it.Next()) {
        if (skip > 0) {
            --skip;
            continue;
        }
        if (!(sym->GetName() == keys.names[i]) || !sym->GetValue().EqualsText(values.texts[i]))
            return false;
        ++i;
    }
    return i == 4;
}

}  // namespace

void ReleaseKeepingLoopSymbols(DsmModelObj& e, const LoopSymbolKeys& keys, bool first, bool last,
                               int32_t position) {
    ANamedSymList* list = e.HomeVariables();
    if (e.Prefixed() || !list || list->UseCount() != 0) {
        e.ReleaseVariables();
        return;
    }
    const LoopValues values(first, last, position);
    if (!IsFilledPlusLoopSymbols(*list, keys, values)) {
        e.ReleaseVariables();
        return;
    }
    FreeHomeList(e);
    e.variablesReleased = true;
    e.hasLoopTail = 1;
    LoopTails().Put(&e, LoopTail(InternKeys(keys), position, first, last));
}

void ForgetLoopSymbols(DsmModelObj& e) { DropLoopTail(e); }

bool VisitReleases::Defer(DsmModelObj& element) {
    const uint64_t bit = uint64_t{1}
                         << (reinterpret_cast<uintptr_t>(&element) * 0x9E3779B97F4A7C15u >> 58);
    if (seen_ & bit) {
        if (next_ < count_ && kept_[next_] == &element) {
            ++next_;
            return true;
        }
        for (int i = count_ - 1; i >= 0; --i)
            if (kept_[i] == &element) {
                next_ = i + 1;
                return true;
            }
    }
    if (count_ == kKept) return false;
    seen_ |= bit;
    kept_[count_++] = &element;
    return true;
}

void VisitReleases::Release() {
    while (count_ > 0) kept_[--count_]->ReleaseVariables();
    seen_ = 0;
    next_ = 0;
}

void VisitReleases::ReleaseAll() {
    for (VisitReleases* v = innermost_; v; v = v->outer_) v->Release();
}

void DsmModelObj::PinReleasedVariables() {
    // A list left filled by a visit that ended would have been released by now.
    VisitReleases::ReleaseAll();
    if (variablesReleased && !HomeVariables() && !Prefixed()) {
        GetVariables(variablesPrefix.Text());
        HomeVariables()->MarkFilled(false);
        return;
    }
    ForEachList(*this, [this](ANamedSymList& list, const AString& prefix) {
        if (!list.Released()) return;
        // Filled under its own prefix, the way it was filled before it was released.
        ANamedSymList* savedList = Prefixed() ? Prefixed()->current : nullptr;
        IStr savedPrefix = variablesPrefix.Get();
        if (Prefixed()) Prefixed()->current = &list;
        variablesPrefix = IStr(prefix);
        GetVariables(prefix.Text());
        list.MarkFilled(false);
        if (Prefixed()) Prefixed()->current = savedList;
        variablesPrefix = savedPrefix;
    });
}

void DsmModelObj::PinEmbedders() {
    for (DsmModelObj* e = Embedder(); e; e = e->Embedder()) e->PinReleasedVariables();
}

DsmModelObj* DsmModelObj::Embedder() { return owner; }

void DsmModelObj::ClearVariables() {
    // A pushed scope is filled again at once rather than left empty under the template.
    DropLoopTail(*this);
    variablesReleased = false;
    ForEachList(*this, [this](ANamedSymList& list, const AString& prefix) {
        list.Clear();
        list.ForgetRelease();
        if (list.UseCount() > 0) RebuildPushed(*this, list, prefix);
    });
}
