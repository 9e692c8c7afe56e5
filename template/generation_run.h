#pragma once
// One generation run: what a template writes and counts while it runs over a
// model, and the file system and output directory it writes them to.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/astring.h"
#include "template/output_file.h"

namespace os {
class FileSystem;
}
class ASymTable;
class DsmObjectModel;
class TemBlockStmt;
class TemModuleStmt;
class TemplateReach;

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

/// What a host lets one run do, for a host that must bound what a template asks for.
struct RunLimits {
    /// How deeply module calls may nest unless a host sets another limit.
    static constexpr int32_t kMaxModuleDepth = 1000;

    /// Statements and loop turns the run may take before it stops early; 0: no bound.
    int64_t steps = 0;
    /// Tab stops pad no further than this column; 0: no bound.
    int32_t tabstops = 0;
    /// Module calls nested deeper than this are refused.
    int32_t moduleDepth = kMaxModuleDepth;
    /// False: "$$SHELLCMD" starts nothing and reports the command as failed, for a
    /// host that must not start programs.
    bool shellAllowed = true;
};

/// The engine variables a generation depends on, read once when it starts.
struct GenerationOptions {
    AString templatePath;
    AString outdir;
    bool showSummary = false;
    bool doingBatchGen = false;

    static GenerationOptions FromEngineVars();
};

class TemStringPartVariable;

class GenerationRun {
public:
    /// The engine's standing run, in force between runs: it uses the engine's
    /// file system `fs` and the output directory as the variable store holds it.
    explicit GenerationRun(os::FileSystem& fs);
    /// A run over `model` on `fs`, writing under `outputDirectory`, bound by a
    /// copy of `limits`.
    GenerationRun(os::FileSystem& fs, const AString& outputDirectory, DsmObjectModel* model,
                  const RunLimits& limits);
    GenerationRun(const GenerationRun&) = delete;
    GenerationRun& operator=(const GenerationRun&) = delete;

    os::FileSystem& FileSystem() const;
    /// The directory output names are taken relative to.
    const char* OutputDirectory() const;
    /// Changes the output directory and publishes it as "CGenOutdir", both
    /// as AsOutputFolder gives it.
    void SetOutputDirectory(const AString& directory);
    /// The model whose elements claim the sections of the files the run
    /// rewrites; for the standing run and a run over no model, the current model.
    DsmObjectModel* Model() const;

    /// The host's limits as they stood when the run was made.
    const RunLimits limits;
    GenOutputFile outputFile;
    /// Blanks put in front of each generated line.
    int32_t indentLevel = 0;
    DefaultModule defaultModule;
    ModuleIndex moduleIndex;
    /// Modules whose calls were refused for nesting too deeply in this run.
    std::set<std::string, std::less<>> refusedModules;
    /// What the run has left of the engine's step limit.
    int64_t stepsLeft = 0;
    /// Set when the run must take no further step (the user stopped a wait for a folder).
    bool stopped = false;
    /// The engine's slow-path option as it stood when the run started
    /// (model/publish_filter.h).
    bool slowPaths = false;
    /// The options of the generation in progress, from BeginGeneration to
    /// EndGeneration ("CGenOutdir" as it found it is restored at its end).
    GenerationOptions options;
    /// Buffers lent to one condition evaluation at a time.
    AString conditionBufferSlot;
    AString conditionScratch;
    std::string collapsedCondition;
    /// Set by a reference that found nothing and so reads "false" in a condition, with
    /// its text: the part of a computed reference is gone once it is evaluated.
    bool unsetInCondition = false;
    AString unsetText;
    /// The characteristic, pragma and type names of the model, gathered when a
    /// reference that finds nothing first needs them.
    std::unordered_set<std::string> modelNames;
    /// The characteristic names alone, gathered with them.
    std::unordered_set<std::string> characteristicNames;
    bool modelNamesGathered = false;
    /// What the running template sets and binds, for judging a reference that finds
    /// nothing; null while no template runs.
    TemplateReach* reach = nullptr;
    /// The variable names of the element loops running now, innermost last.
    std::vector<const AString*> elementLoops;
    /// Warnings that are given once per run, by their text.
    std::unordered_set<std::string> warnedOnce;

private:
    friend class ActiveGenerationRun;
    /// Trades the output file and its indentation with `other`, so that a file
    /// a host opened before a run is the one the run writes to, and the
    /// counters it kept go on.
    void TradeOutput(GenerationRun& other);

    os::FileSystem* fs_;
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

/// Counts one statement or loop turn of the run; false once its step limit is used up, or
/// once the run is stopped.
inline bool SpendStep(GenerationRun& run) {
    if (run.limits.steps == 0) return !run.stopped;
    if (run.stepsLeft <= 0 || run.stopped) return false;
    --run.stepsLeft;
    return true;
}

/// The output folder as runs show it: ending in '/', so that a name written
/// right after it lands inside it. An empty text (no folder) stays empty.
AString AsOutputFolder(const char* directory);

/// The run in progress; the engine's standing run when there is none. For hosts
/// and for making a context: code that runs in a context reaches its run through
/// VexoGenerationContext::run.
GenerationRun& CurrentRun();
