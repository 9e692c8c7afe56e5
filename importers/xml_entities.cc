#include "importers/xml_entities.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <unordered_set>
#include <utility>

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

/// The bytes of windows-1252 from 0x80 to 0x9F and the characters they stand for
/// (the five bytes it leaves unused are missing).
constexpr std::pair<uint32_t, unsigned char> kWindows1252High[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};

/// Appends the character `c` as the parser's text in `charset` holds it; false
/// when the charset has no byte for it.
bool AppendChar(std::string& out, const XmlCharset& charset, uint32_t c) {
    if (c < 0x80 || charset.kind == XmlCharset::kUtf8) {
        AppendUtf8(out, c);
        return true;
    }
    int byte = -1;
    if (charset.kind == XmlCharset::kLatin1 && c <= 0xFF) byte = static_cast<int>(c);
    if (charset.kind == XmlCharset::kWindows1252) {
        if (c >= 0xA0 && c <= 0xFF) byte = static_cast<int>(c);
        for (const auto& [code, b] : kWindows1252High)
            if (code == c) byte = b;
    }
    if (byte < 0) return false;
    out += static_cast<char>(byte);
    return true;
}

/// The character reference that begins at `at` as far as it is written:
/// "&#", the digits and letters after it, and its ';' when one follows.
std::string_view WrittenReference(std::string_view text, size_t at) {
    size_t end = at + 2;
    while (end < text.size() && end < at + 16 &&
           std::isalnum(static_cast<unsigned char>(text[end])))
        ++end;
    if (end < text.size() && text[end] == ';') ++end;
    return text.substr(at, end - at);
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
    XmlPlace Place(size_t at) {
        AdvanceTo(at);
        return {line_, column_};
    }

private:
    const std::string& text_;
    size_t pos_ = 0;
    size_t line_ = 1;
    size_t column_ = 1;
};

/// The place of the character at `offset` in the literal of `entity`.
XmlPlace PlaceInLiteral(const XmlEntity& entity, size_t offset) {
    return entity.placeKept ? PlaceAfter(entity.place, entity.value, offset) : entity.place;
}

/// Whether some reference of `text` needs more than the parser does: each is
/// a predefined entity or a character reference the parser writes whole, in
/// whatever markup it stands. Found with a byte search, so a file of such
/// references costs no scan of its tags.
bool NeedsExpansion(const std::string& text, const XmlCharset& charset) {
    for (size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] == '#') {
            uint32_t code = 0;
            size_t end = 0;
            if (!ReadCharReference(text, at, code, end) || !IsXmlChar(code)) return true;
            if (code >= 0x80 && charset.kind != XmlCharset::kUtf8) return true;
            continue;
        }
        const size_t length = NameLength(text, at + 1);
        const size_t semi = at + 1 + length;
        if (length == 0 || semi >= text.size() || text[semi] != ';' ||
            !IsPredefined(std::string_view(text).substr(at + 1, length)))
            return true;
    }
    return false;
}

