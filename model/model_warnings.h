#pragma once
// Warnings about a model that loads and generates as written but holds what
// looks like a mistake. Each names the file and line of the element where
// it has them; an element a host built has neither.

#include "foundation/ptrlist.h"

class AString;
class DsmObjectModel;

/// Warns about each `ref` attribute whose kind names nothing of the model,
/// and with `transitions` also about the states, events and parents of
/// state_checks.h, which the parser reports as it reads them. Runs before the reference pass.
void WarnModel(const DsmObjectModel& model, bool transitions);
