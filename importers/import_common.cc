#include "importers/import_common.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/file_system.h"
#include "platform/os_file.h"
#include "platform/text_encoding.h"

#include "foundation/charset.h"
#include "foundation/reserved_words.h"
#include "importers/xml_entities.h"

namespace imp {

const TiXmlNode* FindChildNode(const TiXmlNode* node, std::string_view name) {
    if (!node) return nullptr;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        if (child->ValueStr() == name) return child;
    return nullptr;
}

std::string AttrText(const TiXmlElement* element, const char* name) {
    if (!element) return std::string();
    const char* value = element->Attribute(name);
    return value ? std::string(value) : std::string();
}

namespace {

// TinyXML parses recursively: far deeper nesting than any model needs would
// overflow the stack.
constexpr int kMaxElementDepth = 10000;

/// Where the end of `end` lies in `text` from `from` on; the text's size when it is missing.
size_t Past(const std::string& text, size_t from, std::string_view end) {
    size_t at = text.find(end, from);
    return at == std::string::npos ? text.size() : at + end.size();
}

}  // namespace

size_t PastXmlMarkup(const std::string& text, size_t lt) {
    if (text.compare(lt, 4, "<!--") == 0) return Past(text, lt + 4, "-->");
    if (text.compare(lt, 9, "<![CDATA[") == 0) return Past(text, lt + 9, "]]>");
    if (text.compare(lt, 2, "<?") == 0) return Past(text, lt + 2, "?>");
    if (text.compare(lt, 2, "<!") == 0) return Past(text, lt + 2, ">");
    return std::string::npos;
}

namespace {

size_t PastMarkup(const std::string& text, size_t lt) { return PastXmlMarkup(text, lt); }

/// Whether the text starts with an XML declaration that says standalone="yes".
bool IsStandalone(std::string_view text) {
    if (text.substr(0, 6) != "<?xml " && text.substr(0, 6) != "<?xml\t" &&
        text.substr(0, 6) != "<?xml\n")
        return false;
    const std::string_view decl = text.substr(0, text.find("?>"));
    size_t at = decl.find("standalone");
    if (at == std::string_view::npos) return false;
    at = decl.find_first_not_of(" \t\n=", at + 10);
    return at != std::string_view::npos && decl.substr(at + 1, 3) == "yes" &&
           (decl[at] == '"' || decl[at] == '\'');
}

/// The document type declaration before the root element, internal subset
/// included, blanked in place: the parser cannot read a subset. Returns the
/// entities it declares. One that does not end is left for the parser to
/// report.
XmlEntities DropDoctypeOnly(std::string& text, bool standalone) {
    const size_t n = text.size();
    size_t i = os::ByteOrderMarkLength(text);
    for (;;) {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
        if (text.compare(i, 4, "<!--") != 0 && text.compare(i, 2, "<?") != 0) break;
        const size_t end = PastMarkup(text, i);
        if (end >= n) return XmlEntities();
        i = end;
    }
    if (text.compare(i, 9, "<!DOCTYPE") != 0) return XmlEntities();
    char quote = 0;
    bool inSubset = false;
    for (size_t j = i + 9; j < n; ++j) {
        const char c = text[j];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (!inSubset) {
            if (c == '[') inSubset = true;
            if (c == '>') {
                XmlEntities entities =
                    ReadEntityDeclarations(std::string_view(text).substr(i, j + 1 - i),
                                           PlaceAfter({}, text, i), standalone);
                // Blanked, not erased: the lines and columns after it stay where they are.
                for (size_t k = i; k <= j; ++k)
                    if (text[k] != '\n') text[k] = ' ';
                return entities;
            }
        } else if (c == ']') {
            inSubset = false;
        } else if (text.compare(j, 4, "<!--") == 0 || text.compare(j, 2, "<?") == 0) {
            // A quote or a "]" in a comment or an instruction is text.
            const size_t end = PastMarkup(text, j);
            if (end >= n) return XmlEntities();
            j = end - 1;
        }
    }
    return XmlEntities();
}

/// The encoding that the XML declaration at the start of `text` names; "" for none.
std::string_view DeclaredEncoding(std::string_view text) {
    if (text.substr(0, 5) != "<?xml") return {};
    const std::string_view decl = text.substr(0, text.find("?>"));
    size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    at = decl.find_first_not_of(" \t\n=", at + 8);
    if (at == std::string_view::npos || (decl[at] != '"' && decl[at] != '\'')) return {};
    const size_t close = decl.find(decl[at], at + 1);
    if (close == std::string_view::npos) return {};
    return decl.substr(at + 1, close - at - 1);
}

/// DropDoctypeOnly, with the charset the parser writes the document's
/// characters in: UTF-8 after a byte-order mark, else as the declaration says.
XmlEntities DropDoctype(std::string& text) {
    const size_t bom = os::ByteOrderMarkLength(text);
    const std::string_view start = std::string_view(text).substr(bom);
    XmlCharset charset = CharsetOfEncoding(bom ? std::string_view() : DeclaredEncoding(start));
    XmlEntities entities = DropDoctypeOnly(text, IsStandalone(start));
    entities.charset = std::move(charset);
    return entities;
}

bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

/// Each attribute that a start tag repeats is blanked in place (its line ends
/// stay), the first one kept, and named with its line in a "--" line of
/// `notes`. A tag the scan cannot follow is left as it is, for the parser.
void BlankRepeatedAttributes(std::string& text, std::string& notes) {
    const size_t n = text.size();
    size_t line = 1;
    size_t counted = 0;  // text[0, counted) holds line - 1 line ends
    auto lineAt = [&](size_t at) {
        line +=
            static_cast<size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                           text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        counted = at;
        return line;
    };
    auto endsName = [](char c) {
        return IsXmlBlank(c) || c == '=' || c == '>' || c == '/' || c == '<';
    };
    std::unordered_set<std::string_view> names;  // of the tag being read
    size_t i = 0;
    while ((i = text.find('<', i)) != std::string::npos) {
        if (size_t end = PastMarkup(text, i); end != std::string::npos) {
            i = end;
            continue;
        }
        if (text.compare(i, 2, "</") == 0) {
            i = Past(text, i + 2, ">");
            continue;
        }
        size_t j = i + 1;
        while (j < n && !endsName(text[j])) ++j;
        // Emptying a set costs its buckets: after a tag of many attributes, start afresh.
        if (names.bucket_count() > 64)
            names = std::unordered_set<std::string_view>();
        else
            names.clear();
        for (;;) {
            const size_t start = j;  // the blanks before the attribute go with it
            while (j < n && IsXmlBlank(text[j])) ++j;
            const size_t nameStart = j;
            while (j < n && !endsName(text[j])) ++j;
            if (j == nameStart) break;
            const std::string_view name(text.data() + nameStart, j - nameStart);
            while (j < n && IsXmlBlank(text[j])) ++j;
            if (j >= n || text[j] != '=') break;
            ++j;
            while (j < n && IsXmlBlank(text[j])) ++j;
            if (j >= n || (text[j] != '"' && text[j] != '\'')) break;
            const size_t close = text.find(text[j], j + 1);
            if (close == std::string::npos) break;
            j = close + 1;
            if (names.insert(name).second) continue;
            notes += "-- Line " + std::to_string(lineAt(nameStart)) + " repeats the attribute \"" +
                     std::string(name) + "\" in one tag: its first value is kept.\n";
            for (size_t k = start; k < j; ++k)
                if (text[k] != '\n') text[k] = ' ';
        }
        i = j;
    }
}

/// Rough tag count of `text`: true when elements nest deeper than the limit.
bool NestsTooDeeply(const std::string& text) {
    int depth = 0;
    size_t i = 0;
    const size_t n = text.size();
    while ((i = text.find('<', i)) != std::string::npos) {
        if (size_t end = PastMarkup(text, i); end != std::string::npos) {
            i = end;
        } else if (text.compare(i, 2, "</") == 0) {
            if (depth > 0) --depth;
            i = Past(text, i + 2, ">");
        } else {
            char quote = 0;
            size_t j = i + 1;
            for (; j < n; ++j) {
                char c = text[j];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (j < n && text[j - 1] != '/' && ++depth > kMaxElementDepth) return true;
            i = j;
        }
    }
    return false;
}

/// Whether the '<' at `lt`, which begins no comment, section or declaration,
/// starts an element as the parser tells one: a letter, '_' or a byte past
/// ASCII follows it (anything else is no element to it).
bool IsElementStart(const std::string& text, size_t lt) {
    const unsigned char c = lt + 1 < text.size() ? static_cast<unsigned char>(text[lt + 1]) : 0;
    return c == '_' || c >= 127 || std::isalpha(c);
}

/// A character of a tag's name, as the parser reads one.
bool IsTagNamePart(unsigned char c) {
    return c >= 127 || std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':';
}

/// Blanks, tabs and line ends between an element's tag and the next '<'
/// removed in place: the parser skips them anyway, and on a large indented
/// document they are a third of what it holds while it parses.
/// With `starts`, the line and the name of each element's start tag are appended
/// to it, in document order: the scan meets every tag anyway, and the lines cost
/// no second reading of the file.
void DropBlanksAfterTags(std::string& text, ElementStarts* starts) {
    const size_t n = text.size();
    size_t w = 0;
    size_t r = 0;
    int line = 1;
    // Counted before they are moved: what lies from `r` on is still the file's text.
    auto countLines = [&](size_t end) {
        if (!starts) return;
        for (const char* p = text.data() + r;
             (p = static_cast<const char*>(std::memchr(p, '\n', text.data() + end - p))); ++p)
            ++line;
    };
    auto copyThrough = [&](size_t end) {  // copies text[r, end)
        countLines(end);
        if (w != r)
            std::copy(text.begin() + static_cast<std::ptrdiff_t>(r),
                      text.begin() + static_cast<std::ptrdiff_t>(end),
                      text.begin() + static_cast<std::ptrdiff_t>(w));
        w += end - r;
        r = end;
    };
    size_t lt;
    while ((lt = text.find('<', r)) != std::string::npos) {
        copyThrough(lt);
        size_t end = PastMarkup(text, r);
        bool elementTag = false;
        if (end == std::string::npos) {
            if (starts && IsElementStart(text, r)) {
                size_t nameEnd = r + 1;
                while (nameEnd < n && IsTagNamePart(static_cast<unsigned char>(text[nameEnd])))
                    ++nameEnd;
                starts->lines.push_back(line);
                starts->names.push_back(
                    ElementNameHash(std::string_view(text).substr(r + 1, nameEnd - r - 1)));
            }
            end = r + 1;
            for (; end < n; ++end) {
                const char c = text[end];
                if (c == '"' || c == '\'') {
                    // A value is passed over at once: it is most of a large file's tags.
                    end = text.find(c, end + 1);
                    if (end == std::string::npos) end = n;
                    if (end == n) break;
                } else if (c == '>' || c == '<') {
                    break;
                }
            }
            elementTag = end < n && text[end] == '>';
            if (end < n) ++end;
        }
        copyThrough(end);
        if (!elementTag) continue;
        size_t next = r;
        while (next < n && (text[next] == ' ' || text[next] == '\t' || text[next] == '\n')) ++next;
        if (next < n && text[next] == '<') {
            countLines(next);
            r = next;
        }
    }
    copyThrough(n);
    text.resize(w);
}

}  // namespace

namespace {

// TinyXML can step up to four bytes past an unfinished UTF-8 sequence before
// it looks for the terminating zero.
constexpr size_t kTailPadding = 8;

/// The bytes of the regular file `path` (found case-insensitively when it
/// does not exist as spelled), with room for the padding; fails with the
/// system's error when it cannot be read.
os::FsResult ReadImportBytes(const std::string& path, os::FileSystem& fs, std::string& bytes) {
    // The seam refuses directories and devices, which TinyXML would read as one huge file.
    const os::FsResult read = fs.ReadInputFile(path, bytes);
    if (read) bytes.reserve(bytes.size() + kTailPadding);
    return read;
}

/// CR LF and a lone CR become LF, in place, up to the first zero byte (where
/// TinyXML stops reading), as TinyXML's own file loading does.
void NormaliseLineEnds(std::string& bytes) {
    size_t w = 0;
    const size_t n = bytes.size();
    for (size_t r = 0; r < n && bytes[r] != '\0'; ++r) {
        if (bytes[r] == '\r') {
            bytes[w++] = '\n';
            if (r + 1 < n && bytes[r + 1] == '\n') ++r;
        } else {
            bytes[w++] = bytes[r];
        }
    }
    bytes.resize(w);
}

}  // namespace

namespace {

/// Line and column (counted from 1, a UTF-8 sequence as one column, as the
/// parser counts) of a position in the text.
std::string PlaceText(const std::string& text, size_t at) {
    const XmlPlace place = PlaceAfter({}, text, at);
    return "line " + std::to_string(place.line) + ", column " + std::to_string(place.column);
}

/// Where the parser stopped looking for the root element: past the blanks, the
/// declaration and the comments at the start.
size_t NoElementAt(const std::string& text) {
    size_t i = os::ByteOrderMarkLength(text);
    for (;;) {
        while (i < text.size() && IsXmlBlank(text[i])) ++i;
        const size_t end =
            i < text.size() && text[i] == '<' ? PastMarkup(text, i) : std::string::npos;
        if (end == std::string::npos) break;
        i = end;
    }
    return i;
}

/// The entities of the text resolved (see ExpandEntityReferences), their
/// notes appended to `notes`; false with the reason when the text is not
/// well-formed.
bool ResolveEntities(std::string& text, const XmlEntities& entities, std::string& notes,
                     std::string& reason, std::vector<EntityShift>* shifts = nullptr) {
    EntityExpansion expansion = ExpandEntityReferences(text, entities);
    if (!expansion.ok) {
        reason = expansion.reason;
        return false;
    }
    notes += expansion.notes;
    if (shifts) *shifts = std::move(expansion.shifts);
    return true;
}

/// The second reading of a document the parser refused, in a text that keeps
/// the file's lines and columns, with repeated attributes blanked. On failure
/// `reason` is the parser's, with the place when the parser gives one.
bool ParseKeepingPlaces(TiXmlDocument& doc, const std::string& path, os::FileSystem& fs,
                        std::string& notes, std::string& reason) {
    doc.Clear();
    std::string bytes;
    if (!ReadImportBytes(path, fs, bytes)) return false;
    const bool empty = bytes.empty();
    NormaliseLineEnds(bytes);
    const XmlEntities entities = DropDoctype(bytes);
    BlankRepeatedAttributes(bytes, notes);
    std::vector<EntityShift> shifts;
    if (!ResolveEntities(bytes, entities, notes, reason, &shifts)) return false;
    bytes.append(kTailPadding, '\0');
    doc.SetTabSize(1);  // a tab is one column
    doc.Parse(bytes.c_str());
    if (!doc.Error()) return true;
    reason = doc.ErrorDesc();
    if (doc.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) {
        // No element where one must start: a model text or any other file that is no XML.
        reason = empty ? "The file is empty: it holds no model."
                       : "No XML element starts at " + PlaceText(bytes, NoElementAt(bytes)) +
                             ": the file is not XML and holds no model.";
    } else if (doc.ErrorRow() > 0) {
        const auto row = static_cast<size_t>(doc.ErrorRow());
        const size_t column = UnexpandedColumn(shifts, row, static_cast<size_t>(doc.ErrorCol()));
        reason += " (line " + std::to_string(row) + ", column " + std::to_string(column) + ")";
    }
    return false;
}

/// The row of each element of a document parsed with its lines kept, in
/// document order.
ElementStarts RowsInDocumentOrder(const TiXmlDocument& doc) {
    ElementStarts rows;
    std::vector<const TiXmlElement*> pending;
    if (const TiXmlElement* root = doc.RootElement()) pending.push_back(root);
    while (!pending.empty()) {
        const TiXmlElement* e = pending.back();
        pending.pop_back();
        rows.lines.push_back(e->Row());
        rows.names.push_back(ElementNameHash(e->ValueStr()));
        const size_t before = pending.size();
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            pending.push_back(c);
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(before), pending.end());
    }
    return rows;
}

}  // namespace

uint32_t ElementNameHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

std::string FailureLine(const std::string& path, const ImportResult& result) {
    if (!result.loaded) return "Could not load file " + path + " - " + result.reason + '\n';
    return "-- " + result.reason + '\n';
}

bool LoadImportDocument(TiXmlDocument& doc, const std::string& path, os::FileSystem& fs,
                        std::ostream& out, ImportResult& result, ElementStarts* starts) {
    std::string reason;
    std::string notes;
    bool refused = false;
    {
        std::string bytes;
        // A FIFO or a device is never read (it could keep the reader waiting): the
        // read refuses it by its kind.
        if (const os::FsResult read = ReadImportBytes(path, fs, bytes); !read) {
            result.read = false;
            reason = os::ErrorText(read.error());
        } else if (const os::WideText wide = os::WideEncoding(bytes)) {
            // Read byte-wise it would hold no element: said as a model saved so is.
            reason = std::string("The file is ") + wide.name + " text; save it as UTF-8.";
        } else {
            NormaliseLineEnds(bytes);
            const XmlEntities entities = DropDoctype(bytes);
            if (NestsTooDeeply(bytes)) {
                reason = "Elements nested too deeply";
            } else if (ResolveEntities(bytes, entities, notes, reason)) {
                if (starts) *starts = ElementStarts();
                DropBlanksAfterTags(bytes, starts);
                // Exactly sized, so that the room the blanks took is given back.
                std::string parsed;
                parsed.reserve(bytes.size() + kTailPadding);
                parsed = bytes;
                std::string().swap(bytes);
                parsed.append(kTailPadding, '\0');  // within the reserved room
                doc.Parse(parsed.c_str());
                if (!doc.Error()) {
                    out << notes << std::flush;
                    return true;
                }
                reason = doc.ErrorDesc();
                refused = true;
            }
        }
    }
    // Only a refused document pays for the second reading.
    if (refused) {
        notes.clear();
        if (ParseKeepingPlaces(doc, path, fs, notes, reason)) {
            if (starts) *starts = RowsInDocumentOrder(doc);
            out << notes << std::flush;
            return true;
        }
    }
    result.loaded = false;
    result.converted = false;
    result.reason = reason;
    return false;
}

namespace {

/// `path` parsed again with its lines and columns kept, `shifts` saying where
/// expanded entities moved the columns; false when it cannot be.
bool ParseWithPlaces(const std::string& path, os::FileSystem& fs, TiXmlDocument& doc,
                     std::vector<EntityShift>& shifts) {
    std::string text;
    if (!fs.ReadInputFile(path, text)) return false;
    NormaliseLineEnds(text);
    const XmlEntities entities = DropDoctype(text);
    std::string notes;  // given once, by the loading
    BlankRepeatedAttributes(text, notes);
    std::string reason;
    if (!ResolveEntities(text, entities, notes, reason, &shifts)) return false;
    text.append(kTailPadding, '\0');
    doc.SetTabSize(1);
    doc.Parse(text.c_str());
    return !doc.Error();
}

}  // namespace

std::vector<int> ElementLines(const std::string& path, os::FileSystem& fs,
                              const std::vector<size_t>& ordinals) {
    std::vector<int> lines(ordinals.size(), 0);
    TiXmlDocument doc;
    std::vector<EntityShift> shifts;
    if (ordinals.empty() || !ParseWithPlaces(path, fs, doc, shifts)) return lines;
    std::unordered_map<size_t, std::vector<size_t>> wanted;  // ordinal -> indices in `lines`
    for (size_t i = 0; i < ordinals.size(); ++i) wanted[ordinals[i]].push_back(i);
    size_t ordinal = 0;
    std::vector<const TiXmlElement*> pending;
    if (const TiXmlElement* root = doc.RootElement()) pending.push_back(root);
    while (!pending.empty() && !wanted.empty()) {
        const TiXmlElement* e = pending.back();
        pending.pop_back();
        if (auto it = wanted.find(ordinal++); it != wanted.end()) {
            for (size_t i : it->second) lines[i] = e->Row();
            wanted.erase(it);
        }
        const size_t before = pending.size();
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            pending.push_back(c);
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(before), pending.end());
    }
    return lines;
}

