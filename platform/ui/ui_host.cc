/*
 * Implements the UiHost prompts twice: QtUiHost builds Qt dialogs and runs them modally, while
 * ScriptedUiHost appends a Prompt record to `prompts` for each call and answers from one queue per
 * kind. Engine strings such as captions and labels reach widgets through FromBytes, one character
 * per byte. File names go through FromFileName and ToFileName, so a name the user left unedited
 * keeps its original bytes. A FileDialogSpec filter is split by ParseFilter and rewritten for Qt
 * by QtFilter. MakeMessageBox and MakeListChooser only build their dialogs; QtUiHost adds the
 * modal exec.
 */
#include "platform/ui/ui_host.h"

#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>

#include "platform/ui/text_bytes.h"

namespace ui {

// ShownName picks the decoding (UTF-8 when the bytes read that way, else Latin-1); FromShownText
// reuses this rule for messages and titles.
QString FromFileName(const std::string& name) { return QString::fromStdString(ShownName(name)); }

std::string ToFileName(const QString& name, const std::string& original) {
    return NameFromShown(name.toStdString(), original);
}

QString FromShownText(const std::string& text) { return FromFileName(text); }

QString WithoutMnemonics(const char* text) {
    const std::string shown = ui::WithoutMnemonics(std::string_view(text));
    return QString::fromLatin1(shown.data(), static_cast<qsizetype>(shown.size()));
}

namespace {
// Dynamic property name under which SetPathText keeps a field's raw path bytes.
constexpr const char kPathBytes[] = "vexoPathBytes";
}

// The bytes go into the property and the decoded name into the text; PathText later hands those
// bytes to ToFileName as `original`, so an unedited field yields exactly this path.
void SetPathText(QLineEdit* field, const std::string& path) {
    field->setProperty(kPathBytes, QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    field->setText(FromFileName(path));
}

// A field never given SetPathText has no such property, so `bytes` is empty and ToFileName falls
// back to the text in UTF-8.
std::string PathText(const QLineEdit* field) {
    QByteArray bytes = field->property(kPathBytes).toByteArray();
    return ToFileName(field->text(),
                      std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// Example: "Text (*.txt)|*.txt|All (*.*)|*.*||" gives ("Text (*.txt)", "*.txt") and ("All (*.*)",
// "*.*"). After the second pair, pos lands on the final '|', so bar == pos and the loop stops. An
// empty filter gives no pairs.
std::vector<std::pair<std::string, std::string>> ParseFilter(const std::string& filter) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t pos = 0;
    for (;;) {
        size_t bar = filter.find('|', pos);
        // A missing bar or an empty display text, as at the "||" terminator, ends the list.
        if (bar == std::string::npos || bar == pos) break;
        size_t bar2 = filter.find('|', bar + 1);
        if (bar2 == std::string::npos) bar2 = filter.size();
        pairs.emplace_back(filter.substr(pos, bar - pos), filter.substr(bar + 1, bar2 - bar - 1));
        // The pattern ran to the end of the string with no closing bar, so nothing follows.
        if (bar2 >= filter.size()) break;
        pos = bar2 + 1;
    }
    return pairs;
}

namespace {

// Qt reads the patterns from the parentheses of each filter; "*.*" would
// miss names without a dot, which Windows matched.
QString QtFilter(const std::string& filter) {
    // Example: ("Text (*.txt;*.log)", "*.txt;*.log") becomes "Text (*.txt *.log)". Qt separates
    // patterns by spaces and filters by ";;".
    QStringList parts;
    for (auto& [display, pattern] : ParseFilter(filter)) {
        std::string p = pattern == "*.*" ? std::string("*") : pattern;
        for (char& c : p)
            if (c == ';') c = ' ';
        std::string name = display;
        size_t open = name.find('(');
        // The display's own parenthesised patterns are dropped so that only the rewritten pattern
        // list appears in the parentheses.
        if (open != std::string::npos) name.erase(open);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        parts << FromBytes(name + " (" + p + ")");
    }
    return parts.join(QStringLiteral(";;"));
}

// The folder and the pattern of an initial name such as "/home/u/*.dsm".
void SplitInitial(const std::string& fileName, QString& dir, QString& selected) {
    size_t sep = fileName.find_last_of("/\\");
    std::string name = sep == std::string::npos ? fileName : fileName.substr(sep + 1);
    // When the only separator is the leading one (sep == 0), the folder is kept as the root.
    if (sep != std::string::npos) dir = FromFileName(fileName.substr(0, sep == 0 ? 1 : sep));
    if (name.find_first_of("*?") == std::string::npos) selected = FromFileName(name);
}

std::optional<std::string> RunFileDialog(QWidget* owner, const FileDialogSpec& spec, bool save) {
    QFileDialog dlg(owner, FromBytes(spec.title));
    QString dir, selected;
    SplitInitial(spec.fileName, dir, selected);
    if (!dir.isEmpty()) dlg.setDirectory(dir);
    if (!selected.isEmpty()) dlg.selectFile(selected);
    dlg.setNameFilter(QtFilter(spec.filter));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving always allows a new name; opening requires an existing file only when mustExist is
    // set.
    dlg.setFileMode(save ? QFileDialog::AnyFile
                         : (spec.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    // "*" asks for no particular extension; Qt would append ".*" literally.
    if (!spec.defaultExt.empty() && spec.defaultExt.find('*') == std::string::npos)
        dlg.setDefaultSuffix(FromBytes(spec.defaultExt));
    // Cancel, or an accept with no selected file, both yield nullopt.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    // With no original bytes, ToFileName returns the chosen name in UTF-8.
    return ToFileName(dlg.selectedFiles().front());
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const std::string& text,
                                            const std::string& caption, Buttons buttons,
                                            Icon icon) {
    auto box = std::make_unique<QMessageBox>(owner);
    box->setWindowTitle(FromBytes(caption));
    QString shown = FromShownText(text);
    // Windows CRLF line ends in the message become plain "\n" breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box->setText(shown);
    switch (icon) {
    case Icon::None: box->setIcon(QMessageBox::NoIcon); break;
    case Icon::Exclamation: box->setIcon(QMessageBox::Warning); break;
    case Icon::Information: box->setIcon(QMessageBox::Information); break;
    case Icon::Question: box->setIcon(QMessageBox::Question); break;
    case Icon::Stop: box->setIcon(QMessageBox::Critical); break;
    }
    switch (buttons) {
    case Buttons::Ok: box->setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box->setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    return box;
}

// Any result other than Ok, Yes or No, such as Cancel or closing the box, maps to Ok when Ok is
// the only button and to Cancel otherwise.
int QtUiHost::MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                         Buttons buttons, Icon icon) {
    std::unique_ptr<QMessageBox> box = MakeMessageBox(owner, text, caption, buttons, icon);
    switch (box->exec()) {
    case QMessageBox::Ok: return kAnswerOk;
    case QMessageBox::Yes: return kAnswerYes;
    case QMessageBox::No: return kAnswerNo;
    default: return buttons == Buttons::Ok ? kAnswerOk : kAnswerCancel;
    }
}

std::optional<std::string> QtUiHost::OpenFileName(QWidget* owner, const FileDialogSpec& spec) {
    return RunFileDialog(owner, spec, false);
}

std::optional<std::string> QtUiHost::SaveFileName(QWidget* owner, const FileDialogSpec& spec) {
    return RunFileDialog(owner, spec, true);
}

// Only folders are listed and chosen; Folder() then reads the first selected path.
FolderDialog::FolderDialog(QWidget* owner, const QString& title) : QFileDialog(owner, title) {
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    // The desktop's own chooser would refuse the new name before accept().
    setOption(QFileDialog::DontUseNativeDialog);
}

std::string FolderDialog::Folder() const {
    QStringList files = selectedFiles();
    return files.isEmpty() ? std::string() : ToFileName(files.front());
}

// A nonempty first selection that does not exist skips QFileDialog's own check through
// QDialog::accept, so the dialog closes as Accepted with the new name. Any other selection takes
// the normal QFileDialog path.
void FolderDialog::accept() {
    QStringList files = selectedFiles();
    if (!files.isEmpty() && !files.front().isEmpty() && !QFileInfo::exists(files.front())) {
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}

// An empty start leaves the dialog's default folder. An accepted dialog with no selected folder
// still returns nullopt.
std::optional<std::string> QtUiHost::ChooseFolder(QWidget* owner, const std::string& title,
                                                  const std::string& start) {
    FolderDialog dlg(owner, FromBytes(title));
    if (!start.empty()) dlg.setDirectory(FromFileName(start));
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    std::string folder = dlg.Folder();
    if (folder.empty()) return std::nullopt;
    return folder;
}

// The items are shown as a non-editable list view. The first item is preselected; an empty list
// has none.
std::unique_ptr<QInputDialog> MakeListChooser(QWidget* owner, const std::string& caption,
                                              const std::string& label,
                                              const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& s : items) list << FromBytes(s);
    auto dlg = std::make_unique<QInputDialog>(owner);
    dlg->setWindowTitle(FromBytes(caption));
    dlg->setLabelText(FromBytes(label));
    dlg->setComboBoxItems(list);
    dlg->setComboBoxEditable(false);
    dlg->setOption(QInputDialog::UseListViewForComboBoxItems);
    if (!list.isEmpty()) dlg->setTextValue(list.front());
    return dlg;
}

// The index is found by text. With duplicate items, indexOf returns the first match, so choosing a
// later duplicate gives the earlier index.
int QtUiHost::ChooseFromList(QWidget* owner, const std::string& caption, const std::string& label,
                             const std::vector<std::string>& items) {
    std::unique_ptr<QInputDialog> dlg = MakeListChooser(owner, caption, label, items);
    if (dlg->exec() != QDialog::Accepted) return -1;
    return static_cast<int>(dlg->comboBoxItems().indexOf(dlg->textValue()));
}

int QtUiHost::RunDialog(QDialog& dialog) { return dialog.exec(); }

void QtUiHost::Beep() { QApplication::beep(); }

// Both copy and move are offered; move is the default action.
Qt::DropAction QtUiHost::RunDrag(QDrag& drag) {
    return drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

namespace {

// On an empty queue, `out` is left untouched. Callers therefore set their default (-1, nullopt,
// Cancel) before calling.
template <typename T>
bool Take(std::deque<T>& queue, T& out) {
    if (queue.empty()) return false;
    out = std::move(queue.front());
    queue.pop_front();
    return true;
}

}  // namespace

int ScriptedUiHost::MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                               Buttons buttons, Icon icon) {
    // The fields in order are kind, caption, text, buttons, icon, hadOwner, file, items and
    // dialogClass. A message box records no file spec or items.
    Prompt p{Kind::Message, caption, text, buttons, icon, owner != nullptr, {}, {}, {}};
    prompts.push_back(std::move(p));
    int answer = 0;
    if (!Take(messages_, answer)) answer = buttons == Buttons::Ok ? kAnswerOk : kAnswerCancel;
    return answer;
}

std::optional<std::string> ScriptedUiHost::OpenFileName(QWidget* owner,
                                                        const FileDialogSpec& spec) {
    // The title and the initial name become caption and text. Open and save both draw from files_,
    // so their answers are consumed in call order across both kinds.
    prompts.push_back(Prompt{Kind::OpenFile,
                             spec.title,
                             spec.fileName,
                             Buttons::OkCancel,
                             Icon::None,
                             owner != nullptr,
                             spec,
                             {},
                             {}});
    std::optional<std::string> path;
    Take(files_, path);
    return path;
}

std::optional<std::string> ScriptedUiHost::SaveFileName(QWidget* owner,
                                                        const FileDialogSpec& spec) {
    prompts.push_back(Prompt{Kind::SaveFile,
                             spec.title,
                             spec.fileName,
                             Buttons::OkCancel,
                             Icon::None,
                             owner != nullptr,
                             spec,
                             {},
                             {}});
    std::optional<std::string> path;
    Take(files_, path);
    return path;
}

std::optional<std::string> ScriptedUiHost::ChooseFolder(QWidget* owner, const std::string& title,
                                                        const std::string& start) {
    // The start folder is recorded in the spec's fileName, as the Prompt field comment says.
    FileDialogSpec where;
    where.fileName = start;
    prompts.push_back(Prompt{
        Kind::Folder, title, {}, Buttons::OkCancel, Icon::None, owner != nullptr, where, {}, {}});
    std::optional<std::string> path;
    Take(folders_, path);
    return path;
}

int ScriptedUiHost::ChooseFromList(QWidget* owner, const std::string& caption,
                                   const std::string& label,
                                   const std::vector<std::string>& items) {
    // The label is recorded as the prompt's text.
    prompts.push_back(Prompt{Kind::List,
                             caption,
                             label,
                             Buttons::OkCancel,
                             Icon::None,
                             owner != nullptr,
                             {},
                             items,
                             {}});
    int index = -1;
    Take(lists_, index);
    return index;
}

// The title is recorded through ToBytes (Latin-1) and the object name as dialogClass. Without a
// script, the dialog is rejected and never shown. Otherwise the script's return is also stored
// with setResult, so dialog.result() reads as it would after exec.
int ScriptedUiHost::RunDialog(QDialog& dialog) {
    prompts.push_back(Prompt{Kind::Dialog,
                             ToBytes(dialog.windowTitle()),
                             {},
                             Buttons::OkCancel,
                             Icon::None,
                             dialog.parentWidget() != nullptr,
                             {},
                             {},
                             ToBytes(dialog.objectName())});
    DialogScript script;
    if (!Take(dialogs_, script)) return QDialog::Rejected;
    int result = script(dialog);
    dialog.setResult(result);
    return result;
}

// Ownership is recorded from the drag's QObject parent. The drag is scheduled for deletion whether
// or not a script ran.
Qt::DropAction ScriptedUiHost::RunDrag(QDrag& drag) {
    prompts.push_back(
        Prompt{Kind::Drag, {}, {}, Buttons::Ok, Icon::None, drag.parent() != nullptr, {}, {}, {}});
    DragScript script;
    const Qt::DropAction done = Take(drags_, script) ? script(drag) : Qt::IgnoreAction;
    drag.deleteLater();  // as a real drag does
    return done;
}

}  // namespace ui
