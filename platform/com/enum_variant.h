#pragma once
// IEnumVARIANT over a copy of a list taken when the enumerator is made:
// later changes of the list do not move under a running walk, and the
// enumerator and its clones keep the copy (and the objects in it) alive.

#include <cstddef>

#include "platform/com/unknown.h"

namespace com {

/// A new enumerator over copies of `items`, positioned at the first; one
/// reference held by the caller.
HRESULT CreateSnapshotEnum(const VARIANT* items, std::size_t count, IEnumVARIANT** out);

}  // namespace com
