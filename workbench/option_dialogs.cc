/*
 * Builds the code-generation option dialogs from the shared control helpers, each laid out in a
 * grid or in boxes, with a button row at the bottom. The constructors seed the controls from
 * engine variables or from the values passed in, and Values() or Editor() read the controls back
 * for the caller. The template and folder choosers and Set Defaults also write engine variables as
 * they run. DlgShortcutGeneration works on engine variables only: its choosers set them, and
 * Generate compiles and then generates through process_cmd, inside a ModelFolderOutput scope.
 */
#include "workbench/option_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "foundation/engine_vars.h"
#include "model/compile_options.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_host.h"
#include "platform/ui/wait_cursor.h"
#include "template/generation.h"
#include "template/process_cmd.h"
#include "workbench/dialog_controls.h"
#include "workbench/editor_docs.h"
#include "workbench/frame_logic.h"
#include "workbench/info_files.h"
#include "workbench/msg_handler.h"
#include "workbench/vexo_frame.h"

namespace workbench {

namespace {

// Fetched from the application singleton on every call rather than kept.
ui::UiHost& Host() { return ui::Application::Instance()->Host(); }

/// The file-open options every chooser of these dialogs shares: the file
/// must exist, the current directory is kept, no read-only box.
std::optional<std::string> ChooseFile(QWidget* owner, const char* title, const char* fileName,
                                      const char* filter, const char* defaultExt) {
    // All the choosers share mustExist; callers leave their field and the engine unchanged when
    // the result is empty.
    ui::FileDialogSpec spec;
    spec.title = title;
    spec.fileName = fileName;
    spec.filter = filter;
    spec.defaultExt = defaultExt;
    spec.mustExist = true;
    return Host().OpenFileName(owner, spec);
}

// With withOk false only Cancel is added, which is how the shortcut dialog is left. OK is the
// default button, so Enter accepts.
void AddOkCancel(QDialog& dlg, QBoxLayout* layout, bool withOk) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    if (withOk) {
        QPushButton* ok = MakeButton("OK", "1");
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
        row->addWidget(ok);
    }
    QPushButton* cancel = MakeButton("Cancel", "2");
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    row->addWidget(cancel);
    layout->addLayout(row);
}

void Prepare(QDialog& dlg, const char* name, const char* caption) {
    // Name and caption are read as Latin-1 bytes, so only such text belongs in them.
    dlg.setObjectName(QString::fromLatin1(name));
    dlg.setWindowTitle(QString::fromLatin1(caption));
}

// An output folder left empty: the generation writes beside its model.
constexpr const char kModelFolderShown[] = "(none set: the model's folder)";

}  // namespace

DlgAllCodegenOpts::DlgAllCodegenOpts(QWidget* owner) : QDialog(owner) {
    Prepare(*this, "DlgAllCodegenOpts", "Code Generation Options...");
    showFileNames_ =
        MakeCheck("Show &Filenames As They Are Generated", "115", evar::ShowFileNames());
    outDir_ = MakePathEdit("110", evar::OutputDirectory());
    // The placeholder appears only while the field is empty, the case in which a generation writes
    // into the model's folder.
    outDir_->setPlaceholderText(QString::fromLatin1(kModelFolderShown));
    templatePath_ = MakePathEdit("112", evar::TemplatePath());
    stripReturns_ =
        MakeCheck("Emit &UNIX Style End-of-line Chars (LF only)", "117", evar::StripReturns());
    showSummary_ = MakeCheck("Show &Generated File Summary", "120", evar::ShowGenSummary());
    traceLines_ = MakeCheck("Trace &Lines", "168", evar::TraceTemLines());
    dsmSearchPath_ = MakePathEdit("209", evar::DsmSearchPath());
    temSearchPath_ = MakePathEdit("156", evar::TemplateSearchPath());

    QPushButton* defaults = MakeButton("Set &Defaults...", "116");
    QPushButton* chooseTemplate = MakeButton("...", "114");
    QPushButton* info = MakeButton("&View Template Info...", "126");
    QPushButton* chooseFolder = MakeButton("...", "118");

    auto* grid = new QGridLayout;
    // Labels span both columns; each path edit sits in column 0 with its "..." button in column 1;
    // rows run from 0 to 13.
    grid->addWidget(MakeLabel("&Output Directory", outDir_), 0, 0, 1, 2);
    grid->addWidget(outDir_, 1, 0);
    grid->addWidget(chooseFolder, 1, 1);
    grid->addWidget(MakeLabel("&Template File Path", templatePath_), 2, 0, 1, 2);
    grid->addWidget(templatePath_, 3, 0);
    grid->addWidget(chooseTemplate, 3, 1);
    grid->addWidget(info, 4, 0, 1, 2, Qt::AlignLeft);
    grid->addWidget(showFileNames_, 5, 0, 1, 2);
    grid->addWidget(showSummary_, 6, 0, 1, 2);
    grid->addWidget(stripReturns_, 7, 0, 1, 2);
    grid->addWidget(traceLines_, 8, 0, 1, 2);
    grid->addWidget(MakeLabel("Directory search path for imported DSM files", dsmSearchPath_), 9, 0,
                    1, 2);
    grid->addWidget(dsmSearchPath_, 10, 0, 1, 2);
    grid->addWidget(MakeLabel("Directory search path for imported template files", temSearchPath_),
                    11, 0, 1, 2);
    grid->addWidget(temSearchPath_, 12, 0, 1, 2);
    grid->addWidget(defaults, 13, 0, 1, 2, Qt::AlignLeft);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    AddOkCancel(*this, layout, true);

    connect(defaults, &QPushButton::clicked, [this] { SetDefaults(); });
    connect(chooseTemplate, &QPushButton::clicked, [this] { ChooseTemplate(); });
    connect(chooseFolder, &QPushButton::clicked, [this] { ChooseOutputFolder(); });
    // It views the template named by the engine variable. The chooser and Set Defaults update that
    // variable, but typing in the field does not.
    connect(info, &QPushButton::clicked, [] {
        ViewTemplateInfo(evar::TemplatePath(), ui::Application::Instance()->GetShell());
    });
}