class Expander {
public:
    Expander(std::string& text, const XmlEntities& entities)
        : text_(text), entities_(entities), charset_(entities.charset), cursor_(text) {}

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
            uint32_t code = 0;
            size_t end = 0;
            const std::string_view text(text_);
            if (!CheckCharReference(text, at, code, end, cursor_.Place(at), ""))
                return text_.size();
            // The parser writes the others; in a one-byte charset it would keep the low byte.
            if (code < 0x80 || charset_.kind == XmlCharset::kUtf8) return end;
            std::string byte;
            AppendChar(byte, charset_, code);
            return Substitute(at, end, byte, 1);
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
        return Substitute(at, semi + 1, value, CharCount(value));
    }

    /// The text [at, end) replaced by `value`, of `chars` columns; the position
    /// after the reference.
    size_t Substitute(size_t at, size_t end, const std::string& value, long chars) {
        cursor_.AdvanceTo(at);
        if (cursor_.Line() != shiftLine_) {
            shiftLine_ = cursor_.Line();
            lineDelta_ = 0;
        }
        const long written = CharCount(std::string_view(text_).substr(at, end - at));
        const long delta = chars - written;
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
        copied_ = end;
        if (out_.size() > text_.size() + kMaxGrowth) {
            Fail(at, "Entity references that grow the file by more than 16 MB", Fault::kTooLarge);
            return text_.size();
        }
        return end;
    }

    /// Whether the character reference at `at` of `text` is written whole and
    /// names a character XML allows and the charset holds (its code and end
    /// given); else the failure is set at `place`. `where` follows the
    /// reference's text in the reason (" in the value of the entity 'e'").
    bool CheckCharReference(std::string_view text, size_t at, uint32_t& code, size_t& end,
                            const XmlPlace& place, const std::string& where) {
        if (!ReadCharReference(text, at, code, end)) {
            FailAt(place, "The character reference '" + std::string(WrittenReference(text, at)) +
                              "'" + where + " is not written as '&#N;' or '&#xH;'");
            return false;
        }
        const std::string written(text.substr(at, end - at));
        if (!IsXmlChar(code)) {
            FailAt(place, "A character reference to a character XML does not allow ('" + written +
                              "')" + where);
            return false;
        }
        std::string unused;
        if (!AppendChar(unused, charset_, code)) {
            FailAt(place,
                   "The character reference '" + written + "'" + where +
                       " names a character that the file's encoding, " + charset_.name +
                       ", cannot hold",
                   Fault::kEncoding);
            return false;
        }
        return true;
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
        const XmlEntity& entity = found->second;
        if (entity.external) {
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
        const std::string where = " in the value of the entity '" + name + "'";
        std::string literal;
        std::vector<std::pair<size_t, size_t>> origins;  // (in `literal`, in the value)
        if (!ExpandCharReferences(entity, where, literal, origins)) return false;
        // The offset in the declared value that `i` of `literal` comes from.
        auto origin = [&](size_t i) {
            auto after = std::upper_bound(origins.begin(), origins.end(),
                                          std::make_pair(i, std::string::npos));
            if (after == origins.begin()) return i;
            --after;
            return after->second + (i - after->first);
        };
        std::string text;
        for (size_t i = 0; i < literal.size(); ++i) {
            const char c = literal[i];
            if (c == '&' && i + 1 < literal.size() && literal[i + 1] == '#') {
                // Made by a reference such as "&#38;#0;": read as one of the text.
                uint32_t code = 0;
                size_t end = 0;
                if (!CheckCharReference(literal, i, code, end, PlaceInLiteral(entity, origin(i)),
                                        where))
                    return false;
                if (code < 0x80)
                    text.append(literal, i, end - i);
                else
                    AppendChar(text, charset_, code);
                i = end - 1;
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
    /// their characters, as XML reads a declaration, and for each replacement
    /// where it and the text after it stand in the expanded text and in the
    /// literal; false (the failure set, at the declaration) for a reference
    /// the text could not hold either.
    bool ExpandCharReferences(const XmlEntity& entity, const std::string& where,
                              std::string& expanded,
                              std::vector<std::pair<size_t, size_t>>& origins) {
        const std::string& literal = entity.value;
        size_t copied = 0;
        for (size_t amp = literal.find("&#"); amp != std::string::npos;
             amp = literal.find("&#", amp + 1)) {
            uint32_t code = 0;
            size_t end = 0;
            if (!CheckCharReference(literal, amp, code, end, PlaceInLiteral(entity, amp), where))
                return false;
            expanded.append(literal, copied, amp - copied);
            origins.emplace_back(expanded.size(), amp);
            AppendChar(expanded, charset_, code);
            origins.emplace_back(expanded.size(), end);
            copied = end;
            amp = end - 1;
        }
        expanded.append(literal, copied, std::string::npos);
        return true;
    }

    /// A "--" line, once per entity, for a reference kept as text.
    void Note(size_t at, const std::string& name, const char* why) {
        if (!noted_.insert(name).second) return;
        cursor_.AdvanceTo(at);
        result_.notes += "-- Line " + std::to_string(cursor_.Line()) + " refers to the entity \"" +
                         CommentText(name) + "\", " + why + ": the reference is kept as text.\n";
    }

    /// The end of each reason: what the fault makes of the file.
    enum class Fault { kNotWellFormed, kAmpersand, kTooLarge, kEncoding };

    void Fail(size_t at, const std::string& what, Fault fault = Fault::kNotWellFormed) {
        FailAt(cursor_.Place(at), what, fault);
    }

    void FailAt(const XmlPlace& place, const std::string& what,
                Fault fault = Fault::kNotWellFormed) {
        if (!result_.ok) return;
        result_.ok = false;
        result_.reason = what + " (line " + std::to_string(place.line) + ", column " +
                         std::to_string(place.column) + "): ";
        if (fault == Fault::kTooLarge)
            result_.reason += "the file is refused, as entities that grow so far are no model.";
        else if (fault == Fault::kEncoding)
            result_.reason +=
                "the model is written in the file's encoding. Save the file as UTF-8 to use "
                "the character.";
        else
            result_.reason += "the file is not well-formed XML.";
        if (fault == Fault::kAmpersand) result_.reason += " An '&' in text is written '&amp;'.";
    }

    std::string& text_;
    const XmlEntities& entities_;
    const XmlCharset& charset_;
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

namespace {

/// Reads the declarations of an internal subset, and of the parameter
/// entities it refers to, into `entities`.
class DeclarationReader {
public:
    DeclarationReader(XmlEntities& entities, bool standalone)
        : entities_(entities), standalone_(standalone) {}

    /// `text` from `i` on: declarations, comments, instructions and parameter
    /// entity references up to a ']' that ends the subset. `origin` names the
    /// places of the text: its start in the file, and whether each character
    /// stands at its own place there (as in the file itself).
    void Read(std::string_view text, size_t i, const XmlPlace& origin, bool placeKept, int depth) {
        while (i < text.size() && entities_.fault.empty()) {
            const char c = text[i];
            if (c == ']') return;
            if (c == '%') {
                i = Reference(text, i, origin, placeKept, depth);
            } else if (c == '<') {
                i = text.compare(i, 8, "<!ENTITY") == 0 ? Declaration(text, i, origin, placeKept)
                                                        : PastDeclaration(text, i);
            } else {
                ++i;
            }
        }
    }

private:
    struct Parameter {
        std::string value;
        bool external = false;
        XmlPlace place;
        bool placeKept = true;
    };

    XmlPlace PlaceOf(std::string_view text, size_t at, const XmlPlace& origin,
                     bool placeKept) const {
        return placeKept ? PlaceAfter(origin, text, at) : origin;
    }

    /// A '>' outside quotes ends a declaration; a comment or an instruction ends as such.
    static size_t PastDeclaration(std::string_view text, size_t at) {
        auto past = [&](std::string_view end) {
            const size_t found = text.find(end, at + 2);
            return found == std::string_view::npos ? text.size() : found + end.size();
        };
        if (text.compare(at, 4, "<!--") == 0) return past("-->");
        if (text.compare(at, 2, "<?") == 0) return past("?>");
        char quote = 0;
        for (size_t j = at + 1; j < text.size(); ++j) {
            if (quote) {
                if (text[j] == quote) quote = 0;
            } else if (text[j] == '"' || text[j] == '\'') {
                quote = text[j];
            } else if (text[j] == '>') {
                return j + 1;
            }
        }
        return text.size();
    }

    /// The "<!ENTITY" declaration at `at`; the position after it.
    size_t Declaration(std::string_view text, size_t at, const XmlPlace& origin, bool placeKept) {
        size_t j = at + 8;
        while (j < text.size() && IsBlank(text[j])) ++j;
        bool parameter = false;
        if (j < text.size() && text[j] == '%') {
            parameter = true;
            ++j;
            while (j < text.size() && IsBlank(text[j])) ++j;
        }
        const size_t length = NameLength(text, j);
        if (length == 0) return PastDeclaration(text, at);
        const std::string name(text.substr(j, length));
        j += length;
        while (j < text.size() && IsBlank(text[j])) ++j;
        Parameter entity;
        size_t end;
        if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
            const size_t close = text.find(text[j], j + 1);
            if (close == std::string_view::npos) return text.size();
            entity.value = std::string(text.substr(j + 1, close - j - 1));
            entity.place = PlaceOf(text, j + 1, origin, placeKept);
            entity.placeKept = placeKept;
            end = PastDeclaration(text, close);
        } else if (text.compare(j, 6, "SYSTEM") == 0 || text.compare(j, 6, "PUBLIC") == 0) {
            entity.external = true;
            end = PastDeclaration(text, at);
        } else {
            return PastDeclaration(text, at);
        }
        // After a parameter entity that is not read, its declarations might be overridden.
        if (stopped_) return end;
        if (parameter) {
            parameters_.emplace(name, std::move(entity));
        } else if (!IsPredefined(name)) {
            entities_.emplace(name, XmlEntity{std::move(entity.value), entity.external,
                                              entity.place, entity.placeKept});
        }
        return end;
    }

    /// The parameter entity reference at `at`, its text read as declarations;
    /// the position after it.
    size_t Reference(std::string_view text, size_t at, const XmlPlace& origin, bool placeKept,
                     int depth) {
        const size_t length = NameLength(text, at + 1);
        const size_t semi = at + 1 + length;
        if (length == 0 || semi >= text.size() || text[semi] != ';') return at + 1;
        const std::string name(text.substr(at + 1, length));
        const auto found = parameters_.find(name);
        if (found == parameters_.end() || found->second.external) {
            if (found == parameters_.end() && standalone_) {
                Fault(PlaceOf(text, at, origin, placeKept),
                      "A reference to the undeclared parameter entity '%" + name + ";'");
            } else if (!standalone_) {
                stopped_ = true;
                entities_.unreadSubset = true;
            }
            return semi + 1;
        }
        const Parameter& entity = found->second;
        if (depth > kMaxDepth || !open_.insert(name).second) {
            Fault(PlaceOf(text, at, origin, placeKept),
                  "The parameter entity '" + name + "' refers to itself");
            return text.size();
        }
        // Its character references are read where it is declared; one past ASCII can
        // only stand in a value, where it is kept for the value's own reading, which
        // writes it in the file's charset.
        std::string replacement;
        size_t copied = 0;
        for (size_t amp = entity.value.find("&#"); amp != std::string::npos;
             amp = entity.value.find("&#", amp + 1)) {
            uint32_t code = 0;
            size_t end = 0;
            if (!ReadCharReference(entity.value, amp, code, end) || !IsXmlChar(code) ||
                code >= 0x80)
                continue;
            replacement.append(entity.value, copied, amp - copied);
            AppendUtf8(replacement, code);
            copied = end;
        }
        const bool kept = entity.placeKept && copied == 0;
        replacement.append(entity.value, copied, std::string::npos);
        read_ += replacement.size();
        if (read_ > kMaxGrowth) {
            Fault(PlaceOf(text, at, origin, placeKept),
                  "Parameter entity references that grow the declaration by more than 16 MB");
            return text.size();
        }
        Read(replacement, 0, entity.place, kept, depth + 1);
        open_.erase(name);
        return semi + 1;
    }

    void Fault(const XmlPlace& place, const std::string& what) {
        if (!entities_.fault.empty()) return;
        entities_.fault = what + " (line " + std::to_string(place.line) + ", column " +
                          std::to_string(place.column) + "): the file is not well-formed XML.";
    }

    XmlEntities& entities_;
    const bool standalone_;
    bool stopped_ = false;
    size_t read_ = 0;
    std::unordered_map<std::string, Parameter> parameters_;
    std::unordered_set<std::string> open_;
};

}  // namespace

XmlPlace PlaceAfter(XmlPlace start, std::string_view text, size_t at) {
    for (size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++start.line;
            start.column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++start.column;
        }
    }
    return start;
}

XmlCharset CharsetOfEncoding(std::string_view encoding) {
    XmlCharset charset;
    charset.name = std::string(encoding);
    std::string key;
    for (char c : encoding) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (key.empty() || key == "utf-8" || key == "utf8")
        charset.kind = XmlCharset::kUtf8;
    else if (key == "iso-8859-1" || key == "iso_8859-1" || key == "iso8859-1" || key == "latin1" ||
             key == "latin-1" || key == "l1")
        charset.kind = XmlCharset::kLatin1;
    else if (key == "windows-1252" || key == "cp1252")
        charset.kind = XmlCharset::kWindows1252;
    else
        charset.kind = XmlCharset::kOther;
    return charset;
}

XmlEntities ReadEntityDeclarations(std::string_view doctype, XmlPlace start, bool standalone) {
    XmlEntities entities;
    const size_t subset = doctype.find('[');
    // The external ID stands between the root's name and the internal subset.
    const std::string_view head = doctype.substr(0, subset);
    for (std::string_view keyword : {"SYSTEM", "PUBLIC"})
        for (size_t at = head.find(keyword); at != std::string_view::npos;
             at = head.find(keyword, at + 1))
            if (at > 0 && IsBlank(head[at - 1]) &&
                (at + 6 >= head.size() || !IsNamePart(static_cast<unsigned char>(head[at + 6]))))
                entities.unreadSubset = !standalone;
    if (subset != std::string_view::npos)
        DeclarationReader(entities, standalone).Read(doctype, subset + 1, start, true, 0);
    return entities;
}

EntityExpansion ExpandEntityReferences(std::string& text, const XmlEntities& entities) {
    if (!entities.fault.empty()) {
        EntityExpansion refused;
        refused.ok = false;
        refused.reason = entities.fault;
        return refused;
    }
    if (!NeedsExpansion(text, entities.charset)) return EntityExpansion();
    return Expander(text, entities).Run();
}

size_t UnexpandedColumn(const std::vector<EntityShift>& shifts, size_t line, size_t column) {
    long result = static_cast<long>(column);
    for (const EntityShift& s : shifts)
        if (s.line == line && s.column <= column) result -= s.delta;
    return result < 1 ? 1 : static_cast<size_t>(result);
}

}  // namespace imp
