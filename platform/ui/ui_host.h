#pragma once
// Every modal prompt of the program goes through one UiHost: message boxes,
// file and folder choosers, the list chooser of File New and the program's
// own dialogs. QtUiHost shows real windows; ScriptedUiHost answers from a
// script and records what was asked, so no test enters a modal loop.

#include <QFileDialog>
#include <QString>

#include <memory>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QDialog;
class QDrag;
class QInputDialog;
class QLineEdit;
class QMessageBox;
class QWidget;

namespace ui {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Exclamation, Information, Question, Stop };

/// Answers, numbered as the Windows message-box results.
enum Answer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

/// A file chooser. `fileName` is the initial name, which may hold a folder
/// and a pattern ("/home/u/*.dsm"); `filter` is written as pairs of display
/// text and pattern separated by '|' and ended by "||".
struct FileDialogSpec {
    std::string title;
    std::string fileName;
    std::string filter;
    std::string defaultExt;
    bool mustExist = true;
};

/// The filter pairs of a FileDialogSpec filter, in order.
std::vector<std::pair<std::string, std::string>> ParseFilter(const std::string& filter);

/// Engine text (8-bit bytes) for a widget, one character per byte.
inline QString FromBytes(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
inline std::string ToBytes(const QString& text) {
    QByteArray b = text.toLatin1();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}
/// A file name as the user sees it (ShownName: UTF-8 when it reads that
/// way, else Latin-1).
QString FromFileName(const std::string& name);
/// The bytes of a shown name: `original` when the text still shows it, else
/// the text in UTF-8 (NameFromShown).
std::string ToFileName(const QString& name, const std::string& original = std::string());
/// Text that names files (titles, messages), by the same rule.
QString FromShownText(const std::string& text);
/// A label text without its mnemonics (WithoutMnemonics).
QString WithoutMnemonics(const char* text);
/// A field that shows a path: it keeps the path's bytes, and gives them back
/// unchanged unless the shown text was edited.
void SetPathText(QLineEdit* field, const std::string& path);
std::string PathText(const QLineEdit* field);

class UiHost {
public:
    virtual ~UiHost() = default;
    /// Returns one of Answer. A null owner shows the box without owner.
    virtual int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                           Buttons buttons, Icon icon) = 0;
    virtual std::optional<std::string> OpenFileName(QWidget* owner, const FileDialogSpec& spec) = 0;
    virtual std::optional<std::string> SaveFileName(QWidget* owner, const FileDialogSpec& spec) = 0;
    /// `start` is the folder the chooser shows first ("": the current one).
    virtual std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title,
                                                    const std::string& start) = 0;
    /// Index of the chosen item, or -1 on Cancel; `label` names the list.
    virtual int ChooseFromList(QWidget* owner, const std::string& caption, const std::string& label,
                               const std::vector<std::string>& items) = 0;
    /// Runs a dialog modally; its QDialog result (Accepted or Rejected).
    virtual int RunDialog(QDialog& dialog) = 0;
    virtual void Beep() = 0;
    /// Runs a drag and drop with copy and move allowed; the action the drop
    /// target took (Qt::IgnoreAction when nothing took it). The drag object
    /// is deleted afterwards.
    virtual Qt::DropAction RunDrag(QDrag& drag) = 0;
};

/// The list chooser QtUiHost shows: the caption, the label above the list
/// (its mnemonic moves to the list) and the items, the first one selected.
std::unique_ptr<QInputDialog> MakeListChooser(QWidget* owner, const std::string& caption,
                                              const std::string& label,
                                              const std::vector<std::string>& items);

/// The message box QtUiHost shows, not yet shown.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const std::string& text,
                                            const std::string& caption, Buttons buttons, Icon icon);

/// The folder chooser QtUiHost shows. It also takes a typed name of a
/// folder that does not exist yet (whoever asked creates it).
class FolderDialog : public QFileDialog {
public:
    FolderDialog(QWidget* owner, const QString& title);
    /// The chosen folder once accepted.
    std::string Folder() const;
    void accept() override;
};

class QtUiHost : public UiHost {
public:
    int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                   Buttons buttons, Icon icon) override;
    std::optional<std::string> OpenFileName(QWidget* owner, const FileDialogSpec& spec) override;
    std::optional<std::string> SaveFileName(QWidget* owner, const FileDialogSpec& spec) override;
    std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title,
                                            const std::string& start) override;
    int ChooseFromList(QWidget* owner, const std::string& caption, const std::string& label,
                       const std::vector<std::string>& items) override;
    int RunDialog(QDialog& dialog) override;
    void Beep() override;
    Qt::DropAction RunDrag(QDrag& drag) override;
};

/// The test double. Each prompt takes the next scripted answer of its kind;
/// without one, a message box answers OK when OK is its only button and
/// Cancel otherwise, choosers answer Cancel, dialogs are rejected and drags
/// are dropped nowhere.
class ScriptedUiHost : public UiHost {
public:
    enum class Kind { Message, OpenFile, SaveFile, Folder, List, Dialog, Drag };
    struct Prompt {
        Kind kind;
        std::string caption;
        std::string text;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
        bool hadOwner = false;
        FileDialogSpec file;             // choosers (a folder's start in fileName)
        std::vector<std::string> items;  // list chooser (its label in `text`)
        std::string dialogClass;         // dialogs: the QObject name of the dialog
    };
    using DialogScript = std::function<int(QDialog&)>;
    /// Plays the drop (for instance by sending drop events to a window); the
    /// action the target took.
    using DragScript = std::function<Qt::DropAction(QDrag&)>;

    void AnswerMessage(int answer) { messages_.push_back(answer); }
    void AnswerFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
    void AnswerFolder(std::optional<std::string> path) { folders_.push_back(std::move(path)); }
    void AnswerList(int index) { lists_.push_back(index); }
    /// The script may fill the dialog's widgets; it returns the dialog's result.
    void AnswerDialog(DialogScript script) { dialogs_.push_back(std::move(script)); }
    void AnswerDrag(DragScript script) { drags_.push_back(std::move(script)); }

    std::vector<Prompt> prompts;
    int beeps = 0;

    int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                   Buttons buttons, Icon icon) override;
    std::optional<std::string> OpenFileName(QWidget* owner, const FileDialogSpec& spec) override;
    std::optional<std::string> SaveFileName(QWidget* owner, const FileDialogSpec& spec) override;
    std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title,
                                            const std::string& start) override;
    int ChooseFromList(QWidget* owner, const std::string& caption, const std::string& label,
                       const std::vector<std::string>& items) override;
    int RunDialog(QDialog& dialog) override;
    void Beep() override { ++beeps; }
    Qt::DropAction RunDrag(QDrag& drag) override;

private:
    std::deque<int> messages_;
    std::deque<std::optional<std::string>> files_;
    std::deque<std::optional<std::string>> folders_;
    std::deque<int> lists_;
    std::deque<DialogScript> dialogs_;
    std::deque<DragScript> drags_;
};

}  // namespace ui
