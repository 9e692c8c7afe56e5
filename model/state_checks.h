#pragma once
// Warnings about the states and events of an object or of the model: a model that
// holds them loads and generates, but its state machine is not the one meant.

#include <vector>

#include "foundation/ptrlist.h"

class AString;
class DsmClass;
class DsmEvent;
class DsmState;

/// Warns about each state named twice among `states`, each event named twice among
/// `events` and each transition to a state that is not among `states`. `owner` is
/// "object 'X'" or "the model"; each place is the element's own file and line.
void WarnStatesAndEvents(TIterator<DsmState> states, TIterator<DsmEvent> events,
                         const AString& owner);

/// When the first of `lists` (the owner's own events) is not empty, warns about each
/// transition of `states` on an event that none of `lists` names (`ofObject`: the
/// lists are the object's, its ancestors' and the model's).
void WarnUnnamedEvents(TIterator<DsmState> states, const std::vector<TIterator<DsmEvent>>& lists,
                       const AString& owner, bool ofObject);

/// Warns about each parent that the object names twice; the place as above.
void WarnRepeatedParents(const DsmClass& object);