// Only reads the controls; applying them to the engine is left to the caller after OK.
CodegenOptions DlgAllCodegenOpts::Values() const {
    CodegenOptions o;
    o.outDir = ui::PathText(outDir_);
    o.templatePath = ui::PathText(templatePath_);
    o.showFileNames = showFileNames_->isChecked();
    o.showGenSummary = showSummary_->isChecked();
    o.stripReturns = stripReturns_->isChecked();
    o.traceTemLines = traceLines_->isChecked();
    o.dsmSearchPath = ui::PathText(dsmSearchPath_);
    o.temSearchPath = ui::PathText(temSearchPath_);
    return o;
}

// Template and output folder go into both the fields and the engine at once, so they hold even
// after Cancel; the four flags change only in the controls until the caller applies them.
void DlgAllCodegenOpts::SetDefaults() {
    const std::string tem = evar::TemplateDefault();
    const std::string out = evar::OutputDirectoryDefault();
    ui::SetPathText(templatePath_, tem);
    ui::SetPathText(outDir_, out);
    showFileNames_->setChecked(true);
    showSummary_->setChecked(true);
    stripReturns_->setChecked(false);
    traceLines_->setChecked(false);
    evar::SetTemplatePath(tem.c_str());
    evar::SetOutputDirectory(out.c_str());
}

void DlgAllCodegenOpts::ChooseTemplate() {
    std::optional<std::string> path =
        ChooseFile(this, "Select Codegen Template File...", "*.tem",
                   "Template Files (*.tem)|*.tem|All Files (*.*)|*.*||", "tem");
    if (!path) return;
    // The engine variable is set before the field, so View Template Info sees the new file
    // straight away.
    evar::SetTemplatePath(path->c_str());
    ui::SetPathText(templatePath_, *path);
}

void DlgAllCodegenOpts::ChooseOutputFolder() {
    const std::string outDir = ui::PathText(outDir_);
    std::optional<std::string> folder = Host().ChooseFolder(
        this, OutputFolderTitle(outDir), OutputFolderStart(outDir, evar::ModelName()));
    if (!folder) return;
    // OutPath is cleared and the directory set at once, so the choice stays even if the dialog is
    // then cancelled.
    evar::SetOutPath(nullptr);
    evar::SetOutputDirectory(folder->c_str());
    ui::SetPathText(outDir_, *folder);
}

