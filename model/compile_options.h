#pragma once
// What a compile reads from the engine variables and what it answers.

#include "foundation/astring.h"

/// The result of a compile; its text is published as "CompileStatus".
enum class CompileStatus { kOk, kSyntaxError, kSemanticError, kFileError };

/// "ok", "syntax-error", "semantic-error" or "file-error".
const char* CompileStatusText(CompileStatus status);

/// What a parse or a compile of a model came to. After a syntax error the bad token's
/// start (a column for a line read alone), length and 1-based line, and the file it is
/// in; after a file error the file that could not be read; zeros and "" otherwise.
struct ParseResult {
    CompileStatus status = CompileStatus::kOk;
    int offset = 0;
    int length = 0;
    int line = 0;
    AString file;

    bool Ok() const { return status == CompileStatus::kOk; }
};

/// A model file converted by an importer whose text holds notes ("--" lines saying
/// what was left out or changed): the input, the text read, how many, the first's line.
struct ConversionNotes {
    AString input;
    AString output;
    int count = 0;
    int firstLine = 0;
};

/// Keeps the result as the last compile's and publishes it: "CompileStatus",
/// "BadTokenOffset", "BadTokenLength", "BadTokenLine" and "BadFile".
void PublishCompileResult(const ParseResult& result);

/// The result last published (kOk before any compile).
const ParseResult& LastCompileResult();
inline CompileStatus LastCompileStatus() { return LastCompileResult().status; }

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
