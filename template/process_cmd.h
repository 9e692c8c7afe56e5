#pragma once

#include "model/compile_options.h"

class VexoEngine;

/// The named command interface of the engine. Every name/value pair is
/// stored in theVarMgr() first; then the command runs ("FormatObjText",
/// "CompileObjDefs", "GenerateCode", "SetVar") and leaves its results in
/// further variables. `pairs` is null or an array of names and values,
/// alternately, ended by a null entry; a null command only stores the pairs.
void process_cmd(const char* command, const char* const* pairs = nullptr);

/// Runs "CompileObjDefs" and answers its result.
CompileStatus CompileModelCommand();

/// One row of the command table.
struct CommandRow {
    const char* name;
    void (*function)(VexoEngine& engine);
};

/// The row named exactly `name`, or null.
const CommandRow* FindCommand(const char* name);

/// Runs the named command on `engine` with "suppress_messages" reset to "false" around it.
void DispatchCommand(VexoEngine& engine, const char* name);