// Works only on the options passed in and touches no engine variable; the caller decides what to
// do with Values().
DlgDsmOptions::DlgDsmOptions(QWidget* owner, const DsmInputOptions& o) : QDialog(owner) {
    Prepare(*this, "DlgDsmOptions", "Select DSM Input Options...");
    noAda_ = MakeCheck("Disallow &Ada Keywords", "144", o.noAdaKeywords);
    noCxx_ = MakeCheck("Disallow &C++ Keywords", "143", o.noCxxKeywords);
    noJava_ = MakeCheck("Disallow &Java Keywords", "145", o.noJavaKeywords);
    useNamespaces_ = MakeCheck("Use Namespaces", "210", o.useNamespaces);
    auto* keywords = new QGroupBox(QStringLiteral("Keywords"));
    auto* k = new QVBoxLayout(keywords);
    k->addWidget(noAda_);
    k->addWidget(noCxx_);
    k->addWidget(noJava_);
    auto* input = new QGroupBox(QStringLiteral("Input File Handling"));
    (new QVBoxLayout(input))->addWidget(useNamespaces_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(keywords);
    layout->addWidget(input);
    AddOkCancel(*this, layout, true);
}

DsmInputOptions DlgDsmOptions::Values() const {
    // The braces fill DsmInputOptions in its member order, so this list must keep the order Ada,
    // C++, Java, namespaces.
    return {noAda_->isChecked(), noCxx_->isChecked(), noJava_->isChecked(),
            useNamespaces_->isChecked()};
}

DlgTools::DlgTools(QWidget* owner, const std::string& editor) : QDialog(owner) {
    Prepare(*this, "DlgTools", "Specify Editor Tools ...");
    // Not upper-cased as typed: program names are case-sensitive here.
    editor_ = MakePathEdit("160", editor);
    QPushButton* browse = MakeButton("Browse...", "169");
    auto* row = new QHBoxLayout;
    row->addWidget(editor_, 1);
    row->addWidget(browse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeLabel("Editor to use for Generated File Viewing", editor_));
    layout->addLayout(row);
    AddOkCancel(*this, layout, true);
    connect(browse, &QPushButton::clicked, [this] {
        std::optional<std::string> path =
            ChooseFile(this, "Select File Viewing Editor...", "*.exe",
                       "Exe Files (*.exe)|*.exe|All Files (*.*)|*.*||", "*");
        if (path) ui::SetPathText(editor_, *path);
    });
}

std::string DlgTools::Editor() const { return ui::PathText(editor_); }

DlgShortcutGeneration::DlgShortcutGeneration(QWidget* owner) : QDialog(owner) {
    Prepare(*this, "DlgShortcutGeneration", "Shortcut Code Generation");
    // The fields start from the engine variables; the buttons below update the variables and the
    // fields together.
    model_ = MakePathEdit("167", evar::ModelName(), true);
    outDir_ = MakePathEdit("171", evar::OutputDirectory(), true);
    outDir_->setPlaceholderText(QString::fromLatin1(kModelFolderShown));
    template_ = MakePathEdit("170", evar::TemplatePath(), true);
    QPushButton* input = MakeButton("&Input Model", "165");
    QPushButton* options = MakeButton("&Output Options...", "164");
    QPushButton* generate = MakeButton("&Generate Code", "163");
    auto* grid = new QGridLayout;
    grid->addWidget(MakeLabel("&Model", model_), 0, 0);
    grid->addWidget(model_, 1, 0);
    grid->addWidget(input, 1, 1);
    grid->addWidget(MakeLabel("Output &Directory:", outDir_), 2, 0);
    grid->addWidget(outDir_, 3, 0);
    grid->addWidget(options, 3, 1);
    grid->addWidget(MakeLabel("&Template:", template_), 4, 0);
    grid->addWidget(template_, 5, 0);
    grid->addWidget(generate, 6, 0, 1, 2, Qt::AlignLeft);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    // No OK button: the dialog changes engine variables directly, so there is nothing to hand
    // back.
    AddOkCancel(*this, layout, false);
    connect(input, &QPushButton::clicked, [this] { ChooseModel(); });
    connect(options, &QPushButton::clicked, [this] { OutputOptions(); });
    connect(generate, &QPushButton::clicked, [this] { Generate(); });
}

void DlgShortcutGeneration::ChooseModel() {
    std::optional<std::string> path =
        ChooseFile(this, "Select Object Model...", "*.dsm",
                   "VEXO Obj Model (*.dsm)|*.dsm|All Files (*.*)|*.*||", "dsm");
    if (!path) return;
    // The engine variable is set first because Generate reads the model from it, not from the
    // field.
    evar::SetModelName(path->c_str());
    ui::SetPathText(model_, *path);
}

void DlgShortcutGeneration::OutputOptions() {
    // The frame's options dialog may change the template and output folder, so both fields are
    // refreshed from the engine afterwards; the model field is left as it is.
    if (theMainFrame) theMainFrame->OnAdvancedOptions();
    ui::SetPathText(template_, evar::TemplatePath());
    ui::SetPathText(outDir_, evar::OutputDirectory());
}

void DlgShortcutGeneration::Generate() {
    // Generate reads the engine variables, not the fields, and stops quietly when either the model
    // or the template name is empty.
    if (!*evar::ModelName() || !*evar::TemplatePath()) return;
    ui::WaitCursor wait;
    ui::Application& app = *ui::Application::Instance();
    // Stops when SaveEditedFile returns false for the model; the template is checked only after
    // the model passes.
    if (!SaveEditedFile(app, evar::ModelName(), kUnsavedModelQuestion) ||
        !SaveEditedFile(app, evar::TemplatePath(), kUnsavedTemplateQuestion))
        return;
    // The guard lives until the closing brace, so compile, the folder check and generation all see
    // the model's folder, and the setting is undone after EndFolderWait.
    ModelFolderOutput folder(app.FullPath(evar::ModelName()));
    process_cmd("CompileObjDefs");
    // Generation runs only after a compile reporting kOk and only when EnsureOutputDirectory
    // succeeds for the current output directory.
    if (LastCompileStatus() == CompileStatus::kOk &&
        EnsureOutputDirectory(AString(evar::OutputDirectory())))
        process_cmd("GenerateCode");
    // Hides any wait window the run left visible, whether or not generation ran.
    EndFolderWait();
}

}  // namespace workbench
