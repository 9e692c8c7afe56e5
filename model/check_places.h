#pragma once
// How the model's checks and warnings name the place of an element: every place in one
// form, "line N of file 'F'", F the file the line is in (for a converted model its .dsm).

#include "foundation/astring.h"

class DsmModelObj;

/// Appends "line N of file 'F'"; "line N" for an element a host built.
void AppendPlaceText(AString& text, const DsmModelObj& element);

/// Appends " (line N of file 'F')", or nothing for an element without a line.
void AppendPlace(AString& text, const DsmModelObj& element);

/// " (line N of file 'F')", or nothing without a file.
AString LineOfFile(int line, const AString& file);
