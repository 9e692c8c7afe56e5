/*
 * Converts between file bytes and editor text: reading folds each CR LF and each lone CR into one
 * LF and reports whether the first break was CR LF, and writing puts CR LF back for every LF only
 * when that flag is set.
 */
#include "platform/ui/line_ends.h"

namespace ui {

std::string ToEditorLines(std::string_view bytes, bool* crlf) {
    std::string out;
    out.reserve(bytes.size());
    bool seenBreak = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r') {
            bool pair = i + 1 < bytes.size() && bytes[i + 1] == '\n';
            if (!seenBreak && crlf) *crlf = pair;
            seenBreak = true;
            if (pair) ++i;
            out += '\n';
        } else {
            if (c == '\n' && !seenBreak) {
                seenBreak = true;
                if (crlf) *crlf = false;
            }
            out += c;
        }
    }
    // Bytes with no line break at all report LF style.
    if (!seenBreak && crlf) *crlf = false;
    return out;
}

std::string FromEditorLines(std::string_view text, bool crlf) {
    if (!crlf) return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace ui
