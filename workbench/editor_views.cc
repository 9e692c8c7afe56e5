/*
 * Builds the model and template editor views on a text view. An event filter routes focus,
 * double-click, context menu, drag-and-drop and Tab to the view, and the constructors bind command
 * ids to the edit functions of editor_logic. All views of one class share a RegexState: the last
 * regular expression, its cached text, the F3 string, and the open-selection path that the
 * command-update handler computes before the command reads it. The regular-expression replace
 * dialog keeps its own pattern and one saved copy of the whole text for its undo, and writes back
 * only the span that changed.
 */
#include "workbench/editor_views.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/engine_vars.h"
#include "foundation/messages.h"
#include "platform/file_system.h"
#include "platform/ui/application.h"
#include "platform/ui/find_dialog.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/text_bytes.h"
#include "platform/ui/ui_host.h"
#include "workbench/command_ids.h"
#include "workbench/editor_docs.h"
#include "workbench/engine_link.h"
#include "workbench/import_cmds.h"
#include "workbench/message_dialogs.h"

namespace workbench {

namespace {

// Focus, double-click and Tab reach the view through this filter.
class EditorEvents : public QObject {
public:
    // The view owns this filter through events_.
    explicit EditorEvents(EditorView& view) : view_(view) {}

    // Returning true consumes the event, so the editor's own double-click selection, context menu,
    // drag handling and Tab never run; FocusIn and any other event go on to the editor.
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::FocusIn:
            // The filter also sits on the viewport, so only the editor's own FocusIn starts the
            // on-disk check.
            if (watched == view_.Editor()) view_.OnFocusIn();
            break;
        case QEvent::MouseButtonDblClick: view_.OnDoubleClick(); return true;
        case QEvent::ContextMenu:
            view_.ShowPopupMenu(static_cast<QContextMenuEvent*>(e)->globalPos());
            return true;
        case QEvent::DragEnter: {
            auto* d = static_cast<QDragEnterEvent*>(e);
            view_.Editor()->setFocus();
            Offer(d);
            return true;
        }
        case QEvent::DragMove: Offer(static_cast<QDragMoveEvent*>(e)); return true;
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            // Dropped text is inserted at the drop point and accepted as a copy; anything without
            // text is refused.
            if (view_.DropText(*d->mimeData(), d->position().toPoint())) {
                d->setDropAction(Qt::CopyAction);
                d->accept();
            } else {
                d->ignore();
            }
            return true;
        }
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) {
                view_.OnTab();
                return true;
            }
            break;
        default: break;
        }
        return false;
    }

private:
    // Dragged text is always copied in, never moved.
    static void Offer(QDragMoveEvent* d) {
        // QDragEnterEvent derives from QDragMoveEvent, so enter and move share this test.
        if (d->mimeData()->hasText()) {
            d->setDropAction(Qt::CopyAction);
            d->accept();
        } else {
            d->ignore();
        }
    }

    EditorView& view_;
};

std::string FieldText(const QLineEdit* field) { return ui::ToBytes(field->text()); }

}  // namespace

