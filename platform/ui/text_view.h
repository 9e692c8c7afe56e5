#pragma once
// A view of a TextDocument on a TextEdit: fixed-pitch font, no wrap, one
// character per byte (Latin-1) and one position per line break, so an
// engine column is an editor position and unedited bytes save unchanged.

#include <string>

#include "platform/ui/document.h"

namespace ui {

class TextEdit;

class TextView : public View {
public:
    TextView();
    ~TextView() override;

    QWidget* Widget() override;
    /// The editor, holding the whole text.
    TextEdit* Editor() const { return edit_; }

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
    TextEdit* edit_;
    bool crlf_ = false;
};

}  // namespace ui
