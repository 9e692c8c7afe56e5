/*
 * Keeps one run's file system, output folder and model, and switches which run is in progress. The
 * standing run reads its folder from the engine variable, while a made run keeps its own.
 * ActiveGenerationRun makes a run current and trades output file and indentation with the previous
 * run, trading them back when it ends.
 */
#include "template/generation_run.h"

#include <utility>

#include "foundation/engine_vars.h"
#include "model/object_model.h"
#include "platform/file_system.h"
#include "template/template_state.h"

GenerationRun::GenerationRun(os::FileSystem& fs) : fs_(&fs) { outputFile.Bind(this); }

GenerationRun::GenerationRun(os::FileSystem& fs, const AString& outputDirectory,
                             DsmObjectModel* model, const RunLimits& limits)
    : limits(limits), fs_(&fs), outputDirectory_(AsOutputFolder(outputDirectory.Text())),
      model_(model), standing_(false) {
    outputFile.Bind(this);
}

os::FileSystem& GenerationRun::FileSystem() const { return *fs_; }

const char* GenerationRun::OutputDirectory() const {
    // standing_ is true only for the one-argument constructor; the four-argument one clears it.
    return standing_ ? evar::OutputDirectory() : outputDirectory_.Text();
}

void GenerationRun::SetOutputDirectory(const AString& directory) {
    const AString folder = AsOutputFolder(directory.Text());
    if (!standing_) outputDirectory_ = folder;
    evar::SetOutputDirectory(folder.Text());
}

DsmObjectModel* GenerationRun::Model() const { return model_ ? model_ : CurrentDsmModel(); }

void GenerationRun::TradeOutput(GenerationRun& other) {
    std::swap(outputFile, other.outputFile);
    std::swap(indentLevel, other.indentLevel);
    // Each output file moved with the swap, so each is bound again to the run that now holds it.
    outputFile.Bind(this);
    other.outputFile.Bind(&other);
}

ActiveGenerationRun::ActiveGenerationRun(GenerationRun& run)
    : run_(run), previous_(theTemplateState().run) {
    run_.TradeOutput(*previous_);
    theTemplateState().run = &run_;
}

ActiveGenerationRun::~ActiveGenerationRun() {
    previous_->TradeOutput(run_);
    theTemplateState().run = previous_;
}

AString AsOutputFolder(const char* directory) {
    AString folder(directory ? directory : "");
    if (folder.IsEmpty()) return folder;
    // "out\\" becomes "out/", "out" becomes "out/", "out/" stays, and an empty or null text gives
    // "".
    char& last = folder.CharAt(folder.Length() - 1);
    if (last == '\\')
        last = '/';
    else if (last != '/')
        folder.AppendChar('/');
    return folder;
}

GenerationRun& CurrentRun() { return *theTemplateState().run; }