EditorView::EditorView(const char* commentPrefix, RegexState& state,
                       std::vector<ui::MenuEntry> popup, Coloring coloring)
    : state_(state), events_(std::make_unique<EditorEvents>(*this)), popup_(std::move(popup)),
      chrome_(std::make_unique<EditorChrome>(*this, coloring)) {
    // Mouse, drag and context-menu events reach the viewport and keys and focus reach the editor,
    // so the filter watches both.
    Editor()->installEventFilter(events_.get());
    Editor()->viewport()->installEventFilter(events_.get());
    Editor()->setAcceptDrops(true);
    OnCommand(ui::kIdEditFind, [this] { OpenFindReplace(true); });
    OnCommand(ui::kIdEditReplace, [this] { OpenFindReplace(false); });
    OnCommand(kIdOpenSelection, [this] { OpenSelection(); });
    OnCommandUpdate(kIdOpenSelection,
                    [this](ui::CommandState& s) { s.enabled = UpdateOpenSelection(); });
    // The comment prefix is copied into the lambda; lines-to-comments is enabled only while text
    // is selected.
    std::string comment = commentPrefix;
    auto hasSelection = [this](ui::CommandState& s) {
        s.enabled = Selection().start != Selection().end;
    };
    OnCommand(kIdLinesToComments,
              [this, comment] { Run(PrefixLines(Text(), Selection(), comment)); });
    OnCommandUpdate(kIdLinesToComments, hasSelection);
    OnCommand(kIdGoToLine, [this] { GoToLine(); });
    OnCommand(kIdAdvancedFind, [this] { AdvancedFind(); });
    OnCommand(kIdModelViewF3, [this] { FindNextSelected(); });
    OnCommand(kIdAdvancedReplace, [this] { AdvancedReplace(); });
    OnCommand(kIdRefreshColoring, [this] { chrome_->RefreshColoring(); });
}

// Both filters are removed before the members, events_ among them, are destroyed.
EditorView::~EditorView() {
    Editor()->removeEventFilter(events_.get());
    Editor()->viewport()->removeEventFilter(events_.get());
}

// Null when there is no document or it is not an EditorDocument, so callers test it.
EditorDocument* EditorView::Doc() const { return dynamic_cast<EditorDocument*>(GetDocument()); }

Sel EditorView::Selection() const { return {SelectionStart(), SelectionEnd()}; }

void EditorView::Select(Sel sel) { SetSelection(sel.start, sel.end); }

// edit.after holds positions in the new text, so it is applied only after the replace.
void EditorView::ApplyEdit(const Edit& edit) {
    Replace(edit.from, edit.to, edit.with);
    Select(edit.after);
}

void EditorView::SelectRangeAndFocus(int start, int end) {
    Select({start, end});
    Editor()->setFocus();
}

void EditorView::OnUpdate(ui::View* sender) {
    // The caret offset is read before the base update and the chrome refresh and set back
    // afterwards; a selection comes back as a caret at its start.
    int caret = Selection().start;
    TextView::OnUpdate(sender);
    chrome_->OnUpdate();
    Select({caret, caret});
}

void EditorView::MoveCaretToEnd() { SetCaret(Size()); }

void EditorView::GoToLine() {
    ui::Application& app = *ui::Application::Instance();
    DlgGetLine dlg(app.FrameWidget());
    if (app.Host().RunDialog(dlg) != QDialog::Accepted) return;
    int p = LineStart(Text(), dlg.Line());
    Select({p, p});
}

void EditorView::AdvancedFind() {
    Sel sel = Selection();
    // With no selection or no compiled pattern, the user is asked for a pattern and the cached
    // text is dropped; otherwise the last search is repeated.
    if (sel.start == sel.end || !state_.regex.IsCompiled()) {
        state_.cachedText.clear();
        ui::Application& app = *ui::Application::Instance();
        DlgRegExpSearch dlg(app.FrameWidget(), state_.lastPattern);
        // Cancel ends the command; OK with an empty pattern too.
        if (app.Host().RunDialog(dlg) != QDialog::Accepted || dlg.Pattern().empty()) return;
        state_.lastPattern = dlg.Pattern();
        state_.regex.SetPattern(state_.lastPattern.c_str());
    }
    // Repeated searches run on the text copied when the pattern was entered; the search starts at
    // the selection's end and wraps, and no match leaves a caret there.
    if (state_.cachedText.empty()) state_.cachedText = Text();
    Sel found = FindRegex(state_.regex, state_.cachedText, sel.end, true);
    Select(found.start == found.end ? Sel{sel.end, sel.end} : found);
}

