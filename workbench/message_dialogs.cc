/*
 * Qt dialogs for messages and file generation: a read-only error text under a title, a
 * non-blocking wait window with a Stop button, a modeless log of generated files, a yes/no
 * question with a "Don't ask again" box, and a line-number prompt. Text moves between byte strings
 * and Qt strings through the ui conversion helpers. The generation log keeps each file's exact
 * bytes in the item's user data, apart from its shown name. It also clears its owner's pointer to
 * it when it is closed or destroyed. The wait window records in stopped_ whether Stop or Escape
 * ended the wait.
 */
#include "workbench/message_dialogs.h"

#include <algorithm>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <charconv>

#include "foundation/engine_vars.h"
#include "foundation/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/shell.h"
#include "workbench/frame_logic.h"

namespace workbench {

using ui::FromBytes;
using ui::ToBytes;

// The title sits beside a critical-message icon. The body is read-only, always-scrollable text
// that takes up the extra space.
DlgShowMessageWithList::DlgShowMessageWithList(QWidget* parent, const std::string& title,
                                               const std::string& text)
    : QDialog(parent), title_(new QLabel(FromBytes(title))),
      text_(new QPlainTextEdit(FromBytes(text))) {
    setObjectName(QStringLiteral("DlgShowMessageWithList"));
    setWindowTitle(QStringLiteral("Error Message..."));
    text_->setReadOnly(true);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(title_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(text_, 1);
    layout->addWidget(ok, 0, Qt::AlignRight);
    resize(560, 300);
}

DlgFolderWait::DlgFolderWait(QWidget* parent)
    : QDialog(parent), text_(new QLabel), stop_(new QPushButton(QStringLiteral("&Stop"))) {
    setObjectName(QStringLiteral("DlgFolderWait"));
    setWindowTitle(QStringLiteral("Waiting..."));
    // Input to the other windows waits with the run; painting does not.
    setWindowModality(Qt::ApplicationModal);
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    auto* busy = new QProgressBar;
    // A 0..0 range makes the bar an indefinite busy indicator, not a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    auto* note =
        new QLabel(QStringLiteral("Stop ends the wait: the generation then writes nothing more."));
    // Typing that was meant for an editor must not stop the run: only a click or
    // Escape does.
    stop_->setAutoDefault(false);
    stop_->setFocusPolicy(Qt::NoFocus);
    QObject::connect(stop_, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(busy);
    layout->addWidget(note);
    layout->addWidget(stop_, 0, Qt::AlignRight);
    resize(480, 160);
}

// Resets the stop flag and keeps the raw bytes, then shows the window without blocking, so the
// caller goes on running while it is up.
void DlgFolderWait::Begin(const std::string& text) {
    stopped_ = false;
    bytes_ = text;
    text_->setText(ui::FromShownText(text));
    show();
    raise();
    activateWindow();
}

// Both Stop and Escape end up here. Hiding rather than closing keeps the dialog available for the
// next Begin.
void DlgFolderWait::reject() {
    stopped_ = true;
    hide();
}

std::string DlgShowMessageWithList::Title() const { return ToBytes(title_->text()); }
std::string DlgShowMessageWithList::Text() const { return ToBytes(text_->toPlainText()); }

namespace {

// Reads the path back from the item's user data, not its shown text, so paths are compared byte
// for byte even when their display differs.
std::string PathOf(const QListWidgetItem& item) {
    QByteArray bytes = item.data(Qt::UserRole).toByteArray();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace

// `slot` points at the owner's pointer to this dialog. The dialog deletes itself on close and
// clears that pointer through Forget.
DlgFileGenerationLog::DlgFileGenerationLog(QWidget* parent, DlgFileGenerationLog** slot)
    : QDialog(parent), list_(new QListWidget), slot_(slot) {
    setObjectName(QStringLiteral("DlgFileGenerationLog"));
    setWindowTitle(QStringLiteral("Generating Files..."));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* label = new QLabel(QStringLiteral("&Generated File(s):"));
    label->setBuddy(list_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* open = new QPushButton(QStringLiteral("&Open Selected File"));
    auto* folder = new QPushButton(QStringLiteral("Open Containing &Folder"));
    auto* copy = new QPushButton(QStringLiteral("&Copy Filepath"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    open->setObjectName(QStringLiteral("open"));
    folder->setObjectName(QStringLiteral("folder"));
    copy->setObjectName(QStringLiteral("copy"));
    close->setObjectName(QStringLiteral("close"));
    QObject::connect(open, &QPushButton::clicked, this, [this] { OpenSelectedFile(); });
    QObject::connect(folder, &QPushButton::clicked, this, [this] { OpenContainingFolder(); });
    QObject::connect(copy, &QPushButton::clicked, this, [this] { CopyFilePath(); });
    QObject::connect(close, &QPushButton::clicked, this, &QDialog::close);
    QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OpenSelectedFile(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open);
    buttons->addWidget(folder);
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(600, 240);
}

DlgFileGenerationLog::~DlgFileGenerationLog() { Forget(); }

void DlgFileGenerationLog::Forget() {
    // Clears the slot only if it still points to this dialog, so a newer dialog stored there is
    // left alone. This runs on close and again on destruction.
    if (slot_ && *slot_ == this) *slot_ = nullptr;
}

void DlgFileGenerationLog::closeEvent(QCloseEvent* event) {
    Forget();
    QDialog::closeEvent(event);
}

void DlgFileGenerationLog::AddFile(const std::string& path) {
    // Shown as the editors show names; the bytes stay with the line.
    auto* item = new QListWidgetItem(ui::FromFileName(path), list_);
    item->setData(Qt::UserRole, QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    // A generation keeps the thread busy, so the window is painted here; but
    // each paint lays the whole list out again, so not for every line, and
    // the longer the list the rarer: the paints take a tenth of the run at most.
    const qint64 wait = std::max<qint64>(qint64{kRepaintMs} * 1000000, 10 * paintNs_);
    // An invalid timer, as for the first file or after Clear, paints at once. Otherwise the gap is
    // ten times the last paint, with kRepaintMs as the minimum. For example, a 5 ms paint makes
    // the next gap at least 50 ms.
    if (!painted_.isValid() || painted_.nsecsElapsed() >= wait) {
        painted_.start();
        list_->repaint();
        // The paint's own duration is measured here and sets the next gap.
        paintNs_ = painted_.nsecsElapsed();
    }
}

// Searches from the end, so the newest entry with that path is removed. Only one item is removed,
// and the list is painted immediately.
void DlgFileGenerationLog::RemoveFile(const std::string& path) {
    for (int row = list_->count() - 1; row >= 0; --row) {
        if (PathOf(*list_->item(row)) != path) continue;
        delete list_->takeItem(row);
        list_->repaint();
        return;
    }
}

void DlgFileGenerationLog::Clear() {
    list_->clear();
    // Invalidating the timer makes the next added file paint immediately. Zeroing paintNs_ brings
    // the gap back to kRepaintMs.
    painted_.invalidate();
    paintNs_ = 0;
}

int DlgFileGenerationLog::Count() const { return list_->count(); }

// A row out of range gives an empty string.
std::string DlgFileGenerationLog::FileAt(int row) const {
    QListWidgetItem* item = list_->item(row);
    return item ? PathOf(*item) : std::string();
}

void DlgFileGenerationLog::Select(int row) { list_->setCurrentRow(row); }

// With single selection at most one item can be selected. On false, `path` is left unchanged.
bool DlgFileGenerationLog::Selected(std::string& path) const {
    QList<QListWidgetItem*> items = list_->selectedItems();
    if (items.isEmpty()) return false;
    path = PathOf(*items.front());
    return true;
}

void DlgFileGenerationLog::OpenSelectedFile() {
    std::string path;
    if (!Selected(path)) return;
    // The file is given to the editor named by the Editor variable, not to the desktop's handler,
    // so that variable is required.
    std::string editor = evar::Editor();
    if (editor.empty()) {
        ReportError("No 'Editor' variable defined in .INI file.");
        return;
    }
    ui::Application::Instance()->GetShell().Start(EditorArgv(editor, path));
}

void DlgFileGenerationLog::OpenContainingFolder() {
    std::string path;
    if (!Selected(path)) return;
    // Opens the file's folder, not the file itself, through the desktop shell.
    ui::Application::Instance()->GetShell().Open(ContainingFolder(path));
}

void DlgFileGenerationLog::CopyFilePath() {
    std::string path;
    if (Selected(path)) ui::SetClipboardText(path);
}

// DontAskAgain reads the checkbox after the dialog ends, whichever button closed it.
CDlgQuestion::CDlgQuestion(QWidget* parent, const std::string& question)
    : QDialog(parent), dontAsk_(new QCheckBox(QStringLiteral("Don't ask again"))) {
    setObjectName(QStringLiteral("CDlgQuestion"));
    setWindowTitle(QStringLiteral("Question"));
    auto* text = new QLabel(ui::FromShownText(question));
    text->setWordWrap(true);
    auto* yes = new QPushButton(QStringLiteral("Yes"));
    auto* no = new QPushButton(QStringLiteral("No"));
    yes->setDefault(true);
    QObject::connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(no, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(dontAsk_);
    buttons->addStretch(1);
    buttons->addWidget(yes);
    buttons->addWidget(no);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
}

bool CDlgQuestion::DontAskAgain() const { return dontAsk_->isChecked(); }

DlgGetLine::DlgGetLine(QWidget* parent)
    : QDialog(parent), field_(new QLineEdit(QStringLiteral("0"))) {
    setObjectName(QStringLiteral("DlgGetLine"));
    setWindowTitle(QStringLiteral("Line Number"));
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(box, &QDialogButtonBox::accepted, this, &DlgGetLine::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Line")));
    row->addWidget(field_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(box);
}

// Accepts only a whole number from 0 to 500000, after trimming spaces and tabs and removing one
// leading '+'. Any other input shows a message and keeps the dialog open. For example, " +42 "
// gives 42, "4x" is not an integer, and "-3" or "600000" is out of range.
void DlgGetLine::accept() {
    std::string text = ToBytes(field_->text());
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    std::string_view digits =
        b == std::string::npos ? std::string_view() : std::string_view(text).substr(b, e - b + 1);
    // from_chars does not accept a leading '+', so one is stripped here. "++5" still fails.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    long value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    ui::Application* app = ui::Application::Instance();
    // Characters left over after the digits fail through the end check, as with "12a".
    if (digits.empty() || ec == std::errc::invalid_argument ||
        end != digits.data() + digits.size()) {
        if (app) app->MessageBox("Enter an integer.");
        return;
    }
    // A value too large even for long lands here too, so it gets the range message rather than
    // "Enter an integer".
    if (ec == std::errc::result_out_of_range || value < 0 || value > 500000) {
        if (app) app->MessageBox("Enter an integer between 0 and 500000.");
        return;
    }
    // The range check above makes this cast to int exact.
    line_ = static_cast<int>(value);
    QDialog::accept();
}

}  // namespace workbench
