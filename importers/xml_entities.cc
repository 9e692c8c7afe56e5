#include "importers/xml_entities.h"

#include <cstdint>
#include <unordered_set>

#include "importers/import_common.h"

namespace imp {

namespace {

constexpr std::string_view kPredefined[] = {"amp", "lt", "gt", "quot", "apos"};

// Far more than any model's entities need; a few declarations that refer to
// each other ten times over would grow a small file past any memory.
constexpr size_t kMaxGrowth = 16 * 1024 * 1024;
constexpr int kMaxDepth = 64;

bool IsPredefined(std::string_view name) {
    for (std::string_view p : kPredefined)
        if (name == p) return true;
    return false;
}

bool IsNameStart(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNamePart(unsigned char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

/// The length of the name at `at`; 0 when none starts there.
size_t NameLength(std::string_view text, size_t at) {
    if (at >= text.size() || !IsNameStart(static_cast<unsigned char>(text[at]))) return 0;
    size_t end = at + 1;
    while (end < text.size() && IsNamePart(static_cast<unsigned char>(text[end]))) ++end;
    return end - at;
}

/// The characters XML 1.0 allows: a tab, the line ends, and the rest above the
/// controls, except the surrogates, U+FFFE and U+FFFF.
bool IsXmlChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

/// The character reference ("&#N;" or "&#xH;") at `at`: its code and the
/// position after its ';'; false when none is written there whole. A code
/// past U+10FFFF reads as one past it, whatever its digits.
bool ReadCharReference(std::string_view text, size_t at, uint32_t& code, size_t& end) {
    size_t i = at + 2;
    const bool hex = i < text.size() && text[i] == 'x';
    if (hex) ++i;
    const size_t digits = i;
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x110000) value = 0x110000;
    }
    if (i == digits || i >= text.size() || text[i] != ';') return false;
    code = value;
    end = i + 1;
    return true;
}

/// The UTF-8 bytes of an allowed character.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

/// Characters, not bytes: the parser counts a UTF-8 sequence as one column.
long CharCount(std::string_view text) {
    long count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

/// Line and column of positions met in increasing order, counted once.
class Cursor {
public:
    explicit Cursor(const std::string& text) : text_(text) {}
    void AdvanceTo(size_t at) {
        for (; pos_ < at && pos_ < text_.size(); ++pos_) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                column_ = 1;
            } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                ++column_;
            }
        }
    }
    size_t Line() const { return line_; }
    size_t Column() const { return column_; }

private:
    const std::string& text_;
    size_t pos_ = 0;
    size_t line_ = 1;
    size_t column_ = 1;
};

class Expander {
public:
    Expander(std::string& text, const XmlEntities& entities)
        : text_(text), entities_(entities), cursor_(text) {}

    EntityExpansion Run() {
        const size_t n = text_.size();
        size_t i = 0;
        while (result_.ok) {
            const size_t at = text_.find_first_of("<&", i);
            if (at == std::string::npos) break;
            if (text_[at] == '&') {
                i = Reference(at);
                continue;
            }
            if (size_t end = PastXmlMarkup(text_, at); end != std::string::npos) {
                i = end;
                continue;
            }
            // A tag: references stand only in its quoted values.
            char quote = 0;
            size_t j = at + 1;
            while (j < n && result_.ok) {
                const char c = text_[j];
                if (quote) {
                    if (c == quote) {
                        quote = 0;
                    } else if (c == '&') {
                        j = Reference(j);
                        continue;
                    }
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>' || c == '<') {
                    break;
                }
                ++j;
            }
            i = j < n && text_[j] == '>' ? j + 1 : j;
        }
        if (result_.ok && changed_) {
            out_.append(text_, copied_, std::string::npos);
            text_.swap(out_);
        }
        return std::move(result_);
    }

private:
    /// Reads the reference at `at`, which is an '&'; the position after it.
    size_t Reference(size_t at) {
        if (at + 1 < text_.size() && text_[at + 1] == '#') {
            // Left to the parser, unless it names a character no XML text may hold.
            uint32_t code = 0;
            size_t end = 0;
            if (ReadCharReference(text_, at, code, end) && !IsXmlChar(code)) {
                ForbiddenCharacter(at, std::string_view(text_).substr(at, end - at));
                return text_.size();
            }
            return at + 1;
        }
        const size_t length = NameLength(text_, at + 1);
        const size_t semi = at + 1 + length;
        if (length == 0 || semi >= text_.size() || text_[semi] != ';') {
            Fail(at, "An '&' that begins no entity reference", Fault::kAmpersand);
            return text_.size();
        }
        const std::string name = text_.substr(at + 1, length);
        if (IsPredefined(name)) return semi + 1;
        std::string value;
        if (!Value(name, at, 0, value)) return text_.size();
        cursor_.AdvanceTo(at);
        if (cursor_.Line() != shiftLine_) {
            shiftLine_ = cursor_.Line();
            lineDelta_ = 0;
        }
        const long written = CharCount(std::string_view(text_).substr(at, semi + 1 - at));
        const long delta = CharCount(value) - written;
        lineDelta_ += delta;
        if (delta != 0) {
            // Where the text after the reference stands once expanded.
            const long after = static_cast<long>(cursor_.Column()) + written + lineDelta_;
            result_.shifts.push_back({shiftLine_, static_cast<size_t>(after), delta});
        }
        if (!changed_) {
            changed_ = true;
            out_.reserve(text_.size() + value.size());
        }
        out_.append(text_, copied_, at - copied_);
        out_ += value;
        copied_ = semi + 1;
        if (out_.size() > text_.size() + kMaxGrowth) {
            Fail(at, "Entity references that grow the file by more than 16 MB", Fault::kTooLarge);
            return text_.size();
        }
        return semi + 1;
    }

