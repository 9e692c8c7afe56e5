#pragma once
// One generation run: what a template writes and counts while it runs over a
// model, and the file system and output directory it writes them to.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "foundation/astring.h"
#include "template/output_file.h"

namespace os {
class FileSystem;
}
class ASymTable;
class DsmObjectModel;
class TemBlockStmt;
class TemModuleStmt;

/// The module "$$SETDEFAULTMODULE" named, remembered by name together with the
/// template it was set in, so that a call never reaches into a freed tree: the
/// module is looked up again in the running template, and only in the one it
/// was set in.
struct DefaultModule {
    const TemBlockStmt* top = nullptr;
    const ASymTable* table = nullptr;
    AString name;
};

/// The modules of the template being run, by name. Built when the root block
/// starts executing and dropped when it returns, so it never outlives the tree.
struct ModuleIndex {
    const TemBlockStmt* top = nullptr;
    std::unordered_map<std::string_view, TemModuleStmt*> byName;
};

class GenerationRun {
public:
    /// The engine's standing run, in force between runs: it uses the current
    /// file system and the output directory as the variable store holds it.
    GenerationRun();
    /// A run over `model` on `fs`, writing under `outputDirectory`.
    GenerationRun(os::FileSystem& fs, const AString& outputDirectory,
                  DsmObjectModel* model = nullptr);
    GenerationRun(const GenerationRun&) = delete;
    GenerationRun& operator=(const GenerationRun&) = delete;

    os::FileSystem& FileSystem() const;
    /// The directory output names are taken relative to.
    const char* OutputDirectory() const;
    /// Changes the output directory and publishes it as "CGenOutdir".
    void SetOutputDirectory(const AString& directory);
    /// The model whose elements claim the sections of the files the run
    /// rewrites; for the standing run and a run over no model, the current model.
    DsmObjectModel* Model() const;

    GenOutputFile outputFile;
    /// Blanks put in front of each generated line.
    int32_t indentLevel = 0;
    DefaultModule defaultModule;
    ModuleIndex moduleIndex;
    /// Modules whose calls were refused for nesting too deeply in this run.
    std::set<std::string, std::less<>> refusedModules;
    /// What the run has left of the engine's step limit.
    int64_t stepsLeft = 0;
    /// Buffers lent to one condition evaluation at a time.
    AString conditionBufferSlot;
    AString conditionScratch;
    std::string collapsedCondition;
    /// How deeply the statements being loaded are nested.
    int parseNesting = 0;
    /// The characteristic, pragma and type names of the model, gathered when a
    /// reference that finds nothing first needs them.
    std::unordered_set<std::string> modelNames;
    bool modelNamesGathered = false;

private:
    friend class ActiveGenerationRun;
    /// Trades the output file and its indentation with `other`, so that a file
    /// a host opened before a run is the one the run writes to, and the
    /// counters it kept go on.
    void TradeOutput(GenerationRun& other);

    os::FileSystem* fs_ = nullptr;  // null: the current file system
    AString outputDirectory_;
    DsmObjectModel* model_ = nullptr;  // not owned
    bool standing_ = true;
};

/// Makes `run` the run in progress for its lifetime, also when an output
/// error unwinds it; the run takes over the output file.
class ActiveGenerationRun {
public:
    explicit ActiveGenerationRun(GenerationRun& run);
    ~ActiveGenerationRun();
    ActiveGenerationRun(const ActiveGenerationRun&) = delete;
    ActiveGenerationRun& operator=(const ActiveGenerationRun&) = delete;

private:
    GenerationRun& run_;
    GenerationRun* previous_;
};

/// The run in progress; the engine's standing run when there is none.
GenerationRun& CurrentRun();
