/*
 * Runs a loaded template over a model, between steps that start and end the run. RunCodeGeneration
 * reads the engine variables once and makes a GenerationRun the active one. It then loads the
 * template and, only when the template loaded with a non-empty root, calls BeginGeneration,
 * VexoTemplate::Generate and EndGeneration in that order. Generate resets the run's per-run state,
 * seeds a fresh symbol table and context, and executes the root block; RunObjects holds what
 * Generate allocates, so an unwinding error still frees it.
 */
#include "template/generation.h"
#include "model/publish_filter.h"

#include <memory>
#include <string>
#include <string_view>

#include "foundation/charset.h"
#include "foundation/engine_vars.h"
#include "foundation/file.h"
#include "foundation/istr.h"
#include "foundation/messages.h"
#include "foundation/strarray.h"
#include "foundation/symtab.h"
#include "foundation/varmgr.h"
#include "model/object_model.h"
#include "model/published_vars.h"
#include "platform/file_system.h"
#include "template/engine_state.h"
#include "template/generation_run.h"
#include "template/output_file.h"
#include "template/template_loader.h"
#include "template/template_reach.h"
#include "template/template_state.h"

namespace {

constexpr int32_t kSymTableCapacity = 1024;

// What one run allocates. An output error may end the run by unwinding
// through Generate, so all of it is freed here rather than at its end.
struct RunObjects {
    NamePtrMap assocArrays;
    NamePtrMap strArrays;
    VexoGenerationContext context;
    ASymTable table{kSymTableCapacity};
    ANamedSymList* modelScope = nullptr;

    explicit RunObjects(GenerationRun& run) : context(run) {}
    RunObjects(const RunObjects&) = delete;
    RunObjects& operator=(const RunObjects&) = delete;
    // Pops the model scope only when Generate pushed one, which keeps pushes and pops paired. Then
    // it deletes every value the two maps point to, each map's values as the one type that map
    // holds, because the maps hand them out as untyped pointers.
    ~RunObjects() {
        if (modelScope) table.PopScope();
        strArrays.ForEach([](const char*, void* p) { delete static_cast<StrSet*>(p); });
        assocArrays.ForEach([](const char*, void* p) { delete static_cast<StrAssocArray*>(p); });
    }
};

}  // namespace

void DefineSetvarSymbols(ASymTable& table) {
    const CharSet& ws = WhiteSpaceSet();
    // There is no upper bound: the first empty variable ends the list, so with setvar1 and setvar3
    // set but setvar2 empty, only setvar1 is defined.
    for (int k = 1;; ++k) {
        const char* text = evar::Setvar(k);
        if (!*text) break;
        // Find points at the first white-space character or at the terminating null. Only that one
        // character is dropped, so for "A  b" the value is " b", leading blank included.
        const char* blank = ws.Find(text);
        if (*blank) {
            table.DefineSymbol(AString(text, blank - 1), AString(blank + 1), 1);
        } else {
            table.DefineSymbol(AString(text), TrueString(), 1);
        }
    }
}

VexoGenerationContext::VexoGenerationContext() : run(&CurrentRun()) {}

VexoGenerationContext::VexoGenerationContext(GenerationRun& run) : run(&run) {}

void VexoGenerationContext::CopyForModuleCall(const VexoGenerationContext& caller) {
    run = caller.run;
    assocArrays = caller.assocArrays;
    strArrays = caller.strArrays;
    symTable = caller.symTable;
    topBlock = caller.topBlock;
    currentElement = caller.currentElement;
    currentNamespace = caller.currentNamespace;
    model = caller.model;
    currentEvent = caller.currentEvent;
    currentObject = caller.currentObject;
    currentAttribute = caller.currentAttribute;
    currentState = caller.currentState;
    currentTransition = caller.currentTransition;
    currentLiteral = caller.currentLiteral;
    currentProcess = caller.currentProcess;
    currentFlow = caller.currentFlow;
    currentFunction = caller.currentFunction;
    currentParameter = caller.currentParameter;
    currentSubstitution = caller.currentSubstitution;
    currentInstance = caller.currentInstance;
    currentCharacteristic = caller.currentCharacteristic;
    moduleArgs = caller.moduleArgs;
    returnValue = caller.returnValue;
    // The run's own context is at 0, so the first module call runs at depth 1 and a call made from
    // it at 2; the copied pointers make caller and module share maps, symbol table and element
    // slots.
    moduleDepth = caller.moduleDepth + 1;
}

