/*
 * Builds, stores and runs the project tree: projects, subsystems and generation rules linked by
 * parent pointers and child lists. Serialize serves both directions, handling the same fixed
 * sequence of records per node followed by a counted list of children led by their typeID;
 * children of unknown kinds are kept as raw record text and written back unchanged. Output
 * settings climb toward the root while a node's deferUpward is set. Generate walks the tree in
 * child order, and each rule sets engine variables through SavedVars, compiles its model and runs
 * code generation, while RunWithSummary counts the rules run and failed and reports a summary.
 */
#include "project/proj_obj.h"

#include <string>
#include <string_view>
#include <vector>

#include "foundation/charset.h"
#include "foundation/engine_vars.h"
#include "foundation/file.h"
#include "foundation/messages.h"
#include "foundation/varmgr.h"
#include "model/compile_options.h"
#include "platform/file_system.h"
#include "platform/os_file.h"
#include "project/text_arch.h"
#include "template/engine_state.h"
#include "template/generation.h"
#include "template/output_file.h"
#include "template/process_cmd.h"

ProjObj::ProjObj() = default;

// Leaves the parent's list first, then deletes every child after clearing its parent, so the
// parent never holds a pointer to a destroyed node.
ProjObj::~ProjObj() {
    if (parent) parent->DetachChild(this);
    parent = nullptr;
    ProjObjIterator it(children);
    while (ProjObj* child = it.RemoveNext()) {
        child->parent = nullptr;  // this node is half destroyed: the child must not call back
        delete child;
    }
}

void ProjObj::DetachChild(ProjObj* child) { children.Remove(child); }

// Moves the node to the end of the new parent's children; reading calls it in file order, so
// children keep the file's order. A null parent just detaches.
void ProjObj::SetParent(ProjObj* newParent) {
    if (parent) parent->DetachChild(this);
    parent = newParent;
    if (parent) parent->children.Append(this);
}

// The root counts as 1; Serialize compares this node's depth with kMaxProjectDepth before adding a
// child to it.
int ProjObj::Depth() const {
    int depth = 1;
    for (const ProjObj* p = parent; p; p = p->parent) ++depth;
    return depth;
}

// The base node has no path of its own: it asks its parent, and a parentless base node gives an
// empty path.
AString ProjObj::ProjectPath() { return parent ? parent->ProjectPath() : AString(); }

// Runs children in order and stops at the first that returns 0; otherwise gives the last child's
// result, or 1 with no children.
int ProjObj::Generate() {
    int result = 1;
    ProjObjIterator it(children);
    for (ProjObj* child = it.First(); child; child = it.Next()) {
        result = child->Generate();
        if (result == 0) return 0;
    }
    return result;
}

// Climbs while the node defers and has a parent: a rule with deferUpward 1 inside a subsystem with
// 0 takes the subsystem's settings, and a chain of deferring nodes ends at the root.
ProjObj* ProjObj::SettingsSource() {
    ProjObj* node = this;
    while (node->deferUpward != 0 && node->parent) node = node->parent;
    return node;
}

AString ProjObj::EffectiveOutDir() { return SettingsSource()->outDir; }
int32_t ProjObj::EffectiveTraceTem() { return SettingsSource()->traceTem; }
int32_t ProjObj::EffectiveShowSummary() { return SettingsSource()->showSummary; }
int32_t ProjObj::EffectiveShowGenFiles() { return SettingsSource()->showGenFiles; }
int32_t ProjObj::EffectiveSaveHist() { return SettingsSource()->saveHist; }
int32_t ProjObj::EffectiveEmitUnixEol() { return SettingsSource()->emitUnixEol; }

namespace {

// One field list serves both directions; when reading, the key is unused because the archive reads
// by position.
void SerializeInt(TextArch& arch, int32_t& field, const char* key) {
    if (arch.IsStoring()) {
        arch.WriteInt(field, key);
    } else {
        int value = 0;
        arch.ReadInt(value);
        field = value;
    }
}

void SerializeString(TextArch& arch, AString& field, const char* key) {
    if (arch.IsStoring())
        arch.WriteString(field, key);
    else
        arch.ReadString(field);
}

}  // namespace

