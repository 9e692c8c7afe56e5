/*
 * Builds a modeless Find or Replace dialog and keeps one process-wide state holding the open
 * dialog and the last request. OpenFindReplace reuses the open dialog when both its kind and its
 * parent match; otherwise it replaces it. Each search button reads the fields into a FindRequest,
 * records it as the last request and passes it to the callback its owner set.
 */
#include "platform/ui/find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/ui/ui_host.h"

namespace ui {

// A function-local static, built on the first call and shared by every dialog.
FindReplaceState& TheFindReplaceState() {
    static FindReplaceState state;
    return state;
}

FindReplaceDialog::FindReplaceDialog(QWidget* parent, bool findOnly, const FindRequest& initial)
    : QDialog(parent), findOnly_(findOnly), find_(new QLineEdit(FromBytes(initial.find))),
      word_(new QCheckBox(QStringLiteral("Match &whole word only"))),
      case_(new QCheckBox(QStringLiteral("Match &case"))),
      findNext_(new QPushButton(QStringLiteral("&Find Next"))) {
    setObjectName(findOnly ? QStringLiteral("FindDialog") : QStringLiteral("ReplaceDialog"));
    setWindowTitle(findOnly ? QStringLiteral("Find") : QStringLiteral("Replace"));
    setModal(false);
    word_->setChecked(initial.wholeWord);
    case_->setChecked(initial.matchCase);

    auto* fields = new QGridLayout;
    auto* findLabel = new QLabel(QStringLiteral("Fi&nd what:"));
    findLabel->setBuddy(find_);
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(find_, 0, 1);
    // Only a Replace dialog has the replace field and, further down, the two replace buttons.
    // Request and UpdateButtons test these for null.
    if (!findOnly) {
        replace_ = new QLineEdit(FromBytes(initial.replace));
        auto* replaceLabel = new QLabel(QStringLiteral("Re&place with:"));
        replaceLabel->setBuddy(replace_);
        fields->addWidget(replaceLabel, 1, 0);
        fields->addWidget(replace_, 1, 1);
    }
    auto* options = new QVBoxLayout;
    options->addWidget(word_);
    options->addWidget(case_);
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    auto* lower = new QHBoxLayout;
    lower->addLayout(options);
    // Only a Find dialog offers a direction. Without it, Request searches down.
    if (findOnly) {
        auto* direction = new QGroupBox(QStringLiteral("Direction"));
        up_ = new QRadioButton(QStringLiteral("&Up"));
        down_ = new QRadioButton(QStringLiteral("&Down"));
        (initial.down ? down_ : up_)->setChecked(true);
        auto* d = new QHBoxLayout(direction);
        d->addWidget(up_);
        d->addWidget(down_);
        lower->addWidget(direction);
    }
    left->addLayout(lower);

    auto* buttons = new QVBoxLayout;
    // Being the default button, Find Next runs when Enter is pressed in a field.
    findNext_->setDefault(true);
    buttons->addWidget(findNext_);
    connect(findNext_, &QPushButton::clicked, this, &FindReplaceDialog::FindNext);
    if (!findOnly) {
        replaceButton_ = new QPushButton(QStringLiteral("&Replace"));
        replaceAll_ = new QPushButton(QStringLiteral("Replace &All"));
        buttons->addWidget(replaceButton_);
        buttons->addWidget(replaceAll_);
        connect(replaceButton_, &QPushButton::clicked, this, &FindReplaceDialog::Replace);
        connect(replaceAll_, &QPushButton::clicked, this, &FindReplaceDialog::ReplaceAll);
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    buttons->addWidget(cancel);
    buttons->addStretch();
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(buttons);
    // Re-evaluated on every edit of the search text, and once now for the prefilled text.
    connect(find_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    UpdateButtons();
}

FindRequest FindReplaceDialog::Request() const {
    FindRequest r;
    r.find = ToBytes(find_->text());
    if (replace_) r.replace = ToBytes(replace_->text());
    r.matchCase = case_->isChecked();
    r.wholeWord = word_->isChecked();
    // A Replace dialog has no up_, so the search goes down. A Find dialog with Up checked gives
    // false.
    r.down = !up_ || !up_->isChecked();
    return r;
}

void FindReplaceDialog::UpdateButtons() {
    // Nothing to search for: the buttons that search stay grey.
    bool any = !find_->text().isEmpty();
    findNext_->setEnabled(any);
    if (replaceButton_) replaceButton_->setEnabled(any);
    if (replaceAll_) replaceAll_->setEnabled(any);
}

void FindReplaceDialog::Run(const Callback& callback) {
    FindRequest r = Request();
    // An empty search is neither recorded nor passed on.
    if (r.find.empty()) return;
    FindRequest& last = TheFindReplaceState().last;
    // A Find request always carries an empty replace text. For example, after replacing "a" with
    // "b", a Find keeps "b" as the last replacement, so the next Replace dialog still starts with
    // it.
    std::string keptReplace = last.replace;
    last = r;
    if (findOnly_) last.replace = keptReplace;
    // The owner may have set no callback for this button.
    if (callback) callback(r);
}

void FindReplaceDialog::FindNext() { Run(onFindNext); }
void FindReplaceDialog::Replace() { Run(onReplace); }
void FindReplaceDialog::ReplaceAll() { Run(onReplaceAll); }

FindReplaceDialog* OpenFindReplace(QWidget* parent, bool findOnly, const std::string& selection) {
    FindReplaceState& state = TheFindReplaceState();
    // The open dialog is reused only for the same kind and the same parent. In that case it is
    // brought forward and its search text is selected.
    if (state.dialog && state.dialog->FindOnly() == findOnly &&
        state.dialog->parentWidget() == parent) {
        state.dialog->show();
        state.dialog->raise();
        state.dialog->activateWindow();
        state.dialog->FindField()->selectAll();
        state.dialog->FindField()->setFocus();
        return state.dialog;
    }
    // A dialog of the other kind, or one with another parent, is closed and deleted before a new
    // one is built.
    if (state.dialog) {
        state.dialog->close();
        delete state.dialog.data();
    }
    FindRequest initial = state.last;
    // The selection prefills the search only when it is a single line. With "foo\nbar" selected,
    // the last search text stays.
    if (!selection.empty() && selection.find_first_of("\r\n") == std::string::npos)
        initial.find = selection;
    auto* dlg = new FindReplaceDialog(parent, findOnly, initial);
    // Cancel and the window's close button both destroy the dialog.
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    state.dialog = dlg;
    dlg->show();
    // The prefilled text is selected, so typing replaces it.
    dlg->FindField()->selectAll();
    dlg->FindField()->setFocus();
    return dlg;
}

}  // namespace ui
