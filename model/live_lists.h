#pragma once

#include <cstddef>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "foundation/ptrlist.h"

/// Keeps one live-object list exact at reading time. Leaving the list is constant-time:
/// a destroyed element is only counted, and the dead entries are dropped in one pass when
/// the list is read or when they make up half of it, so destroying a whole model stays
/// linear whatever the order of destruction. Entries are compared, never dereferenced.
/// Entries are kept in a plain array; the list itself is brought up to date only when it is
/// read, since most runs never read it and a list node costs several times an entry.
class LiveListCore {
public:
    explicit LiveListCore(APtrList& list) : list_(list) {}
    ~LiveListCore();
    LiveListCore(const LiveListCore&) = delete;
    LiveListCore& operator=(const LiveListCore&) = delete;

    void Enter(void* element) {
        if (size_ == blocks_.size() * kPerBlock) AddBlock();
        At(size_++) = element;
    }
    void Leave(void* element);
    /// The list without dead entries.
    APtrList& Current() {
        if (deadCount_) Purge();
        for (; synced_ < size_; ++synced_) list_.Append(At(synced_));
        return list_;
    }

private:
    // Entries sit in fixed blocks, not one growing array: a model of many elements then
    // never holds an array twice over while it is copied, nor its unused half.
    static constexpr size_t kPerBlock = 512;
    static constexpr size_t kBlockBytes = kPerBlock * sizeof(void*);
    void*& At(size_t i) { return blocks_[i / kPerBlock][i % kPerBlock]; }
    void AddBlock();
    void Purge();

    APtrList& list_;
    std::vector<void**> blocks_;  // entries in order of entering, dead ones included
    size_t size_ = 0;             // entries held
    size_t synced_ = 0;           // how many of the entries the list holds
    // Per address, how many of its first entries belong to destroyed elements (an address
    // can come back for a new element, whose entry then stands behind the dead one).
    std::unordered_map<const void*, int> dead_;
    int deadCount_ = 0;
};

/// The non-owning list of the live elements of one class, in order of construction.
template <class T>
class LiveList {
public:
    LiveList() : core_(list_) {}
    LiveList(const LiveList&) = delete;
    LiveList& operator=(const LiveList&) = delete;

    /// Readers walk it at once and do not keep it across the destruction of elements.
    TPtrList<T>& Current() {
        core_.Current();
        return list_;
    }
    void Enter(T* element) { core_.Enter(element); }
    void Leave(T* element) { core_.Leave(element); }

private:
    TPtrList<T> list_;
    LiveListCore core_;
};

class DsmClass;
class DsmNamespace;
class DsmClassAttr;
class DsmFunction;
class DsmFunctionParam;
class DsmFunctionReturnType;
class DsmClassInstance;
class DsmState;
class DsmStateTx;
class DsmStateAction;
class DsmProcess;
class DsmProcessFlow;
class DsmEvent;
class DsmPragma;
class DsmLiteralText;
class DsmForeignDef;

/// The live lists of one engine, one per element class. An element enters the lists of
/// the engine current when it is made and leaves them when it is freed, so that "all.*"
/// shows each engine only its own elements; an engine's elements are made and freed
/// while it is current (its reset and its destructor make it so).
class LiveLists {
public:
    template <class T>
    LiveList<T>& Of() {
        return std::get<LiveList<T>>(lists_);
    }

private:
    std::tuple<LiveList<DsmClass>, LiveList<DsmNamespace>, LiveList<DsmClassAttr>,
               LiveList<DsmFunction>, LiveList<DsmFunctionParam>, LiveList<DsmFunctionReturnType>,
               LiveList<DsmClassInstance>, LiveList<DsmState>, LiveList<DsmStateTx>,
               LiveList<DsmStateAction>, LiveList<DsmProcess>, LiveList<DsmProcessFlow>,
               LiveList<DsmEvent>, LiveList<DsmPragma>, LiveList<DsmLiteralText>,
               LiveList<DsmForeignDef>>
        lists_;
};

/// The live lists of the current engine (model/model_state.h).
LiveLists& CurrentLiveLists();

/// Shorthands for the element classes' constructors, destructors and All().
template <class T>
void EnterLiveList(T* element) {
    CurrentLiveLists().Of<T>().Enter(element);
}
template <class T>
void LeaveLiveList(T* element) {
    CurrentLiveLists().Of<T>().Leave(element);
}
template <class T>
TPtrList<T>& LiveElements() {
    return CurrentLiveLists().Of<T>().Current();
}
