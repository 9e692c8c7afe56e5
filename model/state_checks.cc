#include "model/state_checks.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/messages.h"
#include "model/check_places.h"
#include "model/dsm_model.h"

namespace {

// " (P1, P2)": every place of the uses, a line once; nothing when none has a line.
AString Places(const std::vector<const DsmModelObj*>& uses, const AString* file) {
    AString places, last;
    for (const DsmModelObj* use : uses) {
        if (use->sourceLine <= 0) continue;
        AString place;
        AppendPlaceText(place, *use, file);
        if (place == last) continue;
        places += places.IsEmpty() ? " (" : ", ";
        places += place;
        last = place;
    }
    return places.IsEmpty() ? places : places + ")";
}

// Each name used more than once among the elements, in the order of first use, with
// every element that uses it.
template <typename T>
std::vector<std::vector<const DsmModelObj*>> Repeats(TIterator<T> it) {
    // Most lists hold one element or none: nothing to compare, nothing to allocate.
    if (it.First() == nullptr || it.Next() == nullptr) return {};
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

}  // namespace

void WarnStatesAndEvents(TIterator<DsmState> states, TIterator<DsmEvent> events,
                         const AString& owner, const AString* file) {
    for (const auto& repeat : Repeats(states))
        ReportWarning(AString("The state '") + NameOf<DsmState>(repeat.front()) +
                      "' is used more than once in " + owner + Places(repeat, file) + ".");
    for (const auto& repeat : Repeats(events))
        ReportWarning(AString("The event '") + NameOf<DsmEvent>(repeat.front()) +
                      "' is used more than once in the events of " + owner + Places(repeat, file) +
                      ".");

    if (states.First() == nullptr) return;
    std::unordered_set<const void*> stateNames, eventNames;
    for (DsmState* s = states.First(); s; s = states.Next()) stateNames.insert(s->name.Handle());
    for (DsmEvent* e = events.First(); e; e = events.Next()) eventNames.insert(e->name.Handle());
    for (DsmState* s = states.First(); s; s = states.Next()) {
        TIterator<DsmStateTx> tit = s->Transitions();
        for (DsmStateTx* tx = tit.First(); tx; tx = tit.Next()) {
            const AString named = AString("The transition '") + tx->event.Str() + " => " +
                                  tx->targetState.Str() + "' of state '" + s->name.Str() + "'";
            if (!stateNames.count(tx->targetState.Handle()))
                ReportWarning(
                    named + " leads to no state of " + owner +
                    LineOfFile(tx->sourceLine, file ? *file : AString(tx->sourceFile.Text())) +
                    ".");
            // "any" is the default transition, on whatever event comes.
            if (!eventNames.empty() && !eventNames.count(tx->event.Handle()) &&
                tx->event.Str().View() != "any")
                ReportWarning(named + " is on the event '" + tx->event.Str() +
                              "', which the events of " + owner + " do not name" +
                              Places({tx}, file) + ".");
        }
    }
}

void WarnRepeatedParents(const DsmClass& object, const AString* file) {
    for (const auto& repeat : Repeats(object.Parents()))
        ReportWarning(AString("The parent '") + NameOf<DsmClassParent>(repeat.front()) +
                      "' is used more than once by object '" + object.name.Str() + "'" +
                      Places(repeat, file) + ".");
}
