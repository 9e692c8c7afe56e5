/*
 * Declares the model elements of state machines and processes. A state owns at most one action and
 * a list of transitions. Each transition holds its event and its target state as text, not as
 * pointers. A process owns a list of flows, each holding a source or destination name as text and
 * a direction code. Every class answers the same key-based property, object, collection and
 * variable queries and accepts a visitor, so generic code can read and edit any of them by key.
 */
#pragma once

#include <cstdint>

#include "foundation/compact_string.h"
#include "model/model_obj.h"

class DsmStateTx;
class DsmStateAction;
class DsmProcessFlow;

class DsmState : public DsmObjWithName {
public:
    DsmState();
    ~DsmState() override;

    static TPtrList<DsmState>& All();

    // Walks the owned transitions in list order.
    TIterator<DsmStateTx> Transitions() const { return TIterator<DsmStateTx>(transitions); }
    /// Deletes the present action, stores the given one and becomes its owner.
    void SetAction(DsmStateAction* newAction);
    /// True when a transition has exactly that event text.
    bool ConsumesEvent(const char* eventName) const;

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    DsmModelObj* GetObject(const IStr& key, const char* name) override;
    APtrList* GetCollection(const IStr& key) override;
    ANamedSymList* GetVariables(const char* prefix) override;
    void Accept(DsmVisitor& visitor) override;

    // Null until SetAction stores one, so a state has at most one action at a time.
    DsmStateAction* action = nullptr;  // owned
    TPtrList<DsmStateTx> transitions;  // owned
};

/// A transition: on an event (the text "any" makes it the default one) to a target state.
class DsmStateTx : public DsmModelObj {
public:
    DsmStateTx();
    ~DsmStateTx() override;

    static TPtrList<DsmStateTx>& All();

    // Replaces the event text; nothing here checks it against declared events.
    void SetEvent(const char* text) { event = IStr(text); }
    // Only the name is kept and it is not looked up here, so the target may name a state that does
    // not exist yet.
    void SetTargetState(const char* text) { targetState = IStr(text); }

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    ANamedSymList* GetVariables(const char* prefix) override;
    void Accept(DsmVisitor& visitor) override;

    IStr event;
    IStr targetState;
};

class DsmStateAction : public DsmObjWithName {
public:
    DsmStateAction();
    ~DsmStateAction() override;

    static TPtrList<DsmStateAction>& All();

    void SetBody(const char* text) { body.AssignText(text); }

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    ANamedSymList* GetVariables(const char* prefix) override;
    void Accept(DsmVisitor& visitor) override;

    // The action text as written, replaced as a whole by SetBody.
    CompactString body;
};

class DsmProcess : public DsmObjWithName {
public:
    DsmProcess();
    ~DsmProcess() override;

    static TPtrList<DsmProcess>& All();

    // Walks the owned flows in list order.
    TIterator<DsmProcessFlow> Flows() const { return TIterator<DsmProcessFlow>(flows); }

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    DsmModelObj* GetObject(const IStr& key, const char* name) override;
    APtrList* GetCollection(const IStr& key) override;
    ANamedSymList* GetVariables(const char* prefix) override;
    void Accept(DsmVisitor& visitor) override;

    TPtrList<DsmProcessFlow> flows;  // owned
};

class DsmProcessFlow : public DsmObjWithName {
public:
    /// Direction codes: not set, inflow ("from" in the model text), outflow ("to").
    enum : int32_t { kNoDirection = 0, kInflow = 1, kOutflow = 2 };

    DsmProcessFlow();
    ~DsmProcessFlow() override;

    static TPtrList<DsmProcessFlow>& All();

    // Stored as text only; whether it is a source or a destination follows from direction.
    void SetSrcDestName(const char* text) { srcDestName = IStr(text); }
    /// The flow's type number (direction code).
    void SetDirection(int32_t code) { direction = code; }

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    DsmModelObj* GetObject(const IStr& key, const char* name) override;
    ANamedSymList* GetVariables(const char* prefix) override;
    void Accept(DsmVisitor& visitor) override;

    IStr srcDestName;
    // Starts at kNoDirection; SetDirection stores any code without checking it against the three
    // named values.
    int32_t direction = kNoDirection;
};