void EditorView::FindNextSelected() {
    Sel sel = Selection();
    std::string_view text = Text();
    // A selection becomes the remembered string shared by the class's views; with neither, the
    // Find dialog opens instead. No match leaves the selection unchanged.
    if (sel.start != sel.end) {
        state_.lastFindNext = text.substr(sel.start, sel.end - sel.start);
    } else if (state_.lastFindNext.empty()) {
        ui::Application::Instance()->Dispatch(ui::kIdEditFind);
        return;
    }
    Sel found = FindTextNoCase(text, state_.lastFindNext, sel.end);
    if (found.start != found.end) Select(found);
}

DlgRegExpReplace* EditorView::AdvancedReplace() {
    // The dialog is modeless and deletes itself on close; state_.lastReplace holds the latest one.
    auto* dlg = new DlgRegExpReplace(*this, Editor());
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->show();
    dlg->PatternField()->setFocus();
    state_.lastReplace = dlg;
    return dlg;
}

ui::FindReplaceDialog* EditorView::OpenFindReplace(bool findOnly) {
    ui::FindReplaceDialog* dlg = ui::OpenFindReplace(Editor(), findOnly, SelectedText());
    // F3 works in the dialog as in the editor, as the frame's keys did in
    // the frame's modeless dialogs.
    if (ui::MainFrame* frame = ui::Application::Instance()->Frame())
        dlg->addAction(frame->Action(kIdModelViewF3));
    // The callbacks capture this view, so searches from the dialog act on it.
    dlg->onFindNext = [this](const ui::FindRequest& r) { FindNext(r); };
    dlg->onReplace = [this](const ui::FindRequest& r) { ReplaceSelection(r); };
    dlg->onReplaceAll = [this](const ui::FindRequest& r) { ReplaceAll(r); };
    return dlg;
}

void EditorView::FindNext(const ui::FindRequest& r) {
    FindOptions opt{r.matchCase, r.wholeWord, r.down};
    std::string_view text = Text();
    Sel found = FindPlain(text, r.find, Selection(), opt);
    // When FindPlain finds nothing, a second try from offset 0 is made; if that fails too, the
    // caret goes to the start.
    if (found.start == found.end) found = FindPlain(text, r.find, {0, 0}, opt);
    Select(found.start == found.end ? Sel{0, 0} : found);
}

void EditorView::ReplaceSelection(const ui::FindRequest& r) {
    Sel sel = Selection();
    std::string with = EscapeReplacement(r.replace);
    // The selection as it stands is replaced (a caret gets the replacement inserted), then the
    // search always runs down from after it.
    int caret = sel.start + static_cast<int>(with.size());
    ApplyEdit({sel.start, sel.end, std::move(with), {caret, caret}});
    ui::FindRequest down = r;
    down.down = true;
    FindNext(down);
}

void EditorView::ReplaceAll(const ui::FindRequest& r) {
    // The direction is forced down: ReplaceAllPlain works from the selection's start to the end of
    // the text, in one edit.
    std::optional<Edit> edit = ReplaceAllPlain(Text(), r.find, EscapeReplacement(r.replace),
                                               Selection(), {r.matchCase, r.wholeWord, true});
    if (edit) ApplyEdit(*edit);
}

bool EditorView::UpdateOpenSelection() {
    std::string candidate = SelectedText();
    // The update handler also stores the path that OpenSelection opens. The selection is tried
    // first as given, then after the document's folder: "b.tem" in a document at "models/a.dsm"
    // gives "models/b.tem".
    state_.openSelectionPath = candidate;
    if (candidate.empty()) return false;
    os::FileSystem& fs = WorkbenchFileSystem();
    if (fs.IsRegularFile(candidate)) return true;
    std::string folder = Doc() ? Doc()->Path() : std::string();
    size_t sep = folder.find_last_of("/\\");
    folder = sep == std::string::npos ? std::string() : folder.substr(0, sep);
    state_.openSelectionPath = folder + "/" + candidate;
    return fs.IsRegularFile(state_.openSelectionPath);
}

void EditorView::OpenSelection() {
    if (!state_.openSelectionPath.empty())
        ui::Application::Instance()->OpenDocumentFile(state_.openSelectionPath);
}