VexoGenerationContext::~VexoGenerationContext() = default;

void VexoTemplate::Generate(GenerationRun& generation, DsmObjectModel* model) {
    generatedIn = &generation;
    generation.refusedModules.clear();
    generation.warnedOnce.clear();
    // With limits.steps at 0, SpendStep ignores stepsLeft; otherwise each Generate starts with the
    // full allowance, e.g. 500 steps for a limit of 500.
    generation.stepsLeft = generation.limits.steps;
    generation.slowPaths = TakesSlowPaths();
    // No backup of the run may replace what it reads.
    GenOutputFile& out = generation.outputFile;
    for (int i = 0; i < files.Count(); ++i) out.NoteInput(files.GetAt(i));
    if (model)
        for (const std::string& file : model->sourceFiles) out.NoteInput(AString(file.c_str()));
    RunObjects run(generation);
    ASymTable& table = run.table;

    table.DefineSymbol(AString("template.path"), path, 1);
    DefineSetvarSymbols(table);
    // AsOutputFolder makes the value end in '/', so "out" is defined as "out/" and a name appended
    // to it lands inside the folder.
    table.DefineSymbol(AString("dsm.outdir"), AsOutputFolder(generation.OutputDirectory()), 1);

    run.modelScope = model ? model->GetVariables("") : nullptr;
    if (run.modelScope) table.PushScope(run.modelScope);

    VexoGenerationContext& context = run.context;
    context.symTable = &table;
    context.topBlock = root;
    context.model = model;
    context.assocArrays = &run.assocArrays;
    context.strArrays = &run.strArrays;
    context.boundObjects.Set(IStr("model"), model);

    if (root) {
        const ActivePublishFilter filter(*publishedNames, generation.slowPaths);
        // The run outlives the tree, so it holds the reach only while the tree runs.
        struct HeldReach {
            GenerationRun& run;
            TemplateReach* previous;
            ~HeldReach() { run.reach = previous; }
        } held{generation, generation.reach};
        generation.reach = publishedNames.get();
        root->Execute(context);
    }
    // Reached only when the tree returns normally; an error that unwinds through Generate skips
    // both calls.
    generation.outputFile.Close();
    generation.outputFile.EndWrites();
}

GenerationOptions GenerationOptions::FromEngineVars() {
    GenerationOptions o;
    o.templatePath.AssignText(evar::TemplatePath());
    o.outdir.AssignText(evar::OutputDirectory());
    o.showSummary = evar::ShowGenSummary();
    o.doingBatchGen = evar::DoingBatchGen();
    return o;
}

namespace {

// A folder name that ends in a blank reads as one without it, and is easily typed so.
void WarnOfBlankAtEnd(std::string_view folder) {
    // Splits the folder at every '/' and '\\' and checks the last character of each name. For "out
    // /gen" the name "out " draws the warning. Empty names from "a//b" or a trailing separator are
    // passed over, and only the first offending name is reported.
    size_t start = 0;
    while (start < folder.size()) {
        size_t end = folder.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = folder.size();
        const std::string_view name = folder.substr(start, end - start);
        if (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
            ReportWarning(
                "The output folder '%s' holds the folder name '%s', which ends in a blank; "
                "the files are written into that folder, blank included.",
                AString(std::string(folder).c_str()), AString(std::string(name).c_str()));
            return;
        }
        start = end + 1;
    }
}

}  // namespace

