#pragma once

#include "foundation/astring.h"

/// Re-lays DSM text (typically one object's text) one construct per line, indented by
/// nesting level. Works on tokens only: any text is accepted and nothing is reported.
class DsmFormatter {
public:
    DsmFormatter() = default;
    virtual ~DsmFormatter();

    /// The formatted text; the reference is to one process-wide text that the next
    /// Format replaces, so formatting calls must not overlap.
    const AString& Format(const char* text);
};
