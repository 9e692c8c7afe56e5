// Entity references of an XML text, resolved before the parser reads it: the
// parser knows only the five predefined entities and drops the '&' of any other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace imp {

/// A line and a column of the file, counted from 1 (a UTF-8 sequence is one column).
struct XmlPlace {
    size_t line = 1;
    size_t column = 1;
};

/// The place of `text[at]`, the text beginning at `start`.
XmlPlace PlaceAfter(XmlPlace start, std::string_view text, size_t at);

/// A general entity that a document type declaration declares.
struct XmlEntity {
    std::string value;      // the literal of an internal entity, as written
    bool external = false;  // SYSTEM or PUBLIC: never read
    XmlPlace place;         // of the literal's first character
    /// Whether each character of the literal stands at its place in the file,
    /// as it does unless it was declared in a parameter entity's text whose
    /// references changed its width (then all of it is named by `place`).
    bool placeKept = true;
};

/// How the parser writes the characters that references name: in UTF-8, or
/// one byte a character in the encoding the XML declaration names.
struct XmlCharset {
    enum Kind { kUtf8, kLatin1, kWindows1252, kOther };
    Kind kind = kUtf8;
    std::string name;  // as the declaration writes it
};

/// The charset of a document by the encoding its XML declaration names ("" for
/// none, which is UTF-8, as is a document that begins with a byte-order mark).
XmlCharset CharsetOfEncoding(std::string_view encoding);

/// The general entities that a document type declaration declares, by name.
struct XmlEntities : std::unordered_map<std::string, XmlEntity> {
    /// The declaration names an external subset, which is not read, or refers to a
    /// parameter entity that is not read, and the document is not standalone: an
    /// entity it does not declare may be declared there.
    bool unreadSubset = false;
    /// Why the declaration is not well-formed, with its place; "" when it is.
    std::string fault;
    XmlCharset charset;
};

/// The general entities declared in the document type declaration `doctype`
/// (its internal subset), which begins at `start` in the file; the first
/// declaration of a name counts, the predefined names are passed over. The
/// parameter entities the subset declares are read where it refers to them, as
/// a processor that reads no external entity must: after a reference to one it
/// does not read (external or undeclared), the declarations that follow are
/// not read unless the document is `standalone`. `unreadSubset` is set when
/// the declaration names an external subset (SYSTEM or PUBLIC) or refers to an
/// unread parameter entity, unless the document is standalone.
XmlEntities ReadEntityDeclarations(std::string_view doctype, XmlPlace start = {},
                                   bool standalone = false);

/// Where an expansion changed the width of a line: from `column` (counted in
/// the expanded text, from 1) on, the line is `delta` characters wider.
struct EntityShift {
    size_t line = 0;
    size_t column = 0;
    long delta = 0;
};

/// What became of the references of a text.
struct EntityExpansion {
    bool ok = true;
    /// Why the text is not well-formed, with " (line L, column C)".
    std::string reason;
    /// A "--" line for each reference to an external entity, kept as text.
    std::string notes;
    std::vector<EntityShift> shifts;
};

/// In the content and the attribute values of `text`, whose document type
/// declaration is blanked, replaces each reference to a declared internal
/// entity by its value, as text (markup in a value is not read as markup),
/// and each reference to an external one by its own text, as is a reference
/// to an undeclared entity when `unreadSubset` is set. Character references in
/// an entity's value are expanded where it is declared, and those its
/// expansion makes are read as those of the text are. The predefined entities
/// and the character references the parser writes as the file's charset
/// holds them stay for it; in a one-byte charset, one above U+007F is
/// replaced by its byte. A reference to an undeclared entity, an '&' that
/// begins no reference, a character reference written otherwise than "&#N;"
/// or "&#xH;", one to a character XML does not allow or the charset cannot
/// hold, and an entity that refers to itself make the text refused (one found
/// in an entity's value is named at its declaration); expansions that grow it
/// past a limit (16 MB) refuse it too. Lines stay where they are.
EntityExpansion ExpandEntityReferences(std::string& text, const XmlEntities& entities);

/// The column of the unexpanded text that `column` of `line` of the
/// expanded one stands for.
size_t UnexpandedColumn(const std::vector<EntityShift>& shifts, size_t line, size_t column);

}  // namespace imp
