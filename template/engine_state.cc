#include "template/engine_state.h"

#include <new>

#include "model/published_vars.h"
#include "platform/file_system.h"
#include "platform/os_env.h"

namespace {

// The engine whose parts the accessors reach; null until the default one exists.
VexoEngine* current = nullptr;

// Every part then belongs to the default engine from start-up on, also what a
// host installs before it first reaches the template layer (its message sink).
[[maybe_unused]] const bool kDefaultEngineMade = (theEngine(), true);

void ResetParts(VexoEngine& engine) {
    // Upper layers first: closing the output file still reaches the model.
    ResetTemplateState(engine.templ);
    ResetModelState(engine.model);
    imp::ResetImporterState(engine.importer);
    ResetFoundationState(engine.foundation);
}

}  // namespace

TemplateState& theTemplateState() { return CurrentEngine().templ; }

void ResetTemplateState(TemplateState& state) {
    state.standingRun.outputFile.Close();
    const GenOutputFatalHandler handler = state.fatalHandler;
    os::FileSystem& fs = state.standingRun.FileSystem();
    // Rebuilt in place, so references handed out earlier stay valid.
    state.~TemplateState();
    new (&state) TemplateState(fs);
    state.fatalHandler = handler;
}

VexoEngine::VexoEngine(os::FileSystem& fs) : templ(fs), fs_(fs) {}

bool VexoEngine::SlowPathsFromEnvironment() {
    return os::GetEnv("VEXO_BUILD_EVERY_VARIABLE") != nullptr;
}

void VexoEngine::SetSlowPathsFromEnvironment() { SetSlowPaths(SlowPathsFromEnvironment()); }

VexoEngine::VexoEngine() : VexoEngine(os::RealFileSystem()) {}

VexoEngine::~VexoEngine() {
    {
        // The model's elements reach the model part while they are freed.
        const CurrentEngineScope use(*this);
        ResetParts(*this);
    }
    if (current == this) theEngine().MakeCurrent();
}

void VexoEngine::Reset() {
    const CurrentEngineScope use(*this);
    ResetParts(*this);
    ReleaseUnusedNames();
}

VexoEngine& VexoEngine::MakeCurrent() {
    VexoEngine& previous = CurrentEngine();
    current = this;
    os::SetCurrentFileSystem(&fs_);
    UseFoundationState(&foundation);
    imp::UseImporterState(&importer);
    UseModelState(&model);
    return previous;
}

VexoEngine& theEngine() {
    static VexoEngine* engine = nullptr;
    if (!engine) {
        engine = new VexoEngine;
        if (!current) engine->MakeCurrent();
    }
    return *engine;
}

VexoEngine& CurrentEngine() { return current ? *current : theEngine(); }
