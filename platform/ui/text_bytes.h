#pragma once
// What the editors need to know about a file's bytes before showing them:
// its line end and whether it reads as UTF-8. Qt-free.

#include <string>
#include <string_view>

namespace ui {

/// The line end a file uses most, as bytes: "\r\n", "\n" or "\r". Ties and
/// files without one give "\r\n".
std::string_view MostUsedLineEnd(std::string_view bytes);

/// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
/// code points past U+10FFFF). Plain ASCII is.
bool IsUtf8(std::string_view bytes);

/// The text with every CR LF, lone CR and lone LF written as `eol`.
std::string WithLineEnds(std::string_view text, std::string_view eol);

}  // namespace ui
