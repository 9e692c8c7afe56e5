#pragma once
// What the editors show beside the text: syntax colouring, the line-number
// margin and the caret's place in the status bar.

#include <QObject>
#include <QPointer>
#include <string>

class QLabel;
class QMdiArea;
class QsciLexerCustom;
class QsciScintilla;

namespace ui {
class MainFrame;
class TextView;
}  // namespace ui

namespace workbench {

enum class Coloring { kModel, kTemplate };

/// Long lines take turns between a style and its twin, kTwinStyle above it,
/// which looks the same.
inline constexpr int kTwinStyle = 16;

class EditorChrome {
public:
    EditorChrome(ui::TextView& view, Coloring coloring);
    EditorChrome(const EditorChrome&) = delete;
    EditorChrome& operator=(const EditorChrome&) = delete;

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
    void ColorLongLine(int position);
    void FitMargin();
    /// Shows the caret's place when this editor's window is the active one.
    void ShowCaret() const;

    QsciScintilla* edit_;
    QsciLexerCustom* lexer_;  // the editor's child
    QPointer<QMdiArea> mdi_;
    QPointer<QLabel> pane_;
    // The context of the connections: they end with this object, even while
    // the editor widget lives on a little longer.
    QObject connections_;
    const void* document_ = nullptr;
    int marginDigits_ = 0;
};

/// The status bar's caret pane, made on first use; hidden while no editor
/// is the active window.
QLabel* CaretPane(ui::MainFrame& frame);

}  // namespace workbench
