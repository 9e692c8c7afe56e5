#pragma once
// Texts that a byte-wise reader cannot read: UTF-16 and UTF-32, told from their first
// bytes, so that every reader (models, templates, imports, includes, old outputs)
// refuses them in the same words.

#include <string_view>

namespace os {

/// The encoding of a text in two or four bytes a character.
struct WideText {
    /// "UTF-16", "UTF-32LE" or "UTF-32BE"; null for any other text.
    const char* name = nullptr;
    /// Whether the text begins with its byte-order mark.
    bool marked = false;
    explicit operator bool() const { return name != nullptr; }
};

/// The wide encoding the text begins in: by its byte-order mark, or without one by
/// ASCII characters each beside a NUL on the same side (every other byte a NUL for
/// UTF-16, three of every four for UTF-32).
WideText WideEncoding(std::string_view text);

}  // namespace os
