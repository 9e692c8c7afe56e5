#pragma once
// Between file bytes and editor text. An editor holds one character per byte
// and one position per line break; CR LF and a lone CR are each one break.
// Qt-free.

#include <string>
#include <string_view>

namespace ui {

/// The bytes with every CR LF and every lone CR turned into LF. `crlf` tells
/// whether the first line break of the bytes was CR LF.
std::string ToEditorLines(std::string_view bytes, bool* crlf = nullptr);

/// The editor's text with every LF written as CR LF when `crlf` is set.
std::string FromEditorLines(std::string_view text, bool crlf);

}  // namespace ui
