#pragma once

#include <cstdint>

#include "foundation/astring.h"
#include "model/named_ptr_list.h"

namespace os {
class FileSystem;
}
class ASymTable;
class GenerationRun;
struct GenerationOptions;
class NamePtrMap;
class StrArray;
class TemBlockStmt;
class DsmModelObj;
class DsmObjectModel;
class DsmNamespace;
class DsmEvent;
class DsmClass;
class DsmClassAttr;
class DsmState;
class DsmStateTx;
class DsmLiteralText;
class DsmProcess;
class DsmProcessFlow;
class DsmFunction;
class DsmFunctionParam;
class DsmForeignDef;
class DsmClassInstance;
class DsmNamedString;

/// Everything one generation run hands to every statement and directive.
class VexoGenerationContext {
public:
    /// Both maps and every slot null, both lists empty, line 0; the run is
    /// the one in progress.
    VexoGenerationContext();
    /// The same in `run`.
    explicit VexoGenerationContext(GenerationRun& run);
    VexoGenerationContext(const VexoGenerationContext&) = delete;
    VexoGenerationContext& operator=(const VexoGenerationContext&) = delete;
    virtual ~VexoGenerationContext();

    /// Makes this freshly constructed context the one of a module call made
    /// from `caller`: maps, symbol table, top block, element slots, module
    /// arguments and return value are copied; bound objects, named values and
    /// the current line stay as constructed; the module depth becomes the
    /// caller's plus one (callers refuse a call beyond the depth limit); the
    /// run stays the caller's.
    void CopyForModuleCall(const VexoGenerationContext& caller);

    // Named values and bound-object properties (template/references.cc).
    /// With a '.': the property named by the rest of the object bound under
    /// the part before it; without: the text of the named value. Null when
    /// there is no such object, property or value.
    const char* FindValue(const AString& name);
    /// With a '.': sets that property of the bound object (nothing when none
    /// is bound); without: sets or creates the named value.
    void SetValue(const AString& name, const AString& value);

    /// The run the context belongs to; never null, not owned.
    GenerationRun* run = nullptr;
    /// Name to StrAssocArray ("$$SETVAR name{key}"); not owned.
    NamePtrMap* assocArrays = nullptr;
    /// Name to StrSet ("$$SETVAR name[...]"); not owned.
    NamePtrMap* strArrays = nullptr;
    /// "model", loop variables of .for/.for_each/lookups/closures, module
    /// parameters passed by name. Does not own.
    NamedPtrList boundObjects{false};
    /// Template-local string values, one DsmStringValue per name; owned.
    NamedPtrList namedValues{true};
    ASymTable* symTable = nullptr;
    /// The root statement; modules are looked up in it.
    TemBlockStmt* topBlock = nullptr;

    /// The element most recently entered by any model iterator.
    DsmModelObj* currentElement = nullptr;
    DsmNamespace* currentNamespace = nullptr;
    DsmObjectModel* model = nullptr;
    DsmEvent* currentEvent = nullptr;
    DsmClass* currentObject = nullptr;
    DsmClassAttr* currentAttribute = nullptr;
    DsmState* currentState = nullptr;
    DsmStateTx* currentTransition = nullptr;
    DsmLiteralText* currentLiteral = nullptr;
    DsmProcess* currentProcess = nullptr;
    DsmProcessFlow* currentFlow = nullptr;
    DsmFunction* currentFunction = nullptr;
    DsmFunctionParam* currentParameter = nullptr;
    DsmForeignDef* currentSubstitution = nullptr;
    DsmClassInstance* currentInstance = nullptr;
    DsmNamedString* currentCharacteristic = nullptr;

    /// Arguments of the module call being made; null otherwise. Not owned.
    StrArray* moduleArgs = nullptr;
    /// Set by ".set_return_value", "$$SET_RETURN_VALUE", "$$SEARCHVAR".
    AString returnValue;
    /// Template line of the statement being executed.
    int32_t currentLine = 0;
    /// What becomes of a reference that finds nothing in the text being expanded when that
    /// text is neither written out nor a condition ("nothing is found" for a lookup's name);
    /// null otherwise.
    const char* unresolvedOutcome = nullptr;
    /// The reference (as written, and its value) whose value put a '/' into the name of the
    /// file about to be opened; empty when none did. Set by the statement that names it.
    AString folderReference;
    AString folderValue;
    /// Number of module calls this context is nested in (0 for the run's own).
    int32_t moduleDepth = 0;
};

/// Defines in the table's global scope one symbol per variable "setvar1",
/// "setvar2", ... up to the first empty one: the text before its first white
/// space is the name, the rest the value; a text without white space is a
/// name with the value "true".
void DefineSetvarSymbols(ASymTable& table);

/// Makes sure the output directory of a run exists, creating it with its
/// parents. When it cannot be created, reports "The output directory '%s'
/// cannot be created." and returns false: the caller writes nothing then.
/// An empty directory passes (files go where their names say). Without `fs`:
/// on the current engine's file system.
bool EnsureOutputDirectory(const AString& outdir);
bool EnsureOutputDirectory(const AString& outdir, os::FileSystem& fs);

/// The body of "GenerateCode": makes a run on `fs` writing under "CGenOutdir",
/// loads "CGenTemplate" and runs it over the model between BeginGeneration and
/// EndGeneration, sets "CodegenStatus" ("ok" or "template-load-error").
void RunCodeGeneration(DsmObjectModel* model, os::FileSystem& fs);
/// The same on the current engine's file system.
void RunCodeGeneration(DsmObjectModel* model);

/// Saves "CGenOutdir"; resets the file and line counters unless
/// "DoingBatchGen" is "true".
void BeginGeneration();
/// The same for `run` with the options already read.
void BeginGeneration(GenerationRun& run, const GenerationOptions& options);

/// Restores "CGenOutdir", frees the orphan literals withdrawn during the run,
/// and reports the summary when "ShowGenSummary" is "true" and
/// "DoingBatchGen" is not.
void EndGeneration();
/// The same at the end of `run`.
void EndGeneration(GenerationRun& run);