// The field order here is the record order in the file, so reading and writing must keep it
// identical.
void ProjObj::Serialize(TextArch& arch, int version) {
    SerializeString(arch, name, "name");
    SerializeString(arch, desc, "desc");
    SerializeString(arch, outDir, "outDir");
    SerializeInt(arch, traceTem, "traceTem");
    SerializeInt(arch, showSummary, "showSummary");
    SerializeInt(arch, showGenFiles, "showGenFiles");
    SerializeInt(arch, saveHist, "saveHist");
    SerializeInt(arch, emitUnixEol, "emitUnixEol");
    SerializeInt(arch, deferUpward, "deferUpward");

    if (arch.IsStoring()) {
        arch.WriteInt(ChildCount(), "nChildren");
        ProjObjIterator it(children);
        for (ProjObj* child = it.First(); child; child = it.Next())
            child->StoreAsChild(arch, version);
        return;
    }

    int count = 0;
    arch.ReadInt(count);
    // Every counted child costs a record, so a count beyond the records is damage:
    // an archive over bytes raises it at the read; one that reads 0 past its end
    // stops here, before a crafted count can cost billions of reads.
    for (int i = 0; i < count; ++i) {
        const bool pastEnd = arch.AtEnd();
        // Where the typeID record starts; an unknown child keeps its records from here and reports
        // its line from it.
        const size_t offset = arch.ReadOffset();
        int type = 0;
        arch.ReadInt(type);
        if (pastEnd) {
            arch.MarkBroken();
            return;
        }
        // A rule's model and template entries hold no records.
        if (type == kProjTypeDsm || type == kProjTypeTem) continue;
        // Checked on this node, the would-be parent, so a chain of kMaxProjectDepth nodes takes no
        // further children and the read stops as broken.
        if (Depth() >= kMaxProjectDepth) {
            ReportError("Project file '%s' nests its nodes deeper than 64 levels", arch.FileName());
            arch.MarkBroken();
            return;
        }
        // Any other type, including kinds this program does not know, is read with the base layout
        // and kept as text.
        if (type != kProjTypeSubsystem && type != kProjTypeGenRule) {
            ReadUnknownChild(arch, version, type, offset);
            if (arch.IsBroken()) return;
            continue;
        }
        ProjObj* child = type == kProjTypeSubsystem ? static_cast<ProjObj*>(new ProjObjSubsystem)
                                                    : static_cast<ProjObj*>(new ProjObjGenRule);
        // Attached before it reads, so Depth() during its own children's reads already counts it.
        child->SetParent(this);
        child->Serialize(arch, version);
        if (arch.IsBroken()) return;
    }
}

// Every stored child starts with its typeID record, the value the reading loop dispatches on.
void ProjObj::StoreAsChild(TextArch& arch, int version) {
    arch.WriteInt(TypeId(), "typeID");
    Serialize(arch, version);
}

// Reads the node with the base layout only, since the qualified call bypasses overrides, then
// drops the children that reading built: deleting each detaches it from the unknown node, so the
// loop ends when the list is empty. The records from its typeID to the read position become its
// kept text.
void ProjObj::ReadUnknownChild(TextArch& arch, int version, int type, size_t offset) {
    auto* unknown = new ProjObjUnknown(type, offset);
    unknown->SetParent(this);
    unknown->ProjObj::Serialize(arch, version);
    if (arch.IsBroken()) return;
    // Its children are in its records; a rule's own records follow its children.
    while (ProjObj* child = ProjObjIterator(unknown->children).First()) delete child;
    // Inside a rule, the rule's dsmPath and temPath records follow its children, so the position
    // stays put; elsewhere it moves to the next typeID line, taking in any records the unknown
    // kind adds after its children.
    if (TypeId() != kProjTypeGenRule) arch.SkipToRecord("typeID");
    unknown->records = arch.RecordsSince(offset);
}

