// Helpers shared by the XMI, XDSM and XML importers: document loading,
// element lookups and the quoting of texts written into DSM model text.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <tinyxml.h>

namespace os {
class FileSystem;
}

namespace imp {

/// The first direct child node (of any kind) whose value equals `name`; null
/// when `node` is null or no child matches.
const TiXmlNode* FindChildNode(const TiXmlNode* node, std::string_view name);

/// The XML attribute `name` of `element`; the empty text when it is absent
/// or `element` is null.
std::string AttrText(const TiXmlElement* element, const char* name);

/// How an import ended. `reason` says why when it failed: the loader's
/// reason, or the importer's refusal. The importers write neither into their
/// output, which holds DSM text only; the callers say it (`FailureLine`).
struct ImportResult {
    /// False when the file's bytes could not be had (missing, a folder, unreadable).
    bool read = true;
    bool loaded = true;
    bool converted = true;
    std::string reason;
    /// Set by the XML reader when the root element is `XMI`.
    bool xmiDocument = false;
};

/// For a comment, CDATA section, processing instruction or declaration at the
/// '<' at `lt`, the position after it (the text's size when it does not end);
/// npos for any other '<'.
size_t PastXmlMarkup(const std::string& text, size_t lt);

/// The line that says why an import failed, LF ended: "Could not load file
/// <path> - <reason>" for a file that was not loaded, else "-- " and the refusal.
std::string FailureLine(const std::string& path, const ImportResult& result);

/// A hash of an element's name, as ElementStarts keeps it.
uint32_t ElementNameHash(std::string_view name);

/// The start tags the loading of a document found, in document order (0 for
/// the root element, each element counted before its children): the line and
/// a hash of the name of each, so that a caller can tell that they agree with
/// the parsed tree before it trusts a line.
struct ElementStarts {
    std::vector<int> lines;
    std::vector<uint32_t> names;
};

/// Reads `path` once, line ends normalised as TinyXML's own file loading
/// does, with zero bytes after the end (TinyXML may read a few bytes past
/// an unfinished UTF-8 sequence), and parses it from memory into `doc`. On
/// failure returns false with `result` saying why. A path that cannot be
/// read fails with the system's reason ("No such file or directory", "Is a
/// directory", "it is a FIFO, not a file").
/// A document TinyXML refuses is read a second time: a tag that repeats an
/// attribute keeps the first value, with a "--" line naming the line written
/// to `out`; any other refusal gives its reason with the line and column.
/// With `starts`, it is given where the reading found each element's start tag.
bool LoadImportDocument(TiXmlDocument& doc, const std::string& path, os::FileSystem& fs,
                        std::ostream& out, ImportResult& result, ElementStarts* starts = nullptr);

/// The line of each element named by its place in document order, in the file
/// read again with its lines kept; 0 where it cannot be told.
std::vector<int> ElementLines(const std::string& path, os::FileSystem& fs,
                              const std::vector<size_t>& ordinals);

/// " (line L, column C)" of the first element named `tag` in the file, read
/// again with its lines kept; "" when there is none or the file is unreadable.
std::string ElementPlace(const std::string& path, os::FileSystem& fs, std::string_view tag);

/// The "--" lines of the DSM text an importer wrote that are its notes (what it
/// left out or changed), its header lines not counted: how many, and the line of
/// the first (0 without notes).
struct ImportNotes {
    int count = 0;
    int firstLine = 0;
};
ImportNotes CountImportNotes(std::string_view dsmText);

/// Whether the root element of the XML text is `XMI` (the markup before it
/// passed over); the file is not parsed.
bool HasXmiRootElement(const std::string& path, os::FileSystem& fs);

/// True for a text the DSM scanner reads as one word: an ASCII letter or '_'
/// followed by letters, digits, '_', '-' and '.'.
bool IsPlainDsmWord(std::string_view text);

/// Backslashes doubled, then every double quote and the second brace of
/// "{{" or "}}" preceded by a backslash, so a DSM string between double
/// quotes reads back exactly `text`. Line feeds, and a CR before one, become
/// blanks: the scanner reads a quoted string on one line.
std::string EscapeDsmString(std::string_view text);

/// `text` between double quotes, escaped.
std::string QuoteDsmString(std::string_view text);

/// `text` unchanged when it is a plain DSM word and no keyword of the DSM
/// grammar ("object", "end", ...), else `QuoteDsmString`.
std::string DsmWord(std::string_view text);

/// `name` as a characteristic name the DSM grammar accepts: every character
/// that cannot stand in a plain DSM word (a whole UTF-8 sequence counts as
/// one) becomes '_', and a name that cannot start a word gets a leading '_'.
/// Plain words stay as they are; the empty name stays empty.
std::string DsmIdentifier(std::string_view name);

/// `value` made safe to stand between "{{" and "}}", where nothing is
/// escaped: "}}" becomes "} }" and "{{" becomes "{ {" (also where they would
/// form with delimiters that touch the text), except in a last run of closing
/// braces that touches the closing "}}", which reads back whole. For each
/// change a "--" line naming `what` is appended to `notes`, to be written
/// above the element.
std::string BraceBlockText(std::string_view value, std::string_view what, std::string& notes,
                           bool delimitersTouch = true);

/// Replaces every occurrence of `search` by `replacement`, going on after each
/// inserted replacement (it is never searched again). An empty search text
/// changes nothing.
void ReplaceAllText(std::string& text, std::string_view search, std::string_view replacement);

/// `text` with every line feed and carriage return turned into a blank, for
/// the rest of a "--" comment line (a line break would end the comment).
std::string CommentText(std::string_view text);

}  // namespace imp
