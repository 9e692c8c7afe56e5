#pragma once

// Template conditions: an expanded text reduced to exactly "true" or "false".

#include "foundation/astring.h"

class GenerationRun;
class TemComputedString;
class TemIterStmt;
class VexoGenerationContext;

/// The condition evaluator's verdict on an expanded text that is not made of
/// boolean words only: "true"/"false" become runs of 1/0, then the text is
/// evaluated; true only for a bool true or the int 1. The run lends the buffers.
/// `misused` (when given) is set to '&' or '|' when the evaluation failed where that
/// operator, which joins integers, stands alone in the text: it took a comparison, a
/// negation or a text.
bool EvaluateInlineCondition(const AString& text, GenerationRun& run, char* misused = nullptr);

/// Replaces the expanded text of a condition by "true" or "false"; `misused` as above.
void ReduceCondition(AString& result, GenerationRun& run, char* misused = nullptr);

/// True when the string has no parts, or evaluates as a condition to "true".
bool IsTemplateConditionTrue(TemComputedString& condition, VexoGenerationContext& context);

/// The per-element filter of an iterator, and the loop condition of ".while":
/// the iterator arguments tested as a condition (true when they are empty).
bool IsFilterTrue(TemIterStmt& stmt, VexoGenerationContext& context);
