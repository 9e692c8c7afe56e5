/*
 * Model elements for state machines and processes: a state holds an optional action and a list of
 * transitions, and a process holds a list of flows. Each type enters its live list in the
 * constructor and leaves it in the destructor, so All() returns the instances currently alive.
 * Properties are read and written by key: known keys map to fields or to derived "true"/"false"
 * answers, and any other key falls through to named strings. A state deletes its action and
 * transitions, and a process its flows, when it is destroyed.
 */
#include "model/dynamics.h"

#include "model/live_lists.h"
#include "model/published_vars.h"

// DsmState

TPtrList<DsmState>& DsmState::All() { return LiveElements<DsmState>(); }

DsmState::DsmState() { EnterLiveList(this); }

// The list is cleared after DeleteAll, so it holds no dangling pointers while the rest of the
// object is torn down.
DsmState::~DsmState() {
    delete action;
    action = nullptr;
    DeleteAll(transitions);
    transitions.Clear();
    LeaveLiveList(this);
}

void DsmState::SetAction(DsmStateAction* newAction) {
    // Setting the same action again must return early, or it would be deleted and then stored. A
    // null action deletes the old one and leaves none.
    if (newAction == action) return;
    delete action;
    action = newAction;
    if (action) action->owner = this;
}

bool DsmState::ConsumesEvent(const char* eventName) const {
    // Each transition's event must match the name exactly; "any" gets no special treatment here.
    TIterator<DsmStateTx> it(transitions);
    for (DsmStateTx* tx = it.First(); tx; tx = it.Next())
        if (tx->event.Str().EqualsText(eventName)) return true;
    return false;
}

const char* DsmState::GetProperty(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::name: return name.Text();
    case DsmKey::has_action: return BoolText(action != nullptr);
    // A state with no transitions counts as terminal.
    case DsmKey::is_terminal: return BoolText(transitions.IsEmpty());
    case DsmKey::is_state: return "true";
    default: break;
    }
    const AString& k = key.Str();
    // PtrAt(9) skips the 9-byte prefix, so "consumes_start" asks ConsumesEvent("start").
    if (k.StartsWith("consumes_")) return BoolText(ConsumesEvent(k.PtrAt(9)));
    return NamedString(key);
}

void DsmState::SetProperty(const IStr& key, const char* text) {
    // Keys that SetNameKey does not take become named strings. Derived keys such as is_terminal
    // are still answered from the fields by GetProperty.
    if (!SetNameKey(key, text)) SetNamedString(key, text);
}

// The second argument is ignored.
DsmModelObj* DsmState::GetObject(const IStr& key, const char*) {
    switch (KeyOf(key)) {
    case DsmKey::action: return action;
    case DsmKey::owner: return owner;
    default: return nullptr;
    }
}

APtrList* DsmState::GetCollection(const IStr& key) {
    if (KeyOf(key) == DsmKey::transitions) return &transitions;
    return BaseCollection(key);
}

// DsmStateTx

TPtrList<DsmStateTx>& DsmStateTx::All() { return LiveElements<DsmStateTx>(); }

DsmStateTx::DsmStateTx() { EnterLiveList(this); }

DsmStateTx::~DsmStateTx() {
    ForgetLoopSymbols(*this);
    LeaveLiveList(this);
}

const char* DsmStateTx::GetProperty(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::event: return event.Text();
    case DsmKey::target_state: return targetState.Text();
    // A transition on event "any" counts as the default one.
    case DsmKey::is_default: return BoolText(event.Str().EqualsText("any"));
    case DsmKey::is_tx: return "true";
    default: return NamedString(key);
    }
}

void DsmStateTx::SetProperty(const IStr& key, const char* text) {
    // Only event and target_state set fields. A written is_default or is_tx becomes a named string
    // that GetProperty never returns, since its switch answers those keys first.
    switch (KeyOf(key)) {
    case DsmKey::event: event = IStr(text); break;
    case DsmKey::target_state: targetState = IStr(text); break;
    default: SetNamedString(key, text); break;
    }
}

// DsmStateAction

TPtrList<DsmStateAction>& DsmStateAction::All() { return LiveElements<DsmStateAction>(); }

DsmStateAction::DsmStateAction() { EnterLiveList(this); }

DsmStateAction::~DsmStateAction() { LeaveLiveList(this); }

const char* DsmStateAction::GetProperty(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::name: return name.Text();
    case DsmKey::body: return body.Text();
    case DsmKey::is_action: return "true";
    default: return NamedString(key);
    }
}

void DsmStateAction::SetProperty(const IStr& key, const char* text) {
    switch (KeyOf(key)) {
    // The result of SetNameKey is ignored because the key is already known to be name.
    case DsmKey::name: SetNameKey(key, text); break;
    case DsmKey::body: body.AssignText(text); break;
    default: SetNamedString(key, text); break;
    }
}

// DsmProcess

TPtrList<DsmProcess>& DsmProcess::All() { return LiveElements<DsmProcess>(); }

DsmProcess::DsmProcess() { EnterLiveList(this); }

DsmProcess::~DsmProcess() {
    DeleteAll(flows);
    flows.Clear();
    LeaveLiveList(this);
}

const char* DsmProcess::GetProperty(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::name: return name.Text();
    case DsmKey::has_flows: return BoolText(!flows.IsEmpty());
    case DsmKey::is_process: return "true";
    default: return NamedString(key);
    }
}

void DsmProcess::SetProperty(const IStr& key, const char* text) {
    if (!SetNameKey(key, text)) SetNamedString(key, text);
}

DsmModelObj* DsmProcess::GetObject(const IStr& key, const char*) {
    return KeyOf(key) == DsmKey::owner ? owner : nullptr;
}

APtrList* DsmProcess::GetCollection(const IStr& key) {
    if (KeyOf(key) == DsmKey::flows) return &flows;
    return BaseCollection(key);
}

// DsmProcessFlow

TPtrList<DsmProcessFlow>& DsmProcessFlow::All() { return LiveElements<DsmProcessFlow>(); }

DsmProcessFlow::DsmProcessFlow() { EnterLiveList(this); }

DsmProcessFlow::~DsmProcessFlow() { LeaveLiveList(this); }

const char* DsmProcessFlow::GetProperty(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::name: return name.Text();
    // A direction that is neither kInflow nor kOutflow answers false for both keys.
    case DsmKey::is_inflow: return BoolText(direction == kInflow);
    case DsmKey::is_outflow: return BoolText(direction == kOutflow);
    case DsmKey::src_dest_name: return srcDestName.Text();
    case DsmKey::is_flow: return "true";
    default: return NamedString(key);
    }
}

void DsmProcessFlow::SetProperty(const IStr& key, const char* text) {
    // Direction has no key of its own, so a written is_inflow or is_outflow is stored as a named
    // string and does not change it.
    switch (KeyOf(key)) {
    case DsmKey::name: SetNameKey(key, text); break;
    case DsmKey::src_dest_name: srcDestName = IStr(text); break;
    default: SetNamedString(key, text); break;
    }
}

DsmModelObj* DsmProcessFlow::GetObject(const IStr& key, const char*) {
    // The second argument is ignored, and only owner is answered.
    return KeyOf(key) == DsmKey::owner ? owner : nullptr;
}
