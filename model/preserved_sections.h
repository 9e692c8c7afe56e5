#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/ptrlist.h"

class ANamedSymList;
class DsmClass;
class DsmModelObj;
class DsmObjectModel;
class DsmLiteralText;

/// Orphan literals withdrawn from a model while a generation run may still reach them (a
/// loop over all literals); owned, freed at the end of the run or with the model.
class DiscardedOrphans {
public:
    DiscardedOrphans() = default;
    DiscardedOrphans(const DiscardedOrphans&) = delete;
    DiscardedOrphans& operator=(const DiscardedOrphans&) = delete;
    ~DiscardedOrphans();

    void Add(DsmLiteralText* literal);
    void FreeAll();
    bool IsEmpty() const { return literals_.IsEmpty(); }

private:
    TPtrList<DsmLiteralText> literals_;
};

/// Publishes an orphan literal into the model's list as a model literal is published
/// ("literal." + name, then its characteristics), marked so that the model can later
/// withdraw exactly these entries.
void PublishOrphanLiteral(ANamedSymList& out, DsmLiteralText& orphan);

/// An element that can take a preserved section: a literal, a state action or a function,
/// with the object whose members it is among (null at model level).
struct UidClaim {
    enum Kind { Literal, Action, Function };
    DsmModelObj* element;
    DsmClass* object;
    Kind holder;
};

/// The claimants of a model by uid, in the order the capture visits them. Rebuilt when a
/// "uid" characteristic was set or removed, or an element carrying one was destroyed, since
/// it was built.
struct UidIndex {
    std::unordered_map<std::string, std::vector<UidClaim>> claims;
    std::vector<std::string> order;  // the uids, each where the capture first meets it
    uint64_t builtAt = 0;
};

/// Fills the index with every claimant of the model: its own members and those of every
/// object, nested or in a namespace.
void IndexUidClaims(UidIndex& index, DsmObjectModel& model);

/// Marks every model's index as out of date.
void NoteUidChange();