std::string ElementPlace(const std::string& path, os::FileSystem& fs, std::string_view tag) {
    TiXmlDocument doc;
    std::vector<EntityShift> shifts;
    if (!ParseWithPlaces(path, fs, doc, shifts)) return std::string();
    std::vector<const TiXmlElement*> pending;
    if (const TiXmlElement* root = doc.RootElement()) pending.push_back(root);
    while (!pending.empty()) {
        const TiXmlElement* e = pending.back();
        pending.pop_back();
        if (e->ValueStr() == tag)
            return " (line " + std::to_string(e->Row()) + ", column " +
                   std::to_string(UnexpandedColumn(shifts, static_cast<size_t>(e->Row()),
                                                   static_cast<size_t>(e->Column()))) +
                   ")";
        std::vector<const TiXmlElement*> children;
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
            children.push_back(c);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return std::string();
}

ImportNotes CountImportNotes(std::string_view text) {
    // The two lines each importer begins its text with.
    constexpr std::string_view kHeaders[] = {
        "-- UML Model DSM for ",  "-- DSM representing the contents of XMI input source for ",
        "-- DSM from XDSM File ", "-- DSM translated from XDSM File: ",
        "-- DSM from XML File ",  "-- DSM translated from XML File: "};
    ImportNotes notes;
    bool inText = false;  // within a "{{" value, whose lines are no notes
    int line = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view l = text.substr(start, end - start);
        start = end + 1;
        ++line;
        if (!inText && l.substr(0, 2) == "--") {
            bool header = false;
            for (std::string_view h : kHeaders) header |= l.substr(0, h.size()) == h;
            if (!header && notes.count++ == 0) notes.firstLine = line;
            continue;
        }
        // Quoted texts hold no "{{" or "}}": the writers escape their braces.
        for (size_t at = 0; at + 1 < l.size(); ++at) {
            const std::string_view pair = l.substr(at, 2);
            if (pair == (inText ? "}}" : "{{")) {
                inText = !inText;
                ++at;
            }
        }
    }
    return notes;
}

