#pragma once

#include "foundation/ptrlist.h"

class ANamedSymList;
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
