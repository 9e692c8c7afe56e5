#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/astring.h"
#include "foundation/istr.h"

class ANamedSymList;
class DsmLiteralText;
class DsmModelObj;
class DsmPragma;

/// Appends name + suffix = value to a published-variables list.
void PublishVariable(ANamedSymList& out, const AString& name, const char* suffix,
                     const char* value);
/// The same with a value text that outlives the list (interned or static): it is not copied.
void PublishFixedVariable(ANamedSymList& out, const AString& name, const char* suffix,
                          const char* stableText);

/// "literal." + name = text, then the literal's characteristics as "literal." + name + "." + c.
void PublishLiteral(ANamedSymList& out, DsmLiteralText& literal);
/// name = "true", the characteristics as name + "." + c, and for "options" each value v as
/// "options." + v = "true".
void PublishPragma(ANamedSymList& out, DsmPragma& pragma);

/// Frees the interned names that nothing holds any more (the pool empties the caches keyed
/// by their addresses first). Only between generation runs: a name's text or Handle() kept
/// without an IStr on it would be left dangling.
void ReleaseUnusedNames();

/// The version text published as "vexo.version": "VEXOB 3.8.75" unless the host sets its own
/// ("VEXO W32-3.8.75" for the workbench and the automation server).
const AString& VexoVersionText();
void SetVexoVersionText(const char* text);

/// The four loop symbols a walk without a scope of its own defines in the element's list:
/// is_only, is_1st, is_nth and l_pos.
struct LoopSymbolKeys {
    IStr names[4];
};
/// At the end of such a visit: frees the list when it holds what it was filled with followed
/// by exactly these loop symbols with these values, and remembers them, so that the next fill
/// brings them back (they stay readable after the loop). Otherwise as ReleaseVariables.
void ReleaseKeepingLoopSymbols(DsmModelObj& e, const LoopSymbolKeys& keys, bool first, bool last,
                               int32_t position);
/// Forgets the loop symbols remembered for an element that goes away.
void ForgetLoopSymbols(DsmModelObj& e);