bool HasXmiRootElement(const std::string& path, os::FileSystem& fs) {
    std::string text;
    if (!fs.ReadInputFile(path, text)) return false;
    NormaliseLineEnds(text);
    DropDoctype(text);
    const size_t i = NoElementAt(text);
    return text.compare(i, 4, "<XMI") == 0 && (i + 4 == text.size() || IsXmlBlank(text[i + 4]) ||
                                               text[i + 4] == '>' || text[i + 4] == '/');
}

bool IsPlainDsmWord(std::string_view text) {
    if (text.empty() || !NameStartSet().Contains(text[0])) return false;
    const CharSet& wordPart = DsmWordCharSet();
    for (char c : text.substr(1))
        if (!wordPart.Contains(c)) return false;
    return true;
}

std::string EscapeDsmString(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    char previous = '\0';
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A line break would end the line; a lone CR reads back as it stands.
        if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) c = ' ';
        // The model loader counts "{{" and "}}" before it scans, quotes or not:
        // a doubled brace in a string would end or open a text block.
        if (c == '\\' || c == '"' || ((c == '{' || c == '}') && c == previous)) result += '\\';
        result += c;
        previous = c;
    }
    return result;
}

std::string QuoteDsmString(std::string_view text) {
    std::string result = "\"";
    result += EscapeDsmString(text);
    result += '"';
    return result;
}

