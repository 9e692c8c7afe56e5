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

/// A file name as the workbench shows it, in UTF-8, by the editors' rule:
/// the bytes themselves when they are UTF-8, else one Latin-1 character per byte.
std::string ShownName(std::string_view bytes);

/// The bytes behind a shown name (UTF-8): `original` when `shown` is what
/// ShownName makes of it, else `shown` itself, as a name the user typed.
std::string NameFromShown(std::string_view shown, std::string_view original);

/// A menu or label text as shown without a mnemonic: each single "&" goes,
/// "&&" becomes "&".
std::string WithoutMnemonics(std::string_view text);

}  // namespace ui