QMenu* EditorView::ShowPopupMenu(QPoint globalPos) {
    ui::Application& app = *ui::Application::Instance();
    // The items' states are those of this view, whichever window was active.
    if (app.Frame()) app.Frame()->ActivateView(this);
    return ui::ShowPopupMenu(app, popup_, app.FrameWidget(), globalPos);
}

bool EditorView::DropText(const QMimeData& data, QPoint viewportPos) {
    if (!data.hasText()) return false;
    // The caret moves to the drop point first, so the text goes in where it was dropped.
    SetCaret(PositionAt(viewportPos));
    InsertText(data.text());
    return true;
}

void EditorView::OnFocusIn() {
    if (EditorDocument* d = Doc()) d->ReloadIfChangedOnDisk();
}

void EditorView::OnDoubleClick() { Select(IdentifierAt(Text(), Caret())); }

// Four blanks, the amount UndentLines removes.
void EditorView::OnTab() { Insert("    "); }

RegexState& DsmView::ClassState() {
    // A function-local static gives all DsmViews one search state, built on first use and kept
    // apart from TemView's.
    static RegexState state;
    return state;
}

namespace {

using ui::MenuEntry;
// A default entry is placed wherever the menus below have a separator.
const MenuEntry kSep{};

std::vector<MenuEntry> EditHead() {
    return {{ui::kIdEditCut, "Cu&t\tCtrl-X", {}},
            {ui::kIdEditCopy, "&Copy\tCtrl-C", {}},
            {ui::kIdEditPaste, "&Paste\tCtrl-V", {}},
            {ui::kIdEditClear, "Delete\tDel", {}},
            kSep};
}

std::vector<MenuEntry> DsmPopup() {
    std::vector<MenuEntry> m = EditHead();
    m.insert(m.end(), {{ui::kIdEditFind, "&Find...", {}},
                       {kIdGoToLine, "Go To &Line...", {}},
                       kSep,
                       {kIdOpenSelection, "&Open selection", {}},
                       kSep,
                       {kIdGenerateCode, "&Generate Code...", {}},
                       kSep,
                       {0,
                        "&Insert metadata from",
                        {{kIdPopulateFromXmi, "&UML XMI File...", {}},
                         {kIdPopulateFromXml, "Arbitrary &XML File...", {}},
                         kSep,
                         {kIdPopulateFromDbSchema, "&ODBC Databse Table Information...", {}},
                         {kIdPopulateFromOracleDdl, "Oracle &DDL File...", {}},
                         kSep,
                         {kIdPopulateFromJavaTree, "&Java Source Tree...", {}},
                         kSep,
                         {kIdPopulateFromMofFile, "&MOF File...", {}},
                         {kIdPopulateFromMofFolder, "MOF Director&y...", {}}}},
                       {kIdLinesToComments, "&Transform lines into comments", {}}});
    return m;
}

std::vector<MenuEntry> TemPopup() {
    std::vector<MenuEntry> m = EditHead();
    m.insert(m.end(), {{kIdIndent, "&Indent", {}},
                       {kIdUndent, "&Undent", {}},
                       kSep,
                       {ui::kIdEditFind, "&Find...", {}},
                       {kIdGoToLine, "Go To &Line...", {}},
                       kSep,
                       {kIdOpenSelection, "&Open selection", {}},
                       kSep,
                       {kIdLinesToStatements, "Transform &Lines into simple statements", {}},
                       {kIdLinesToComments, "&Transform Lines into Comments", {}},
                       {kIdEscapeChars, "Transform &Chars to escaped chars", {}},
                       kSep,
                       {kIdSetActiveTemplate, "Set &Active", {}}});
    return m;
}

}  // namespace

DsmView::DsmView() : EditorView("--", ClassState(), DsmPopup(), Coloring::kModel) {
    RegisterImportCommands(*this);
}

RegexState& TemView::ClassState() {
    static RegexState state;
    return state;
}

