#pragma once
// A view of a TextDocument on QPlainTextEdit: fixed-pitch font, no wrap,
// one character per byte (Latin-1) and one position per line break, so an
// engine column is an editor position and unedited bytes save unchanged.

#include <memory>
#include <string>

#include "platform/ui/document.h"

class QObject;
class QPlainTextEdit;

namespace ui {

class TextView : public View {
public:
    TextView();
    ~TextView() override;

    QWidget* Widget() override;
    /// Whether text waits for the window to show (the editor holds it on first use).
    bool TextPending() const { return hasPending_; }
    /// The editor, holding the whole text.
    QPlainTextEdit* Editor() const {
        FillPending();
        return edit_;
    }

    /// Shows the bytes; CR LF and lone CR each become one line break.
    void SetBytes(const std::string& bytes);
    /// The text as bytes, line breaks written as the shown bytes had them.
    std::string Bytes() const;
    /// The text with one LF per line break (positions index into it).
    std::string EditorText() const;

    void OnUpdate(View* sender) override;
    void CommitToDocument() override;

    /// The print dialog, then the text on the printer with 0.75-inch margins.
    void Print();
    void PrintPreview();

private:
    friend class ShowFilter;
    /// Puts text set while the editor was hidden into it.
    void FillPending() const;

    QPlainTextEdit* edit_;
    std::unique_ptr<QObject> showFilter_;
    bool crlf_ = false;
    bool loading_ = false;
    // Text set before the window is first shown waits for its final width:
    // each width change lays out every line again.
    mutable std::string pending_;
    mutable bool hasPending_ = false;
};

}  // namespace ui
