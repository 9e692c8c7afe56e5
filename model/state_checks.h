#pragma once
// Warnings about the states and events of an object or of the model: a model that
// holds them loads and generates, but its state machine is not the one meant.

#include "foundation/ptrlist.h"

class AString;
class DsmClass;
class DsmEvent;
class DsmState;

/// Warns about each state named twice among `states`, each event named twice among
/// `events`, each transition to a state that is not among `states` and, when `events`
/// is not empty, each transition on an event that it does not name. `owner` is
/// "object 'X'" or "the model"; the place is `file` (or the element's own file when
/// `file` is null) with the element's line.
void WarnStatesAndEvents(TIterator<DsmState> states, TIterator<DsmEvent> events,
                         const AString& owner, const AString* file);

/// Warns about each parent that the object names twice; the place as above.
void WarnRepeatedParents(const DsmClass& object, const AString* file);