std::string DsmWord(std::string_view text) {
    // A word of the grammar itself would read as that word, not as a name.
    return IsPlainDsmWord(text) && DsmKeywordIndex(text) < 0 ? std::string(text)
                                                             : QuoteDsmString(text);
}

std::string DsmIdentifier(std::string_view name) {
    if (name.empty() || IsPlainDsmWord(name)) return std::string(name);
    std::string result;
    result.reserve(name.size() + 1);
    const unsigned char first = static_cast<unsigned char>(name[0]);
    if (!NameStartSet().Contains(first) && first < 0x80) {
        // A digit, '-' or '.' cannot start a word: keep it behind a '_'.
        if (DsmWordCharSet().Contains(first)) result += '_';
    }
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (DsmWordCharSet().Contains(c)) {
            result += static_cast<char>(c);
            continue;
        }
        result += '_';
        // The continuation bytes of a UTF-8 sequence belong to the same character.
        if (c >= 0xC0)
            while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80)
                ++i;
    }
    return result;
}

std::string BraceBlockText(std::string_view value, std::string_view what, std::string& notes,
                           bool delimitersTouch) {
    std::string result;
    result.reserve(value.size() + 2);
    bool split[2] = {false, false};  // "{{", "}}"
    // The text stands after "{{" and before "}}": the opening braces count too.
    // A last run of closing braces that runs into the closing "}}" reads back
    // whole: only before it does a "}}" end the text.
    char previous = delimitersTouch ? '{' : ' ';
    size_t lastRun = value.size();
    if (delimitersTouch)
        while (lastRun > 0 && value[lastRun - 1] == '}') --lastRun;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if ((c == '{' || c == '}') && c == previous && (c == '{' || i < lastRun)) {
            split[c == '}'] = true;
            result += ' ';
        }
        result += c;
        previous = c;
    }
    static constexpr const char* kForms[2][2] = {{"{{", "{ {"}, {"}}", "} }"}};
    for (int k = 0; k < 2; ++k)
        if (split[k])
            notes += "-- The value of '" + CommentText(what) + "' holds \"" + kForms[k][0] +
                     "\": it is written with \"" + kForms[k][1] + "\" in its place.\n";
    return result;
}

void ReplaceAllText(std::string& text, std::string_view search, std::string_view replacement) {
    if (search.empty()) return;
    std::string::size_type pos = text.find(search);
    if (pos == std::string::npos) return;
    std::string result;
    result.reserve(text.size());
    std::string::size_type start = 0;
    for (; pos != std::string::npos; pos = text.find(search, start)) {
        result.append(text, start, pos - start);
        result.append(replacement);
        start = pos + search.size();
    }
    result.append(text, start, std::string::npos);
    text.swap(result);
}

std::string CommentText(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c == '\n' || c == '\r') c = ' ';
    return result;
}

}  // namespace imp
