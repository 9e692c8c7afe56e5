#pragma once
// A view of a TextDocument on a QScintilla editor that shows the document's
// own text: the editor font, no wrap, and positions that are byte offsets,
// so an engine column is an editor position and unedited bytes save unchanged.

#include <QAbstractScrollArea>
#include <string>
#include <string_view>

#include "platform/ui/document.h"

class QPoint;
class QString;
class QsciScintilla;

namespace ui {

class TextView : public View {
public:
    TextView();
    ~TextView() override;

    QWidget* Widget() override;
    /// The editor widget (events, focus, scroll bars).
    QAbstractScrollArea* Editor() const;

    /// The document's text, byte for byte; valid until the next edit.
    std::string_view Text() const;
    std::string Bytes() const { return std::string(Text()); }
    int Size() const;
    /// The line end typed text gets.
    std::string_view LineEnd() const;
    /// Text from elsewhere as the document's bytes: UTF-8 when it shows as
    /// UTF-8, else Latin-1.
    std::string BytesOf(const QString& text) const;
    /// The document's bytes as text for elsewhere, NUL bytes included: the
    /// inverse of BytesOf.
    QString TextOf(std::string_view bytes) const;

    int Caret() const;
    int SelectionStart() const;
    int SelectionEnd() const;
    bool HasSelection() const { return SelectionStart() != SelectionEnd(); }
    std::string SelectedText() const;
    /// Selects from anchor to caret and scrolls the caret into sight.
    void SetSelection(int anchor, int caret);
    void SetCaret(int pos) { SetSelection(pos, pos); }
    /// Replaces [from, to) by the bytes as one undo step.
    void Replace(int from, int to, std::string_view bytes);
    /// Replaces the selection by the bytes as one undo step; the caret goes after it.
    void Insert(std::string_view bytes);
    /// Text from elsewhere (a drop, the clipboard) in place of the selection,
    /// whole and NUL bytes included, with the document's line end, as one
    /// undo step.
    void InsertText(const QString& text);
    /// The clipboard's text (or, with `selection`, the X selection's) by
    /// InsertText: keys, menu and middle button paste alike.
    void Paste(bool selection = false);
    /// The selected bytes on the clipboard as they are.
    void Copy();
    void Cut();
    void Undo();
    bool CanUndo() const;
    void Redo();
    bool CanRedo() const;
    void ClearUndo();
    /// The position nearest to a point of the editor's viewport.
    int PositionAt(QPoint viewportPos) const;

    void OnUpdate(View* sender) override;

    /// The print dialog, then the text on the printer with 0.75-inch margins.
    void Print();
    void PrintPreview();

private:
    /// Shows the document's text, once per document.
    void ShowDocument();
    bool SelectionIsRectangle() const;
    /// An X selection that Scintilla made of bytes with a NUL gets them whole.
    void OfferSelection();

    QsciScintilla* edit_;
    const TextDocument* shown_ = nullptr;
};

}  // namespace ui
