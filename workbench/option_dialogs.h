#pragma once
// The code-generation option dialogs. Their controls start from the values
// given (or from the engine's variables) and are read back after OK; some
// buttons set engine variables at once, which stays after Cancel.

#include <QDialog>

#include <string>

#include "workbench/frame_dialogs.h"

class QCheckBox;
class QLineEdit;

namespace workbench {

/// "Code Generation Options...": output folder, template, flags, search paths.
class DlgAllCodegenOpts : public QDialog {
public:
    /// Starts from "CGenOutdir", "CGenTemplate", the four flags and the search paths.
    explicit DlgAllCodegenOpts(QWidget* owner);
    /// The controls' values (what OK hands to the command).
    CodegenOptions Values() const;

private:
    void SetDefaults();
    void ChooseTemplate();
    void ChooseOutputFolder();

    QCheckBox* showFileNames_;
    QLineEdit* outDir_;
    QLineEdit* templatePath_;
    QCheckBox* stripReturns_;
    QCheckBox* showSummary_;
    QCheckBox* traceLines_;
    QLineEdit* dsmSearchPath_;
    QLineEdit* temSearchPath_;
};

/// "Select DSM Input Options...": the keyword checks and namespaces.
class DlgDsmOptions : public QDialog {
public:
    DlgDsmOptions(QWidget* owner, const DsmInputOptions& options);
    DsmInputOptions Values() const;

private:
    QCheckBox* noAda_;
    QCheckBox* noCxx_;
    QCheckBox* noJava_;
    QCheckBox* useNamespaces_;
};

/// "Specify Editor Tools ...": the external editor's command.
class DlgTools : public QDialog {
public:
    DlgTools(QWidget* owner, const std::string& editor);
    std::string Editor() const;

private:
    QLineEdit* editor_;
};

/// "Shortcut Code Generation": model, output folder and template, and a
/// button that compiles and generates with them. Left with Cancel only.
class DlgShortcutGeneration : public QDialog {
public:
    explicit DlgShortcutGeneration(QWidget* owner);

private:
    void ChooseModel();
    void OutputOptions();
    void Generate();

    QLineEdit* model_;
    QLineEdit* outDir_;
    QLineEdit* template_;
};

}  // namespace workbench
