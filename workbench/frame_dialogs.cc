#include "workbench/frame_dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "foundation/engine_vars.h"
#include "foundation/varmgr.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_host.h"
#include "workbench/char_window.h"

namespace workbench {

using ui::FromBytes;
using ui::ToBytes;

namespace {

// A form of named check boxes and line edits with OK and Cancel.
class OptionForm : public QDialog {
public:
    OptionForm(QWidget* owner, const char* name, const char* caption)
        : QDialog(owner), form_(new QFormLayout) {
        setObjectName(QString::fromLatin1(name));
        setWindowTitle(QString::fromLatin1(caption));
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QObject::connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
        QObject::connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form_);
        layout->addWidget(box);
    }
    QCheckBox* Check(const char* name, const char* label, bool value) {
        auto* c = new QCheckBox(QString::fromLatin1(label));
        c->setObjectName(QString::fromLatin1(name));
        c->setChecked(value);
        form_->addRow(c);
        return c;
    }
    QLineEdit* Line(const char* name, const char* label, const std::string& value) {
        auto* e = new QLineEdit(FromBytes(value));
        e->setObjectName(QString::fromLatin1(name));
        form_->addRow(QString::fromLatin1(label), e);
        return e;
    }
    bool Run() { return ui::Application::Instance()->Host().RunDialog(*this) == QDialog::Accepted; }

private:
    QFormLayout* form_;
};

bool IsTrue(const char* name) { return std::string_view(theVarMgr().GetVar(name)) == "true"; }

}  // namespace

bool FrameDialogs::DsmOptions(QWidget* owner, DsmInputOptions& o) {
    OptionForm dlg(owner, "DlgDsmOptions", "Select DSM Input Options...");
    QCheckBox* ada = dlg.Check("NoAdaKeywords", "Refuse Ada keywords", o.noAdaKeywords);
    QCheckBox* cxx = dlg.Check("NoCxxKeywords", "Refuse C++ keywords", o.noCxxKeywords);
    QCheckBox* java = dlg.Check("NoJavaKeywords", "Refuse Java keywords", o.noJavaKeywords);
    QCheckBox* ns = dlg.Check("UseNamespaces", "Use namespaces", o.useNamespaces);
    if (!dlg.Run()) return false;
    o = {ada->isChecked(), cxx->isChecked(), java->isChecked(), ns->isChecked()};
    return true;
}

bool FrameDialogs::CodegenOpts(QWidget* owner, CodegenOptions& o) {
    AVarMgr& v = theVarMgr();
    OptionForm dlg(owner, "DlgAllCodegenOpts", "Code Generation Options...");
    QLineEdit* out = dlg.Line("CGenOutdir", "Output directory", v.GetVar("CGenOutdir"));
    QLineEdit* tem = dlg.Line("CGenTemplate", "Template", v.GetVar("CGenTemplate"));
    QCheckBox* files =
        dlg.Check("ShowFileNames", "Show generated file names", IsTrue(evar::kShowFileNames));
    QCheckBox* summary =
        dlg.Check("ShowGenSummary", "Show generation summary", IsTrue(evar::kShowGenSummary));
    QCheckBox* strip =
        dlg.Check("StripReturns", "Strip carriage returns", IsTrue(evar::kStripReturns));
    QCheckBox* trace =
        dlg.Check("TraceTemLines", "Trace template lines", IsTrue(evar::kTraceTemLines));
    QLineEdit* dsm = dlg.Line("DsmSearchPath", "DSM search path", v.GetVar("DsmSearchPath"));
    QLineEdit* temPath =
        dlg.Line("TemSearchPath", "Template search path", v.GetVar("TemSearchPath"));
    if (!dlg.Run()) return false;
    o = {ToBytes(out->text()), ToBytes(tem->text()),    files->isChecked(),
         summary->isChecked(), strip->isChecked(),      trace->isChecked(),
         ToBytes(dsm->text()), ToBytes(temPath->text())};
    return true;
}

bool FrameDialogs::Tools(QWidget* owner, std::string& editor) {
    OptionForm dlg(owner, "DlgTools", "Specify Editor Tools ...");
    QLineEdit* field = dlg.Line("Editor", "Editor to use for Generated File Viewing", editor);
    if (!dlg.Run()) return false;
    editor = ToBytes(field->text());
    return true;
}

std::optional<std::string> FrameDialogs::SelectFromCatalog(QWidget* owner, Catalog catalog) {
    static constexpr const char* kNames[] = {"DlgSelectDsm", "DlgSelectTemplate", "DlgSelectProj"};
    static constexpr const char* kCaptions[] = {
        "Select DSM File by Title", "Select Template by Title", "Select Proj File by Title"};
    int i = static_cast<int>(catalog);
    OptionForm dlg(owner, kNames[i], kCaptions[i]);
    QLineEdit* path = dlg.Line("path", "File", "");
    if (!dlg.Run()) return std::nullopt;
    return ToBytes(path->text());
}

void FrameDialogs::ShortcutGeneration(QWidget* owner) {
    OptionForm dlg(owner, "DlgShortcutGeneration", "Shortcut Code Generation");
    dlg.Run();
}

bool FrameDialogs::ShowCharacteristics(QWidget* owner, const std::string& templatePath) {
    return ShowCharacteristicsWindow(owner, templatePath);
}

}  // namespace workbench
