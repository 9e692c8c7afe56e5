#pragma once
// What a compile reads from the engine variables and what it answers.

#include "foundation/astring.h"

/// The result of a compile; its text is published as "CompileStatus".
enum class CompileStatus { kOk, kSyntaxError, kSemanticError, kFileError };

/// "ok", "syntax-error", "semantic-error" or "file-error".
const char* CompileStatusText(CompileStatus status);

/// Remembers the status as the last compile's and publishes its text.
void SetCompileStatus(CompileStatus status);

/// The status last set by SetCompileStatus (kOk before any compile).
CompileStatus LastCompileStatus();

/// The engine variables a compile depends on, read once when it starts.
struct CompileOptions {
    AString modelName;
    AString languageTarget;
    AString dsmSearchPath;
    bool noAdaKeywords = false;
    bool noCxxKeywords = false;
    bool noJavaKeywords = false;
    bool useNamespaces = false;

    static CompileOptions FromEngineVars();
};
