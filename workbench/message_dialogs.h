#pragma once
// The message dialogs: the titled error with its list, the generation log,
// the question with "Don't ask again" and the line-number prompt.

#include <QDialog>
#include <QElapsedTimer>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace workbench {

/// "Error Message...": a title and a scrolling read-only text.
class DlgShowMessageWithList : public QDialog {
public:
    DlgShowMessageWithList(QWidget* parent, const std::string& title, const std::string& text);
    std::string Title() const;
    std::string Text() const;

private:
    QLabel* title_;
    QPlainTextEdit* text_;
};

/// "Generating Files...": the files of the last generation, modeless. `slot` is
/// the frame's pointer to its current log window; the window clears it when
/// it goes, unless it already points at a newer window.
class DlgFileGenerationLog : public QDialog {
public:
    DlgFileGenerationLog(QWidget* parent, DlgFileGenerationLog** slot);
    ~DlgFileGenerationLog() override;

    void AddFile(const std::string& path);
    /// Takes the last line of `path` out of the list.
    void RemoveFile(const std::string& path);
    /// Empties the list for the next run.
    void Clear();
    int Count() const;
    std::string FileAt(int row) const;
    void Select(int row);
    /// Cuts the link to the frame's pointer (the frame is going away).
    void Detach() { slot_ = nullptr; }
    QListWidget* List() const { return list_; }

    void OpenSelectedFile();
    void OpenContainingFolder();
    void CopyFilePath();

protected:
    /// The frame forgets the window at once; it is deleted later.
    void closeEvent(QCloseEvent* event) override;

private:
    /// Clears the frame's pointer when it still points here.
    void Forget();
    /// The selected line, or false when none is.
    bool Selected(std::string& path) const;

    // How often at most a running generation shows its new lines.
    static constexpr int kRepaintMs = 100;

    QListWidget* list_;
    DlgFileGenerationLog** slot_;
    QElapsedTimer painted_;
    qint64 paintNs_ = 0;  // what the last paint took
};

/// "Waiting...": what a generation waits for while another process holds one of its
/// output folders. Shown without a loop of its own while the run goes on waiting; it
/// takes the input of every other window meanwhile, so no key reaches an editor behind
/// it. Stop, Escape and closing it stop the wait; no other key does.
class DlgFolderWait : public QDialog {
public:
    explicit DlgFolderWait(QWidget* parent);
    /// Shows the window for a new wait, with the run's text.
    void Begin(const std::string& text);
    const std::string& Text() const { return bytes_; }
    bool Stopped() const { return stopped_; }
    QPushButton* StopButton() const { return stop_; }
    void reject() override;

private:
    QLabel* text_;
    QPushButton* stop_;
    std::string bytes_;
    bool stopped_ = false;
};

/// "Question": Yes or No, with "Don't ask again".
class CDlgQuestion : public QDialog {
public:
    CDlgQuestion(QWidget* parent, const std::string& question);
    bool DontAskAgain() const;
    QCheckBox* DontAskBox() const { return dontAsk_; }

private:
    QCheckBox* dontAsk_;
};

/// "Line Number": a whole number from 0 to 500000.
class DlgGetLine : public QDialog {
public:
    explicit DlgGetLine(QWidget* parent);
    int Line() const { return line_; }
    QLineEdit* Field() const { return field_; }
    /// Takes the field; refuses other input with the framework's message.
    void accept() override;

private:
    QLineEdit* field_;
    int line_ = 0;
};

}  // namespace workbench
