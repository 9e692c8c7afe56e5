// Entity references of an XML text, resolved before the parser reads it: the
// parser knows only the five predefined entities and drops the '&' of any other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace imp {

/// A general entity that a document type declaration declares.
struct XmlEntity {
    std::string value;      // the literal of an internal entity, as written
    bool external = false;  // SYSTEM or PUBLIC: never read
};
/// The general entities that a document type declaration declares, by name.
struct XmlEntities : std::unordered_map<std::string, XmlEntity> {
    /// The declaration names an external subset, which is not read, and the document
    /// is not standalone: an entity it does not declare may be declared there.
    bool unreadSubset = false;
};

/// The general entities declared in the document type declaration `doctype`
/// (its internal subset); the first declaration of a name counts, parameter
/// entities and the predefined names are passed over. `unreadSubset` is set
/// when the declaration names an external subset (SYSTEM or PUBLIC).
XmlEntities ReadEntityDeclarations(std::string_view doctype);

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
/// an entity's value are expanded where it is declared; those of the text and
/// the predefined entities stay for the parser. A reference to an undeclared
/// entity, an '&' that begins no reference, a character reference to a
/// character XML does not allow and an entity that refers to itself make the
/// text not well-formed; expansions that grow it past a limit (16 MB) refuse
/// it too. Lines stay where they are.
EntityExpansion ExpandEntityReferences(std::string& text, const XmlEntities& entities);

/// The column of the unexpanded text that `column` of `line` of the
/// expanded one stands for.
size_t UnexpandedColumn(const std::vector<EntityShift>& shifts, size_t line, size_t column);

}  // namespace imp