// Writes the kept text verbatim, its own typeID record included.
void ProjObjUnknown::StoreAsChild(TextArch& arch, int) { arch.WriteRecords(records); }

ProjObjProject::ProjObjProject() { name = "New Project"; }

void ProjObjProject::Serialize(TextArch& arch, int version) {
    projectPath = arch.FileName();
    ProjObj::Serialize(arch, version);
}

// Subsystems, model and template entries and rules all defer their settings upward from the start.
ProjObjSubsystem::ProjObjSubsystem() {
    name = "New Subsystem";
    deferUpward = 1;
}

ProjObjDsm::ProjObjDsm() {
    name = "<not set>";
    deferUpward = 1;
}

ProjObjTem::ProjObjTem() {
    name = "<not set>";
    deferUpward = 1;
}

ProjObjGenRule::ProjObjGenRule() {
    name = "New Generation Rule";
    deferUpward = 1;
}

// Clears the rule's own pointers before the base removes the child, so ModelPath and TemplatePath
// never follow a removed node.
void ProjObjGenRule::DetachChild(ProjObj* child) {
    if (child == modelNode) modelNode = nullptr;
    if (child == templateNode) templateNode = nullptr;
    ProjObj::DetachChild(child);
}

AString ProjObjGenRule::ModelPath() const { return modelNode ? modelNode->name : AString(); }
AString ProjObjGenRule::TemplatePath() const {
    return templateNode ? templateNode->name : AString();
}

// Creates the model entry as a child on first use; later calls only rename it.
void ProjObjGenRule::SetModelPath(const AString& path) {
    if (!modelNode) {
        modelNode = new ProjObjDsm;
        modelNode->SetParent(this);
    }
    modelNode->name = path;
}

void ProjObjGenRule::SetTemplatePath(const AString& path) {
    if (!templateNode) {
        templateNode = new ProjObjTem;
        templateNode->SetParent(this);
    }
    templateNode->name = path;
}

// The paths come after the base's records, and so after the rule's children; a broken read stops
// before them. The base loop skips model and template entries, so these two strings are what
// rebuild them on reading.
void ProjObjGenRule::Serialize(TextArch& arch, int version) {
    ProjObj::Serialize(arch, version);
    if (arch.IsStoring()) {
        arch.WriteString(ModelPath(), "dsmPath");
        arch.WriteString(TemplatePath(), "temPath");
        return;
    }
    if (arch.IsBroken()) return;
    AString path;
    arch.ReadString(path);
    SetModelPath(path);
    arch.ReadString(path);
    SetTemplatePath(path);
}

namespace {

/// Remembers engine variables and puts them back when it goes out of scope,
/// so a rule leaves the variables as it found them however it ends.
class SavedVars {
public:
    SavedVars() = default;
    SavedVars(const SavedVars&) = delete;
    SavedVars& operator=(const SavedVars&) = delete;
    // Restores in reverse order of saving, so a variable saved twice ends with its earliest saved
    // state; an entry marked undefined is removed by setting it to null.
    ~SavedVars() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            evar::SetText(it->var, it->defined ? it->value.c_str() : nullptr);
    }

    /// Saves the variable's present state, then sets it (null removes it).
    void Set(evar::Var var, const char* value) {
        SaveAs(var, nullptr);
        evar::SetText(var, value);
    }

    /// The variable ends undefined, whatever it held before.
    void RemoveOnExit(evar::Var var) { saved_.push_back(Entry{var, "", false}); }

    /// Saves `var` to come back as `value` (its present state when null).
    void SaveAs(evar::Var var, const char* value) {
        Entry entry{var, "", true};
        if (value) {
            entry.value = value;
        } else {
            // With 5 variables defined, an undefined one reads as "", setting it brings the count
            // to 6, so it is recorded as undefined and removed again; a defined one leaves the
            // count at 5.
            const int before = theVarMgr().count;
            entry.value = evar::Text(var);
            // The store cannot tell "" from undefined: probe by setting and counting.
            evar::SetText(var, entry.value.c_str());
            entry.defined = theVarMgr().count == before;
            if (!entry.defined) evar::SetText(var, nullptr);
        }
        saved_.push_back(std::move(entry));
    }

private:
    struct Entry {
        evar::Var var;
        std::string value;
        bool defined;
    };
    std::vector<Entry> saved_;
};