void BeginGeneration() { BeginGeneration(CurrentRun(), GenerationOptions::FromEngineVars()); }

void BeginGeneration(GenerationRun& run, const GenerationOptions& options) {
    run.options = options;
    // "CGenOutdir" shows the folder as the run uses it until EndGeneration restores it.
    run.SetOutputDirectory(AString(run.OutputDirectory()));
    WarnOfBlankAtEnd(run.OutputDirectory());
    GenOutputFile& out = run.outputFile;
    out.StartRun();
    // In batch generation the file and line counters are left alone, so they add up over several
    // runs; otherwise each run counts from zero.
    if (!options.doingBatchGen) {
        out.files = 0;
        out.lines = 0;
    }
}

void EndGeneration() { EndGeneration(CurrentRun()); }

void EndGeneration(GenerationRun& run) {
    const GenerationOptions& options = run.options;
    // Uses the folder read when generation began, which undoes what BeginGeneration published: an
    // outdir of "out" showed as "out/" during the run and reads "out" again here.
    evar::SetOutputDirectory(options.outdir.Text());
    if (DsmObjectModel* model = run.Model()) model->FreeDiscardedOrphans();
    run.outputFile.EndRun();
    if (options.showSummary && !options.doingBatchGen) {
        // A file that could not be written makes the run a failure, not a finish.
        const int32_t unopened = run.outputFile.unopened;
        // For 2 unwritten files, 10 files and 300 lines, the text reads "Code Generation Failed.",
        // "2 files could not be written.", "Files:  10" and "Lines:  300", and it is reported as
        // an error.
        AString text(unopened ? "Code Generation Failed.\n\n   " : "Code Generation Is Finished.");
        if (unopened) {
            text.Append(AString::FromInt(unopened));
            text.AppendText(unopened == 1 ? " file could not be written."
                                          : " files could not be written.");
        }
        text.AppendText("\n\n   Files:  ");
        text.Append(AString::FromInt(run.outputFile.files));
        text.AppendText("\n\n   Lines:  ");
        text.Append(AString::FromInt(run.outputFile.lines));
        if (unopened)
            ReportError(text);
        else
            ReportInfo(text);
    }
}

bool EnsureOutputDirectory(const AString& outdir) {
    return EnsureOutputDirectory(outdir, CurrentEngine().FileSystem());
}

bool EnsureOutputDirectory(const AString& outdir, os::FileSystem& fs) {
    if (outdir.IsEmpty() || DirExists(outdir.Text(), fs)) return true;
    int created = 0;
    MakeDirectoryPath(outdir.Text(), created, fs);
    // Success is judged by checking again whether the folder exists, not by anything
    // MakeDirectoryPath reports.
    if (DirExists(outdir.Text(), fs)) return true;
    ReportError("The output directory '%s' cannot be created.", outdir);
    return false;
}

void RunCodeGeneration(DsmObjectModel* model) {
    RunCodeGeneration(model, CurrentEngine().FileSystem());
}

void RunCodeGeneration(DsmObjectModel* model, os::FileSystem& fs) {
    const GenerationOptions options = GenerationOptions::FromEngineVars();
    // Both are freed also when an output error unwinds the run; the run's end
    // forgets the default module set during it.
    GenerationRun run(fs, options.outdir, model, theTemplateState().limits);
    const ActiveGenerationRun active(run);
    const auto tem = std::make_unique<VexoTemplate>(options.templatePath.Text(), fs);
    const char* status = "ok";
    if (tem->loadOk == 1 && tem->root && !tem->root->body.IsEmpty()) {
        BeginGeneration(run, options);
        tem->Generate(run, model);
        EndGeneration(run);
    } else {
        ReportError("Code generation aborted due to template loading error(s).");
        status = "template-load-error";
    }
    evar::SetCodegenStatus(status);
}
