#pragma once

// What the references of template text share with the checks that judge them
// (reference_checks.cc): the lookups of names, and the warnings themselves.

#include <string_view>

#include "foundation/astring.h"
#include "foundation/istr.h"
#include "model/values.h"
#include "template/generation.h"
#include "template/tem_strings.h"

// The interned handle of a text, or null when no name of that text was ever
// interned: then nothing can be bound or defined under it, and the lookup
// needs no new pool entry.
inline const AString* ExistingName(const char* text) {
    return static_cast<const AString*>(theIStrPool().Get(text));
}

inline DsmStringValue* NamedValue(VexoGenerationContext& context, const IStr& name) {
    return static_cast<DsmStringValue*>(context.namedValues.Get(name));
}

// False for the default IStr a transient reference keeps for a name never interned.
inline const IStr kAbsentName;

inline bool IsKnown(const IStr& name) { return !(name == kAbsentName); }

/// A misspelt property of an element in scope, judged once per reference of the template:
/// warned at its template line (`inCondition`: the reference is read as a condition).
void JudgeMissingProperty(VexoGenerationContext& context, TemStringPartVariable& ref,
                          bool inCondition);
/// Warns, once per text, of a section looked up by a uid that the lookup cannot read back.
void WarnUnreadableUid(VexoGenerationContext& context, std::string_view uid);
/// A lookup of a preserved section by its uid: warned as WarnUnreadableUid, and noted as
/// read by the file being written when it takes the text.
void NoteSectionLookup(VexoGenerationContext& context, const TemStringPartVariable& ref);
