#pragma once
// Warnings about a model that loads and generates as written but holds what
// looks like a mistake. Each names the file and line of the element where
// it has them; an element a host built has neither.

#include "foundation/ptrlist.h"

class AString;
class DsmObjectModel;
class DsmState;

/// Warns about each transition among `states` to a state that is not among
/// them. `owner` is "object 'X'" or "the model"; the place is `file` (or the
/// transition's own file when `file` is null) with the transition's line.
void WarnStrayTransitions(TIterator<DsmState> states, const AString& owner, const AString* file);

/// Warns about each `ref` attribute whose kind names nothing of the model,
/// and with `transitions` also about stray transitions, which the parser
/// reports as it reads them. Runs before the reference pass.
void WarnModel(const DsmObjectModel& model, bool transitions);
