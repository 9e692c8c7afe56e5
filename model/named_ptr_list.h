#pragma once

#include <unordered_map>

#include "foundation/istr.h"
#include "foundation/ptrlist.h"

class DsmModelObj;

/// One binding of an interned name to a model element (possibly null).
struct NPPair {
    NPPair(const IStr& n, DsmModelObj* v) : name(n), value(v) {}
    IStr name;
    DsmModelObj* value;
};

/// Ordered list of interned-name to element bindings, each name at most once. An owning
/// list deletes the bound elements (through their virtual destructor) when it is destroyed.
class NamedPtrList {
public:
    explicit NamedPtrList(bool owns = false) : owns(owns) {}
    NamedPtrList(const NamedPtrList&) = delete;
    NamedPtrList& operator=(const NamedPtrList&) = delete;
    virtual ~NamedPtrList();

    /// Replaces the value of the pair of that name, or appends a new pair. A null value is
    /// stored like any other: the pair stays. An owning list deletes a value it no longer binds.
    void Set(const IStr& name, DsmModelObj* value);
    /// The value bound to the name, or null when there is none (or it is bound to null).
    DsmModelObj* Get(const IStr& name) const;

    /// The pairs in insertion order.
    const TPtrList<NPPair>& Pairs() const { return pairs; }
    int Count() const { return pairs.Count(); }

    const bool owns;

private:
    bool Holds(const DsmModelObj* value) const;

    TPtrList<NPPair> pairs;                              // owned
    std::unordered_map<const AString*, NPPair*> index_;  // by pooled-string identity
};
