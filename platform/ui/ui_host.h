#pragma once
// Every modal prompt of the program goes through one UiHost: message boxes,
// file and folder choosers, the list chooser of File New and the program's
// own dialogs. QtUiHost shows real windows; ScriptedUiHost answers from a
// script and records what was asked, so no test enters a modal loop.

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QDialog;
class QDrag;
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
/// A file name as the user sees it: decoded with the locale, as the file
/// system spells it.
QString FromFileName(const std::string& name);
std::string ToFileName(const QString& name);
/// Text that names files (titles, messages): decoded with the locale when it
/// reads that way, else one character per byte.
QString FromShownText(const std::string& text);

class UiHost {
public:
    virtual ~UiHost() = default;
    /// Returns one of Answer. A null owner shows the box without owner.
    virtual int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                           Buttons buttons, Icon icon) = 0;
    virtual std::optional<std::string> OpenFileName(QWidget* owner, const FileDialogSpec& spec) = 0;
    virtual std::optional<std::string> SaveFileName(QWidget* owner, const FileDialogSpec& spec) = 0;
    virtual std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title) = 0;
    /// Index of the chosen item, or -1 on Cancel.
    virtual int ChooseFromList(QWidget* owner, const std::string& caption,
                               const std::vector<std::string>& items) = 0;
    /// Runs a dialog modally; its QDialog result (Accepted or Rejected).
    virtual int RunDialog(QDialog& dialog) = 0;
    virtual void Beep() = 0;
    /// Runs a drag and drop with copy and move allowed; the action the drop
    /// target took (Qt::IgnoreAction when nothing took it). The drag object
    /// is deleted afterwards.
    virtual Qt::DropAction RunDrag(QDrag& drag) = 0;
};

class QtUiHost : public UiHost {
public:
    int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                   Buttons buttons, Icon icon) override;
    std::optional<std::string> OpenFileName(QWidget* owner, const FileDialogSpec& spec) override;
    std::optional<std::string> SaveFileName(QWidget* owner, const FileDialogSpec& spec) override;
    std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title) override;
    int ChooseFromList(QWidget* owner, const std::string& caption,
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
        FileDialogSpec file;             // choosers
        std::vector<std::string> items;  // list chooser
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
    std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& title) override;
    int ChooseFromList(QWidget* owner, const std::string& caption,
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
