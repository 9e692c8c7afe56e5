/*
 * Shows the frame's option, tool and shortcut dialogs through the application's UI host. A
 * dialog's values are written back into the caller's variables only after OK, so Cancel leaves
 * them as they were. Catalog selection and the characteristics window pass straight to helpers.
 */
#include "workbench/frame_dialogs.h"

#include "platform/ui/application.h"
#include "platform/ui/ui_host.h"
#include "workbench/char_window.h"
#include "workbench/option_dialogs.h"
#include "workbench/selection_dialogs.h"

namespace workbench {

namespace {

ui::UiHost& Host() { return ui::Application::Instance()->Host(); }

}  // namespace

bool FrameDialogs::DsmOptions(QWidget* owner, DsmInputOptions& o) {
    DlgDsmOptions dlg(owner, o);
    if (Host().RunDialog(dlg) != QDialog::Accepted) return false;
    o = dlg.Values();
    return true;
}

bool FrameDialogs::CodegenOpts(QWidget* owner, CodegenOptions& o) {
    DlgAllCodegenOpts dlg(owner);
    // The dialog is built without o, so on OK o is wholly replaced by the dialog's own values
    // rather than merged with them.
    if (Host().RunDialog(dlg) != QDialog::Accepted) return false;
    o = dlg.Values();
    return true;
}

bool FrameDialogs::Tools(QWidget* owner, std::string& editor) {
    DlgTools dlg(owner, editor);
    if (Host().RunDialog(dlg) != QDialog::Accepted) return false;
    editor = dlg.Editor();
    return true;
}

std::optional<std::string> FrameDialogs::SelectFromCatalog(QWidget* owner, Catalog catalog) {
    return RunSelectionDialog(owner, catalog);
}

void FrameDialogs::ShortcutGeneration(QWidget* owner) {
    DlgShortcutGeneration dlg(owner);
    Host().RunDialog(dlg);
}

bool FrameDialogs::ShowCharacteristics(QWidget* owner, const std::string& templatePath) {
    return ShowCharacteristicsWindow(owner, templatePath);
}

}  // namespace workbench
