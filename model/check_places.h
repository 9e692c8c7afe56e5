#pragma once
// How the model's checks and warnings name the place of an element.

#include "foundation/astring.h"

class DsmModelObj;

/// Appends "F line N", as a syntax error names the place: in a model of several files a
/// line alone does not say where; "line N" for an element a host built. `file`, when
/// given, stands for the element's own file.
void AppendPlaceText(AString& text, const DsmModelObj& element, const AString* file = nullptr);

/// Appends " (F line N)", or nothing for an element without a line.
void AppendPlace(AString& text, const DsmModelObj& element, const AString* file = nullptr);

/// " (line N of file 'F')", or nothing without a file: the place a warning about one
/// element gives.
AString LineOfFile(int line, const AString& file);