const char* BoolText(int32_t flag) { return flag ? "true" : "false"; }

/// The folder of the project file with its trailing separator ("" without one).
AString ProjectFolder(const AString& projectPath) {
    const std::string_view text = projectPath.View();
    // Either separator counts, and the inclusive range keeps the separator: "proj/x.prj" cuts at 4
    // and gives "proj/".
    const size_t cut = text.find_last_of("\\/");
    if (cut == std::string_view::npos) return AString();
    return AString(projectPath.Text(), projectPath.Text() + cut);  // inclusive range
}

/// A model or template entry: the placed path, or "" after reporting why not.
bool ResolveInput(const AString& stored, const AString& projectPath, const AString& ruleName,
                  const char* needsMsg, const char* notFoundMsg, const char* notAFileMsg,
                  AString& resolved) {
    // Empty, or the "<not set>" name a fresh model or template entry carries, means nothing was
    // chosen.
    if (stored.IsEmpty() || stored == "<not set>") {
        ReportError(needsMsg, ruleName);
        return false;
    }
    resolved = stored;
    // Only a relative path with a known project file is looked up from the project folder and
    // checked; an absolute path, or any path without a project file, is taken as stored without a
    // check.
    if (IsRelativePath(stored.Text()) && !projectPath.IsEmpty()) {
        resolved = FindInputFile((ProjectFolder(projectPath) + stored).Text(),
                                 CurrentEngine().FileSystem());
        os::FileSystem& fs = CurrentEngine().FileSystem();
        if (!FileExists(resolved.Text(), fs)) {
            // What is there but is no file is named: a folder, a FIFO, a socket, a device.
            const char* what = DirExists(resolved.Text(), fs)
                                   ? "a folder"
                                   : os::SpecialFileName(fs.SpecialInput(resolved.View()));
            // An empty name means nothing is there at all.
            if (*what)
                ReportError(notAFileMsg, ruleName, stored, AString(what));
            else
                ReportError(notFoundMsg, ruleName, stored);
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {

const char* KindText(ProjObj& node) {
    const int type = node.TypeId();
    return type == kProjTypeProject     ? "Project: "
           : type == kProjTypeSubsystem ? "Subsystem: "
           : type == kProjTypeGenRule   ? "Generation Rule: "
                                        : "";
}

// Whether the name ends in the extension, letters of either case.
bool HasExtension(const AString& name, std::string_view ext) {
    const std::string_view text = name.View();
    if (text.size() < ext.size()) return false;
    const std::string_view tail = text.substr(text.size() - ext.size());
    // Only the name's tail is lowered, so ext must be given in lower case: "A.TEM" matches ".tem".
    for (size_t i = 0; i < ext.size(); ++i)
        if (ToLowerMap().Map(tail[i]) != ext[i]) return false;
    return true;
}

// A rule whose model is a template or whose template is a model has them swapped: read
// as given, the template would stop at its first line as a model's syntax error.
bool InputsSwapped(const AString& rule, const AString& model, const AString& templ) {
    // The model is checked first, so at most one message is reported even when both look swapped.
    if (HasExtension(model, ".tem"))
        ReportError(
            "GenerationRule '%s' Model\n'%s' is a template (TEM), not a model (DSM): "
            "the rule's model and template look swapped",
            rule, model);
    else if (HasExtension(templ, ".dsm"))
        ReportError(
            "GenerationRule '%s' Template\n'%s' is a model (DSM), not a template (TEM): "
            "the rule's model and template look swapped",
            rule, templ);
    else
        return false;
    return true;
}

}  // namespace

// A rule fails when it returns 0 or when any error was reported during its run, even if it
// returned 1; ran and failed feed the run's tally.
int ProjObjGenRule::Generate() {
    const int errorsBefore = ReportedErrorCount();
    failed = false;
    theGenOutputFile().SetProjectRule(name);
    const int result = GenerateRule();
    ran = true;
    failed = failed || result == 0 || ReportedErrorCount() > errorsBefore;
    return result;
}

int ProjObjGenRule::GenerateRule() {
    // Empty even after climbing the deferring ancestors; the message names the parent and adds
    // "(or one of its parents)" for a subsystem, since the setting may come from above.
    const AString effectiveOut = EffectiveOutDir();
    if (effectiveOut.IsEmpty()) {
        const bool inSubsystem = parent && parent->TypeId() == kProjTypeSubsystem;
        ReportError("%s '%s' %sneeds an \nOutput Directory to be specified",
                    AString(inSubsystem ? "Subsystem" : "Project"),
                    parent ? parent->name : AString(),
                    AString(inSubsystem ? "(or one of its parents) " : ""));
        return 0;
    }

    const AString projectPath = ProjectPath();
    AString outdir = effectiveOut;
    // A relative output folder is placed in the project folder and created when missing; a failure
    // is only reported, which still marks the rule failed through the error count.
    if (IsRelativePath(outdir.Text()) && !projectPath.IsEmpty()) {
        outdir = ProjectFolder(projectPath) + outdir;
        if (!DirExists(outdir.Text(), CurrentEngine().FileSystem())) {
            int created = 0;
            MakeDirectoryPath(outdir.Text(), created, CurrentEngine().FileSystem());
            if (!created)
                ReportError(
                    "GenerationRule '%s' relative Ouput path\n'%s' could not be found/created",
                    name, effectiveOut);
        }
    }

    // Declared before every early return below, so each exit puts the variables back.
    SavedVars saved;
    const AString outPath(evar::OutPath());
    // On exit the out path ends removed and kCGenOutdir comes back as the out path when one was
    // set, else as the present output directory.
    saved.RemoveOnExit(evar::Var::kOutPath);
    saved.SaveAs(evar::Var::kCGenOutdir,
                 outPath.IsEmpty() ? evar::OutputDirectory() : outPath.Text());
    evar::SetOutPath(nullptr);
    evar::SetOutputDirectory(outdir.Text());

    AString modelPath;
    if (!ResolveInput(ModelPath(), projectPath, name,
                      "GenerationRule '%s' needs a Model \nfile (DSM) to be specified",
                      "GenerationRule '%s' relative Model path\n'%s' not found",
                      "GenerationRule '%s' relative Model path\n'%s' is %s, not a file", modelPath))
        return 0;
    saved.Set(evar::Var::kModelName, modelPath.Text());

    AString templatePath;
    if (!ResolveInput(TemplatePath(), projectPath, name,
                      "GenerationRule '%s' needs a Template \nfile (TEM) to be specified",
                      "GenerationRule '%s' relative Template path\n'%s' not found",
                      "GenerationRule '%s' relative Template path\n'%s' is %s, not a file",
                      templatePath))
        return 0;
    // Checked on the stored names after both resolve, before the template variable is set.
    if (InputsSwapped(name, ModelPath(), TemplatePath())) return 0;
    saved.Set(evar::Var::kCGenTemplate, templatePath.Text());
    saved.Set(evar::Var::kShowFileNames, BoolText(EffectiveShowGenFiles()));
    saved.Set(evar::Var::kStripReturns, BoolText(EffectiveEmitUnixEol()));
    saved.Set(evar::Var::kTraceTemLines, BoolText(EffectiveTraceTem()));

    const CompileStatus status = CompileModelCommand();
    if (status == CompileStatus::kOk) {
        // Without its directory the rule's files would land in the current one;
        // the rules after it still run, as after a model with semantic errors.
        if (EnsureOutputDirectory(outdir)) {
            process_cmd("GenerateCode");
            // The loader's messages name the template file, not the rule.
            if (std::string_view(evar::Text(evar::Var::kCodegenStatus)) == "template-load-error")
                ReportError("GenerationRule '%s' Template\n'%s' could not be loaded", name,
                            templatePath);
        }
        // Returns 1 even when the template could not be loaded; that reported error marks the rule
        // failed in Generate.
        return 1;
    }
    // A syntax error returns 0, which makes every enclosing ProjObj::Generate return at once, so
    // no later rule runs.
    if (status == CompileStatus::kSyntaxError) {
        ReportError("Syntax error in obj model %s (line %s)", LastCompileResult().file,
                    AString::FromInt(LastCompileResult().line));
        return 0;
    }
    // A model its checks refuse generates nothing: the rule failed, and the rules after it run.
    failed = true;
    return 1;
}

namespace {

// Forgets how the rules below the node went (tally null), or counts them.
void Rules(ProjObj& node, RuleTally* tally) {
    if (node.TypeId() == kProjTypeGenRule) {
        auto& rule = static_cast<ProjObjGenRule&>(node);
        if (!tally) {
            rule.ran = rule.failed = false;
        } else {
            tally->run += rule.ran;
            tally->failed += rule.failed;
        }
    }
    ProjObjIterator it(node.children);
    for (ProjObj* child = it.First(); child; child = it.Next()) Rules(*child, tally);
}

// The tally is cleared before the run and filled after it, so it counts only this run's rules.
// kShowGenSummary is read after the run, so its value at the end decides whether a summary shows;
// its text from before the run is put back.
int RunWithSummary(ProjObj& node, bool showSummary, RuleTally* tally) {
    const std::string savedSummary = evar::Text(evar::Var::kShowGenSummary);
    evar::SetShowGenSummary(showSummary);
    evar::SetDoingBatchGen(true);
    GenOutputFile& out = theGenOutputFile();
    // File and line counts restart with each run; the summary reports them.
    out.files = 0;
    out.lines = 0;
    if (tally) Rules(node, nullptr);
    out.StartProjectRun();
    const int result = node.Generate();
    out.EndProjectRun();
    if (tally) Rules(node, tally);
    if (evar::ShowGenSummary()) {
        // Failed rules turn the summary into an error; without a tally only the finished text can
        // show.
        if (tally && tally->failed > 0) {
            ReportError("%s", FailedSummaryText(node, tally->failed, out.files, out.lines));
        } else {
            AString text(KindText(node));
            text.Append(node.name);
            text.AppendText("\n\nCode Generation Is Finished.\n\nFiles:  ");
            text.Append(AString::FromInt(out.files));
            text.AppendText("\n\nLines:  ");
            text.Append(AString::FromInt(out.lines));
            ReportInfo("%s", text);
        }
    }
    evar::SetText(evar::Var::kShowGenSummary, savedSummary.c_str());
    evar::SetDoingBatchGen(false);
    return result;
}

}  // namespace

int GenerateWithSummary(ProjObj& node, bool showSummary) {
    return RunWithSummary(node, showSummary, nullptr);
}

// Zeroes the tally first, since RunWithSummary only adds to it.
int GenerateWithSummary(ProjObj& node, bool showSummary, RuleTally& tally) {
    tally = RuleTally();
    return RunWithSummary(node, showSummary, &tally);
}

// Gives "1 rule failed." for one rule and "N rules failed." otherwise, followed by the file and
// line counts.
AString FailedSummaryText(ProjObj& node, int failedRules, int files, int lines) {
    AString text(KindText(node));
    text.Append(node.name);
    text.AppendText("\n\nCode Generation Failed.\n\n");
    text.Append(AString::FromInt(failedRules));
    text.AppendText(failedRules == 1 ? " rule failed." : " rules failed.");
    text.AppendText("\n\nFiles:  ");
    text.Append(AString::FromInt(files));
    text.AppendText("\n\nLines:  ");
    text.Append(AString::FromInt(lines));
    return text;
}
