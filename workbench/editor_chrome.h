#pragma once
// What the editors show beside the text: syntax colouring, the line-number
// margin and the caret's place in the status bar.

#include <string>

class QLabel;
class QsciLexerCustom;
class QsciScintilla;

namespace ui {
class MainFrame;
class TextView;
}  // namespace ui

namespace workbench {

enum class Coloring { kModel, kTemplate };

class EditorChrome {
public:
    EditorChrome(ui::TextView& view, Coloring coloring);

    /// Called after each update of the view: a document newly shown gets
    /// the lexer, and the margin follows the line count.
    void OnUpdate();
    /// Colours the lines on screen again.
    void RefreshColoring();
    /// "Ln %d, Col %d" of the caret, 1-based; the column counts characters,
    /// a tab up to its next stop.
    std::string CaretText() const;

private:
    void OnUpdateUi();
    void FitMargin();
    void ShowCaret() const;

    ui::TextView& view_;
    QsciScintilla* edit_;
    QsciLexerCustom* lexer_;  // the editor's child
    const void* document_ = nullptr;
    int marginDigits_ = 0;
};

/// The status bar's caret pane, made on first use.
QLabel* CaretPane(ui::MainFrame& frame);

}  // namespace workbench
