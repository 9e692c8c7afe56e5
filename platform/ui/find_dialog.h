#pragma once
// The framework's modeless Find and Replace dialogs. The dialog only collects
// what to search; the view that opened it does the searching through the
// callbacks. One such dialog is open at a time, and the last texts and
// options are kept for the next one.

#include <QDialog>
#include <QPointer>

#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {

struct FindRequest {
    std::string find;
    std::string replace;
    bool matchCase = false;
    bool wholeWord = false;
    bool down = true;
};

class FindReplaceDialog : public QDialog {
public:
    using Callback = std::function<void(const FindRequest&)>;

    /// "Find" when findOnly, else "Replace"; fields from `initial`.
    FindReplaceDialog(QWidget* parent, bool findOnly, const FindRequest& initial);
    bool FindOnly() const { return findOnly_; }
    /// What the fields and boxes hold now.
    FindRequest Request() const;

    Callback onFindNext;
    Callback onReplace;
    Callback onReplaceAll;

    QLineEdit* FindField() const { return find_; }
    QLineEdit* ReplaceField() const { return replace_; }
    QCheckBox* WholeWordBox() const { return word_; }
    QCheckBox* MatchCaseBox() const { return case_; }
    QRadioButton* UpButton() const { return up_; }

    // The buttons.
    void FindNext();
    void Replace();
    void ReplaceAll();

private:
    void Run(const Callback& callback);
    void UpdateButtons();

    bool findOnly_;
    QLineEdit* find_;
    QLineEdit* replace_ = nullptr;
    QCheckBox* word_;
    QCheckBox* case_;
    QRadioButton* up_ = nullptr;
    QRadioButton* down_ = nullptr;
    QPushButton* findNext_;
    QPushButton* replaceButton_ = nullptr;
    QPushButton* replaceAll_ = nullptr;
};

/// The texts and options of the last search, and the dialog open now.
struct FindReplaceState {
    FindRequest last;
    QPointer<FindReplaceDialog> dialog;
};
FindReplaceState& TheFindReplaceState();

/// Opens the find (or replace) dialog for a view: an open one of the same
/// kind is brought forward, one of the other kind is closed first. The
/// find text starts as the selection when it is one line, else the last one.
FindReplaceDialog* OpenFindReplace(QWidget* parent, bool findOnly, const std::string& selection);

}  // namespace ui