TemView::TemView() : EditorView("#", ClassState(), TemPopup(), Coloring::kTemplate) {
    // Each statement row's id becomes a command; the statement is copied into the lambda, and the
    // added lines end in the view's own line end.
    for (const SkeletonRow& row : kTemplateStatements) {
        std::string statement = row.text;
        OnCommand(row.id, [this, statement] {
            Run(WrapInStatement(Text(), Selection(), statement, LineEnd()));
        });
    }
    auto hasSelection = [this](ui::CommandState& s) {
        s.enabled = Selection().start != Selection().end;
    };
    OnCommand(kIdIndent, [this] { Run(PrefixLines(Text(), Selection(), "    ")); });
    OnCommand(kIdUndent, [this] { Run(UndentLines(Text(), Selection())); });
    OnCommand(kIdLinesToStatements, [this] { Run(PrefixLines(Text(), Selection(), "    :")); });
    OnCommandUpdate(kIdLinesToStatements, hasSelection);
    OnCommand(kIdEscapeChars, [this] { Run(EscapeChars(Text(), Selection())); });
    OnCommandUpdate(kIdEscapeChars, hasSelection);
    OnCommand(kIdInsertFile, [this] { InsertFile(); });
    OnCommand(kIdSetActiveTemplate, [this] { SetAsActive(); });
    OnCommandUpdate(kIdSetActiveTemplate, [this](ui::CommandState& s) {
        // Checked only when the document's path equals the active template path byte for byte;
        // with no path or no active template it stays unchecked.
        const char* active = evar::TemplatePath();
        s.checked = Doc() && !Doc()->Path().empty() && active && Doc()->Path() == active;
    });
}

void TemView::InsertFile() {
    ui::Application& app = *ui::Application::Instance();
    ui::FileDialogSpec spec;
    spec.title = "Select File To Insert...";
    spec.filter = "All Files (*.*)|*.*||";
    spec.fileName = "*.*";
    spec.defaultExt = "*";
    spec.mustExist = true;
    std::optional<std::string> path = app.Host().OpenFileName(app.FrameWidget(), spec);
    if (!path) return;
    std::string bytes;
    if (const os::FsResult read = WorkbenchFileSystem().ReadFile(*path, bytes); !read) {
        app.ReportFileError(*path, read.error(), true);
        return;
    }
    // The text stops at the first NUL byte: a file of a, LF, b, NUL, c inserts a and b, with the
    // view's line end between them, replacing the selection.
    size_t nul = bytes.find('\0');
    if (nul != std::string::npos) bytes.resize(nul);
    Sel sel = Selection();
    std::string text = ui::WithLineEnds(bytes, LineEnd());
    int caret = sel.start + static_cast<int>(text.size());
    ApplyEdit({sel.start, sel.end, std::move(text), {caret, caret}});
}

void TemView::SetAsActive() {
    // An unsaved template has no path and cannot be made active.
    if (!Doc() || Doc()->Path().empty()) {
        ReportInfo(
            "Can't set this as the active template until\nyou assign a path to its file (i.e. "
            "save\nit for the "
            "first time).");
        return;
    }
    evar::SetTemplatePath(Doc()->Path().c_str());
    if (ui::MainFrame* frame = ui::Application::Instance()->Frame())
        frame->ShowStatus("Active template: " + Doc()->Path());
}

