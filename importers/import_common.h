// Helpers shared by the XMI, XDSM and XML importers: document loading,
// element lookups and the quoting of texts written into DSM model text.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include <tinyxml.h>

namespace imp {

/// The first direct child node (of any kind) whose value equals `name`; null
/// when `node` is null or no child matches.
const TiXmlNode* FindChildNode(const TiXmlNode* node, std::string_view name);

/// The XML attribute `name` of `element`; the empty text when it is absent
/// or `element` is null.
std::string AttrText(const TiXmlElement* element, const char* name);

/// Loads `path` into `doc`. On failure writes the line
/// "Could not load file <path> - <reason>" (LF, flushed) to `out` and returns
/// false. A path that is not a regular file fails with TinyXML's
/// "Failed to open file" reason without being read.
bool LoadImportDocument(TiXmlDocument& doc, const std::string& path, std::ostream& out);

/// True for a text the DSM scanner reads as one word: an ASCII letter or '_'
/// followed by letters, digits, '_', '-' and '.'.
bool IsPlainDsmWord(std::string_view text);

/// Backslashes doubled, then every double quote preceded by a backslash, so a
/// DSM string between double quotes reads back exactly `text`.
std::string EscapeDsmString(std::string_view text);

/// `text` between double quotes, escaped.
std::string QuoteDsmString(std::string_view text);

/// `text` unchanged when it is a plain DSM word, else `QuoteDsmString`.
std::string DsmWord(std::string_view text);


/// Replaces every occurrence of `search` by `replacement`, going on after each
/// inserted replacement (it is never searched again). An empty search text
/// changes nothing.
void ReplaceAllText(std::string& text, std::string_view search, std::string_view replacement);

/// `text` with every line feed and carriage return turned into a blank, for
/// the rest of a "--" comment line (a line break would end the comment).
std::string CommentText(std::string_view text);

}  // namespace imp
