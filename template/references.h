#pragma once

// References in template text and the module machinery they share with the
// directives. The reference parts themselves are declared in tem_strings.h.

#include <cstdint>
#include <string_view>

#include "foundation/astring.h"

struct DirectiveRow;
class TemBlockStmt;
class TemModuleStmt;
class VexoGenerationContext;

/// The first top-level statement of the block that is a module of exactly
/// that name (case-sensitive); null when none. Modules nested deeper are not
/// found.
TemModuleStmt* FindModule(const TemBlockStmt* top, std::string_view name);
/// The same in the context's top block, through the run's index when it is built.
TemModuleStmt* FindModule(const VexoGenerationContext& context, std::string_view name);

/// The module name of a call text such as "$$name a b" or "$$name(a, b)":
/// from its third character up to the first white-space character or one of
/// "(),". Empty for a text shorter than three characters.
std::string_view ModuleNameOfCall(const char* text);

/// The name a reference written as `written` (between its brackets) looks up: without
/// its negation, existence mark, default, test and class test.
AString ReferenceFullName(const AString& written);

// Provided by the directive dispatcher.

/// Dispatches one expanded line that begins with '$' or '*': runs the
/// directive, message line or module call it names. `write` is cleared on
/// entry; the caller writes the line only when it is 1 afterwards.
void ExecuteDirective(VexoGenerationContext& context, const AString& text, int32_t& write);
/// ExecuteDirective for a line whose first word the caller knows: `row` is the
/// directive it names, or null when it names none.
void ExecuteDirectiveRow(VexoGenerationContext& context, const DirectiveRow* row,
                         const AString& text, int32_t& write);

/// Runs a module call. The call text is `text` without its first 2 characters
/// when `fromLine` is 1 (a "$$name ..." line or a reference), without its
/// first 12 ("$$EXECMODULE") otherwise.
void CallModule(VexoGenerationContext& context, const AString& text, int32_t fromLine);

/// The arithmetic of "$$SETVAR": a value written "=expr", "+expr", "-expr",
/// "+=expr" or "-=expr" computed against the old value; any other value
/// unchanged.
AString ApplySetvarArithmetic(const AString& oldValue, const AString& value);
