#pragma once

#include "foundation/astring.h"

class ANamedSymList;
class DsmLiteralText;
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

/// The version text published as "vexo.version": "VEXOB 3.8.75" unless the host sets its own
/// ("VEXO W32-3.8.75" for the workbench and the automation server).
const AString& VexoVersionText();
void SetVexoVersionText(const char* text);
