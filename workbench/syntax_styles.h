#pragma once
// What the editors colour in model and template text, line by line, with the
// engine's own keyword and directive tables. Qt-free: the lexers only hand
// the runs to the editor.

#include <string_view>
#include <vector>

namespace workbench {

/// `length` bytes of one style.
struct StyleRun {
    int length;
    int style;
};

enum DsmStyle : int {
    kDsmDefault,
    kDsmKeyword,
    kDsmComment,
    kDsmString,
    kDsmBraced,          // between "{{" and "}}", both included
    kDsmCharacteristic,  // between '[' and ']', both included
    kDsmStyleCount,
};

enum TemStyle : int {
    kTemDefault,  // blanks, conditions, lines that do not load
    kTemComment,
    kTemStatement,  // a line of a '.' keyword
    kTemText,       // what a text line writes
    kTemReference,
    kTemDirective,  // a "$" line, or a text that runs a directive
    kTemStyleCount,
};

/// The lexer state between two lines of model text: what the last line left
/// open. 0 at the start of the text.
enum DsmLineState : int {
    kDsmInString = 1,
    kDsmInBraced = 2,
    kDsmInBrackets = 4,
    kDsmInComment = 8,  // a comment goes on past a lone CR to the next LF
};

/// The length of the line that starts the text, its line end included; the
/// editor's lines end at CR LF, LF or a lone CR.
int LineLength(std::string_view text);

/// Styles one line of model text (its line end included) from the state at
/// its start: appends runs that cover the line and returns the state at its end.
int StyleDsmLine(std::string_view line, int state, std::vector<StyleRun>& runs);

/// Styles one line of template text (its line end included): appends runs
/// that cover the line. Template lines carry no state.
void StyleTemLine(std::string_view line, std::vector<StyleRun>& runs);

}  // namespace workbench