    /// The text that stands for the entity `name`, ready for the parser;
    /// false when it cannot be had (the failure is set). `at` is the
    /// reference in the document that it is wanted for.
    bool Value(const std::string& name, size_t at, int depth, std::string& value) {
        if (auto done = ready_.find(name); done != ready_.end()) {
            value = done->second;
            return true;
        }
        auto found = entities_.find(name);
        if (found == entities_.end() && entities_.unreadSubset) {
            // Well-formed all the same: the external subset may declare it.
            Note(at, name,
                 "which the file does not declare; the external DTD that may declare it is not "
                 "read");
            value = "&amp;" + name + ";";
            return true;
        }
        if (found == entities_.end()) {
            Fail(at, "A reference to the undeclared entity '&" + name + ";'", Fault::kAmpersand);
            return false;
        }
        if (found->second.external) {
            if (noted_.insert(name).second) {
                cursor_.AdvanceTo(at);
                result_.notes += "-- Line " + std::to_string(cursor_.Line()) +
                                 " refers to the external entity \"" + CommentText(name) +
                                 "\", which is not read: the reference is kept as text.\n";
            }
            value = "&amp;" + name + ";";
            return true;
        }
        if (depth > kMaxDepth || !open_.insert(name).second) {
            Fail(at, "The entity '" + name + "' refers to itself");
            return false;
        }
        std::string literal;
        if (!ExpandCharReferences(found->second.value, at, literal)) return false;
        std::string text;
        for (size_t i = 0; i < literal.size(); ++i) {
            const char c = literal[i];
            if (c == '&' && i + 1 < literal.size() && literal[i + 1] == '#') {
                text += c;
            } else if (c == '&') {
                const size_t length = NameLength(literal, i + 1);
                const size_t semi = i + 1 + length;
                if (length == 0 || semi >= literal.size() || literal[semi] != ';') {
                    Fail(at,
                         "The value of the entity '" + name +
                             "' holds an '&' that begins no entity reference",
                         Fault::kAmpersand);
                    return false;
                }
                const std::string inner = literal.substr(i + 1, length);
                if (IsPredefined(inner)) {
                    text.append(literal, i, semi + 1 - i);
                } else {
                    std::string innerValue;
                    if (!Value(inner, at, depth + 1, innerValue)) return false;
                    text += innerValue;
                    if (text.size() > kMaxGrowth) {
                        Fail(at, "Entity references that grow the file by more than 16 MB",
                             Fault::kTooLarge);
                        return false;
                    }
                }
                i = semi;
            } else if (c == '<') {
                text += "&lt;";
            } else if (c == '"') {
                text += "&quot;";
            } else if (c == '\'') {
                text += "&apos;";
            } else if (c == '\n') {
                text += "&#10;";  // the lines after it stay where they are
            } else {
                text += c;
            }
        }
        open_.erase(name);
        value = ready_.emplace(name, std::move(text)).first->second;
        return true;
    }

    /// The literal of a declaration with its character references replaced by
    /// their characters, as XML reads a declaration; false (the failure set)
    /// for one that names a character XML does not allow.
    bool ExpandCharReferences(const std::string& literal, size_t at, std::string& expanded) {
        size_t copied = 0;
        for (size_t amp = literal.find("&#"); amp != std::string::npos;
             amp = literal.find("&#", amp + 1)) {
            uint32_t code = 0;
            size_t end = 0;
            if (!ReadCharReference(literal, amp, code, end)) continue;
            if (!IsXmlChar(code)) {
                ForbiddenCharacter(at, std::string_view(literal).substr(amp, end - amp));
                return false;
            }
            expanded.append(literal, copied, amp - copied);
            AppendUtf8(expanded, code);
            copied = end;
            amp = end - 1;
        }
        expanded.append(literal, copied, std::string::npos);
        return true;
    }

