#pragma once
// The owner of the engine's state. Each layer keeps its changeable state in
// one struct of its own (foundation/foundation_state.h, importers/importer_state.h,
// model/model_state.h, template/template_state.h); an engine owns one of each,
// and the process-wide accessors (theVarMgr(), theDsmParser(), theGenOutputFile(),
// ...) reach the parts of the current engine: the default one, unless a host
// or a test made another one current.
//
// What every engine of the process shares instead: the interning pool of names
// (foundation/istr.h), the pool the model's elements are allocated from
// (foundation/chunk_pool.h), the caches built from interned names and a few
// buffers of the thread (tests/static_state_allowed.txt lists each with its
// reason). None of them locks or counts atomically, so one engine runs at a
// time per process: engines may be kept side by side and used in turn, but two
// calls into engines never overlap.

#include "foundation/foundation_state.h"
#include "importers/importer_state.h"
#include "model/model_state.h"
#include "template/template_state.h"

namespace os {
class FileSystem;
}

class VexoEngine {
public:
    /// An engine with parts of its own (beside what every engine shares, see
    /// above), that reads and writes every file through `fs` (not owned; it
    /// outlives the engine); the accessors reach it once it is made current.
    explicit VexoEngine(os::FileSystem& fs);
    /// The same on the disk.
    VexoEngine();
    /// Frees its model; the default engine is current again if this one was.
    ~VexoEngine();
    VexoEngine(const VexoEngine&) = delete;
    VexoEngine& operator=(const VexoEngine&) = delete;

    /// Returns every part to its start-up state: the output file is closed,
    /// the current model dropped, every variable, index, buffer and counter
    /// forgotten. The hosts' message sink and fatal handler stay installed.
    /// Other engines are left as they are.
    void Reset();

    /// Makes the accessors reach this engine's parts and installs its file
    /// system as the current one; answers the engine that was current before.
    VexoEngine& MakeCurrent();

    /// The slow paths the fast ones are compared with (model/publish_filter.h); off
    /// unless a host turns them on. A run reads the option when it starts, a model load
    /// when it begins; Reset keeps it.
    void SetSlowPaths(bool on) { model.slowPaths = on; }
    /// SetSlowPaths(true) when VEXO_BUILD_EVERY_VARIABLE is set, else false: how
    /// every host turns them on at its start-up, so the twin runs reach each of them.
    void SetSlowPathsFromEnvironment();
    /// Whether VEXO_BUILD_EVERY_VARIABLE asks for them; reads nothing of an engine.
    static bool SlowPathsFromEnvironment();

    /// The file system the engine was made with: models, templates and the
    /// files a generation writes are reached through it, and while the engine
    /// is current the hosts' own files too (os::CurrentFileSystem()).
    os::FileSystem& FileSystem() const { return fs_; }

    // Lower layers first: the upper parts are freed first.
    FoundationState foundation;
    imp::ImporterState importer;
    ModelState model;
    TemplateState templ;

private:
    os::FileSystem& fs_;
};

/// The default engine, on the disk; created at start-up, never destroyed.
VexoEngine& theEngine();

/// The engine the accessors reach.
VexoEngine& CurrentEngine();

/// Makes `engine` the current one for its lifetime.
class CurrentEngineScope {
public:
    explicit CurrentEngineScope(VexoEngine& engine) : previous_(engine.MakeCurrent()) {}
    ~CurrentEngineScope() { previous_.MakeCurrent(); }
    CurrentEngineScope(const CurrentEngineScope&) = delete;
    CurrentEngineScope& operator=(const CurrentEngineScope&) = delete;

private:
    VexoEngine& previous_;
};
