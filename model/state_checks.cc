#include "model/state_checks.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/messages.h"
#include "model/check_places.h"
#include "model/dsm_model.h"

namespace {

// " (P1, P2)": every place of the uses, a line once; nothing when none has a line.
AString Places(const std::vector<const DsmModelObj*>& uses) {
    AString places, last;
    for (const DsmModelObj* use : uses) {
        if (use->sourceLine <= 0) continue;
        AString place;
        AppendPlaceText(place, *use);
        if (place == last) continue;
        places += places.IsEmpty() ? " (" : ", ";
        places += place;
        last = place;
    }
    return places.IsEmpty() ? places : places + ")";
}

// A set of interned names: the lists checked are short, so the first few live in place and
// a list with none repeated allocates nothing.
class NameSet {
public:
    /// False when the name was in the set already.
    bool Insert(const void* name) {
        if (Contains(name)) return false;
        if (count_ < kInPlace)
            inPlace_[count_++] = name;
        else
            more_.insert(name);
        return true;
    }
    bool Contains(const void* name) const {
        for (size_t i = 0; i < count_; ++i)
            if (inPlace_[i] == name) return true;
        return !more_.empty() && more_.count(name) != 0;
    }
    bool Empty() const { return count_ == 0; }

private:
    static constexpr size_t kInPlace = 16;
    const void* inPlace_[kInPlace] = {};
    size_t count_ = 0;
    std::unordered_set<const void*> more_;
};

// Each name used more than once among the elements, in the order of first use, with
// every element that uses it.
template <typename T>
std::vector<std::vector<const DsmModelObj*>> Repeats(TIterator<T> it) {
    // Most lists hold one element or none, and hardly any repeats a name.
    if (it.First() == nullptr || it.Next() == nullptr) return {};
    NameSet seen;
    bool repeated = false;
    for (T* e = it.First(); e && !repeated; e = it.Next())
        repeated = !seen.Insert(e->name.Handle());
    if (!repeated) return {};
    std::unordered_map<const void*, size_t> index;
    std::vector<std::vector<const DsmModelObj*>> uses;
    for (T* e = it.First(); e; e = it.Next()) {
        auto [at, added] = index.emplace(e->name.Handle(), uses.size());
        if (added) uses.emplace_back();
        uses[at->second].push_back(e);
    }
    std::vector<std::vector<const DsmModelObj*>> repeats;
    for (auto& u : uses)
        if (u.size() > 1) repeats.push_back(std::move(u));
    return repeats;
}

template <typename T>
const AString& NameOf(const DsmModelObj* element) {
    return static_cast<const T*>(element)->name.Str();
}

// Named only for a warning: most transitions give none.
AString TransitionText(const DsmStateTx& tx, const DsmState& state) {
    return AString("The transition '") + tx.event.Str() + " => " + tx.targetState.Str() +
           "' of state '" + state.name.Str() + "'";
}

}  // namespace

void WarnStatesAndEvents(TIterator<DsmState> states, TIterator<DsmEvent> events,
                         const AString& owner) {
    for (const auto& repeat : Repeats(states))
        ReportWarning(AString("The state '") + NameOf<DsmState>(repeat.front()) +
                      "' is used more than once in " + owner + Places(repeat) + ".");
    for (const auto& repeat : Repeats(events))
        ReportWarning(AString("The event '") + NameOf<DsmEvent>(repeat.front()) +
                      "' is used more than once in the events of " + owner + Places(repeat) + ".");

    if (states.First() == nullptr) return;
    NameSet stateNames;
    for (DsmState* s = states.First(); s; s = states.Next()) stateNames.Insert(s->name.Handle());
    for (DsmState* s = states.First(); s; s = states.Next()) {
        TIterator<DsmStateTx> tit = s->Transitions();
        for (DsmStateTx* tx = tit.First(); tx; tx = tit.Next())
            if (!stateNames.Contains(tx->targetState.Handle()))
                ReportWarning(TransitionText(*tx, *s) + " leads to no state of " + owner +
                              LineOfFile(tx->sourceLine, AString(tx->sourceFile.Text())) + ".");
    }
}

void WarnUnnamedEvents(TIterator<DsmState> states, const std::vector<TIterator<DsmEvent>>& lists,
                       const AString& owner, bool ofObject) {
    if (states.First() == nullptr || lists.empty() ||
        TIterator<DsmEvent>(lists.front()).First() == nullptr)
        return;
    NameSet eventNames;
    for (TIterator<DsmEvent> events : lists)
        for (DsmEvent* e = events.First(); e; e = events.Next())
            eventNames.Insert(e->name.Handle());
    for (DsmState* s = states.First(); s; s = states.Next()) {
        TIterator<DsmStateTx> tit = s->Transitions();
        for (DsmStateTx* tx = tit.First(); tx; tx = tit.Next())
            // "any" is the default transition, on whatever event comes.
            if (!eventNames.Contains(tx->event.Handle()) && tx->event.Str().View() != "any")
                ReportWarning(TransitionText(*tx, *s) + " is on the event '" + tx->event.Str() +
                              "', which the events of " + owner +
                              (ofObject ? ", of its parents and of the model" : "") +
                              " do not name" + Places({tx}) + ".");
    }
}

void WarnRepeatedParents(const DsmClass& object) {
    for (const auto& repeat : Repeats(object.Parents()))
        ReportWarning(AString("The parent '") + NameOf<DsmClassParent>(repeat.front()) +
                      "' is used more than once by object '" + object.name.Str() + "'" +
                      Places(repeat) + ".");
}
