#pragma once
// The model and template editor views and the regular-expression dialogs.

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "foundation/regex.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/text_view.h"
#include "workbench/editor_chrome.h"
#include "workbench/editor_logic.h"

class QLineEdit;
class QMenu;
class QMimeData;
class QObject;

namespace ui {
struct FindRequest;
class FindReplaceDialog;
}  // namespace ui

namespace workbench {

class EditorDocument;
class DlgRegExpReplace;

/// What all views of one class share: the advanced find's pattern and the
/// text it searches, and the replace dialog opened last.
struct RegexState {
    ARegex regex;
    std::string lastPattern;
    std::string cachedText;
    std::string lastFindNext;  // F3's text
    QPointer<DlgRegExpReplace> lastReplace;
    std::string openSelectionPath;  // what "Open selection" opens
};

class EditorView : public ui::TextView {
public:
    EditorView(const char* commentPrefix, RegexState& state, std::vector<ui::MenuEntry> popup,
               Coloring coloring);
    ~EditorView() override;

    EditorDocument* Doc() const;
    Sel Selection() const;
    void Select(Sel sel);
    /// One step of the editor's undo.
    void ApplyEdit(const Edit& edit);
    void SelectRangeAndFocus(int start, int end);
    /// Shows the document's text with the caret where the selection began.
    void OnUpdate(ui::View* sender) override;
    void MoveCaretToEnd();

    void GoToLine();
    void AdvancedFind();
    /// F3: the next occurrence of the selection, or of the last F3 text.
    void FindNextSelected();
    DlgRegExpReplace* AdvancedReplace();
    RegexState& Regex() const { return state_; }
    EditorChrome& Chrome() { return *chrome_; }

    /// The framework's Find (or Replace) dialog, working on this view.
    ui::FindReplaceDialog* OpenFindReplace(bool findOnly);
    /// The framework's find next: from the selection, wrapping once; the
    /// caret goes to the start when the text is nowhere.
    void FindNext(const ui::FindRequest& request);
    /// Replaces the selection, whatever it holds, then finds the next one.
    void ReplaceSelection(const ui::FindRequest& request);
    void ReplaceAll(const ui::FindRequest& request);

    /// The selected text, or the document's folder and that text, when it
    /// names a regular file; remembered for OpenSelection.
    bool UpdateOpenSelection();
    void OpenSelection();

    /// The context menu at a point of the screen.
    QMenu* ShowPopupMenu(QPoint globalPos);
    /// Inserts dropped text whole at a point of the editor's viewport, as
    /// paste does; false when the data holds no text.
    bool DropText(const QMimeData& data, QPoint viewportPos);

    // Called by the editor's event filter.
    void OnFocusIn();
    void OnDoubleClick();
    void OnTab();

protected:
    /// Applies a line or selection command.
    void Run(const Edit& edit) { ApplyEdit(edit); }

private:
    RegexState& state_;
    std::unique_ptr<QObject> events_;
    std::vector<ui::MenuEntry> popup_;
    std::unique_ptr<EditorChrome> chrome_;
};

class DsmView : public EditorView {
public:
    DsmView();
    static RegexState& ClassState();
};

class TemView : public EditorView {
public:
    TemView();
    static RegexState& ClassState();
    void InsertFile();
    void SetAsActive();
};

/// "Find Regular Expression": the pattern of the advanced find.
class DlgRegExpSearch : public QDialog {
public:
    DlgRegExpSearch(QWidget* parent, const std::string& pattern);
    std::string Pattern() const;
    QLineEdit* Field() const { return field_; }

private:
    QLineEdit* field_;
};

/// "Find and Replace Regular Expression", modeless, working on one view.
class DlgRegExpReplace : public QDialog {
public:
    DlgRegExpReplace(EditorView& view, QWidget* parent);
    QLineEdit* PatternField() const { return pattern_; }
    QLineEdit* ReplacementField() const { return replacement_; }

    void FindNext();
    void Replace();
    void ReplaceAll();
    void UndoLast();

private:
    void SetWholeText(const std::string& text);

    EditorView& view_;
    ARegex regex_;
    std::string undoText_;
    Sel remembered_;
    QLineEdit* pattern_;
    QLineEdit* replacement_;
};

}  // namespace workbench