    void ForbiddenCharacter(size_t at, std::string_view reference) {
        Fail(at, "A character reference to a character XML does not allow ('" +
                     std::string(reference) + "')");
    }

    /// A "--" line, once per entity, for a reference kept as text.
    void Note(size_t at, const std::string& name, const char* why) {
        if (!noted_.insert(name).second) return;
        cursor_.AdvanceTo(at);
        result_.notes += "-- Line " + std::to_string(cursor_.Line()) + " refers to the entity \"" +
                         CommentText(name) + "\", " + why + ": the reference is kept as text.\n";
    }

    /// The end of each reason: what the fault makes of the file.
    enum class Fault { kNotWellFormed, kAmpersand, kTooLarge };

    void Fail(size_t at, const std::string& what, Fault fault = Fault::kNotWellFormed) {
        if (!result_.ok) return;
        cursor_.AdvanceTo(at);
        result_.ok = false;
        result_.reason = what + " (line " + std::to_string(cursor_.Line()) + ", column " +
                         std::to_string(cursor_.Column()) + "): ";
        if (fault == Fault::kTooLarge)
            result_.reason += "the file is refused, as entities that grow so far are no model.";
        else
            result_.reason += "the file is not well-formed XML.";
        if (fault == Fault::kAmpersand) result_.reason += " An '&' in text is written '&amp;'.";
    }

    std::string& text_;
    const XmlEntities& entities_;
    Cursor cursor_;
    EntityExpansion result_;
    std::string out_;
    size_t copied_ = 0;
    bool changed_ = false;
    size_t shiftLine_ = 0;
    long lineDelta_ = 0;
    std::unordered_map<std::string, std::string> ready_;
    std::unordered_set<std::string> open_;
    std::unordered_set<std::string> noted_;
};

}  // namespace

XmlEntities ReadEntityDeclarations(std::string_view doctype) {
    XmlEntities entities;
    const std::string text(doctype);
    size_t i = text.find('[');  // the internal subset
    // The external ID stands between the root's name and the internal subset.
    const std::string_view head = std::string_view(text).substr(0, i);
    for (std::string_view keyword : {"SYSTEM", "PUBLIC"})
        for (size_t at = head.find(keyword); at != std::string_view::npos;
             at = head.find(keyword, at + 1))
            if (at > 0 && IsBlank(head[at - 1]) &&
                (at + 6 >= head.size() || !IsNamePart(static_cast<unsigned char>(head[at + 6]))))
                entities.unreadSubset = true;
    while (i != std::string::npos && (i = text.find('<', i)) != std::string::npos) {
        if (text.compare(i, 8, "<!ENTITY") != 0) {
            const size_t end = PastXmlMarkup(text, i);
            i = end == std::string::npos ? i + 1 : end;
            continue;
        }
        size_t j = i + 8;
        i = j;
        while (j < text.size() && IsBlank(text[j])) ++j;
        if (j < text.size() && text[j] == '%') continue;  // a parameter entity
        const size_t length = NameLength(text, j);
        if (length == 0) continue;
        const std::string name = text.substr(j, length);
        j += length;
        while (j < text.size() && IsBlank(text[j])) ++j;
        XmlEntity entity;
        if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
            const size_t close = text.find(text[j], j + 1);
            if (close == std::string::npos) break;
            entity.value = text.substr(j + 1, close - j - 1);
            i = close + 1;
        } else if (text.compare(j, 6, "SYSTEM") == 0 || text.compare(j, 6, "PUBLIC") == 0) {
            entity.external = true;
        } else {
            continue;
        }
        if (!IsPredefined(name)) entities.emplace(name, std::move(entity));
    }
    return entities;
}

EntityExpansion ExpandEntityReferences(std::string& text, const XmlEntities& entities) {
    if (text.find('&') == std::string::npos) return EntityExpansion();
    return Expander(text, entities).Run();
}

size_t UnexpandedColumn(const std::vector<EntityShift>& shifts, size_t line, size_t column) {
    long result = static_cast<long>(column);
    for (const EntityShift& s : shifts)
        if (s.line == line && s.column <= column) result -= s.delta;
    return result < 1 ? 1 : static_cast<size_t>(result);
}

}  // namespace imp