DlgRegExpSearch::DlgRegExpSearch(QWidget* parent, const std::string& pattern)
    : QDialog(parent), field_(new QLineEdit(ui::FromBytes(pattern))) {
    setObjectName(QStringLiteral("CDlgRegExpSearch"));
    setWindowTitle(QStringLiteral("Find Regular Expression"));
    auto* label = new QLabel(QStringLiteral("&Regular expression:"));
    label->setBuddy(field_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(field_);
    layout->addWidget(
        new QLabel(QStringLiteral("F2 will repeat the last find as long as text is selected....")));
    auto* find = new QPushButton(QStringLiteral("Find..."));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    // Find is the default button, so Enter accepts; the field starts with the last pattern.
    find->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(find);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(find, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::string DlgRegExpSearch::Pattern() const { return FieldText(field_); }

DlgRegExpReplace::DlgRegExpReplace(EditorView& view, QWidget* parent)
    : QDialog(parent), view_(view), pattern_(new QLineEdit), replacement_(new QLineEdit) {
    setObjectName(QStringLiteral("CDlgRegExpReplace"));
    setWindowTitle(QStringLiteral("Find and Replace Regular Expression"));
    // Modeless, so editing can go on while it is open; it compiles its own pattern, apart from the
    // view's search state.
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Find regular expression:")));
    layout->addWidget(pattern_);
    layout->addWidget(new QLabel(QStringLiteral("Replace with:")));
    layout->addWidget(replacement_);
    auto button = [this, layout](const char* text, void (DlgRegExpReplace::*run)()) {
        auto* b = new QPushButton(QString::fromLatin1(text));
        // No button is an auto default, so Enter in a field presses none.
        b->setAutoDefault(false);
        layout->addWidget(b);
        connect(b, &QPushButton::clicked, this, run);
    };
    button("&Find next", &DlgRegExpReplace::FindNext);
    button("&Replace", &DlgRegExpReplace::Replace);
    button("Replace &All", &DlgRegExpReplace::ReplaceAll);
    button("&Undo Last Action", &DlgRegExpReplace::UndoLast);
    auto* done = new QPushButton(QStringLiteral("&Done"));
    layout->addWidget(done);
    connect(done, &QPushButton::clicked, this, &QDialog::close);
}

void DlgRegExpReplace::FindNext() {
    // remembered_ takes the selection before the search, for UndoLast; the search starts at its
    // end and does not wrap, and no match leaves the selection unchanged.
    regex_.SetPattern(FieldText(pattern_).c_str());
    remembered_ = view_.Selection();
    Sel found = FindRegex(regex_, view_.Text(), remembered_.end, false);
    if (found.start != found.end) view_.Select(found);
}

void DlgRegExpReplace::Replace() {
    // Each Replace and Replace All overwrites this one saved copy, so UndoLast goes back a single
    // step.
    undoText_ = view_.Text();
    remembered_ = view_.Selection();
    // An empty selection replaces nothing, though the saved text is still updated.
    if (remembered_.start == remembered_.end) return;
    std::string with = EscapeReplacement(FieldText(replacement_));
    int caret = remembered_.start + static_cast<int>(with.size());
    view_.ApplyEdit({remembered_.start, remembered_.end, std::move(with), {caret, caret}});
    // FindNext moves remembered_ to the caret after the replacement and selects the next match.
    FindNext();
}

void DlgRegExpReplace::ReplaceAll() {
    undoText_ = view_.Text();
    regex_.SetPattern(FieldText(pattern_).c_str());
    SetWholeText(ReplaceAllRegex(regex_, undoText_, EscapeReplacement(FieldText(replacement_))));
}

void DlgRegExpReplace::UndoLast() {
    // An empty saved text means nothing to undo; otherwise the caret goes to the end of
    // remembered_.
    if (undoText_.empty()) return;
    SetWholeText(undoText_);
    view_.Select({remembered_.end, remembered_.end});
}

void DlgRegExpReplace::SetWholeText(const std::string& text) {
    // Only the bytes between the common head and tail change, as one step.
    std::string_view now = view_.Text();
    size_t head = 0, most = std::min(now.size(), text.size());
    while (head < most && now[head] == text[head]) ++head;
    // Example: "abcXdef" to "abcYYdef" gives head 3 and tail 3, capped at most - head (4) so the
    // two never overlap; only span 3..4 becomes "YY".
    size_t tail = 0;
    while (tail < most - head && now[now.size() - 1 - tail] == text[text.size() - 1 - tail]) ++tail;
    auto from = static_cast<int>(head);
    view_.ApplyEdit({from,
                     static_cast<int>(now.size() - tail),
                     text.substr(head, text.size() - head - tail),
                     {0, 0}});
}

}  // namespace workbench
