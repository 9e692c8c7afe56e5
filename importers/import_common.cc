#include "importers/import_common.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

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

/// Rough tag count of `text`: true when elements nest deeper than the limit.
bool NestsTooDeeply(const std::string& text) {
  int depth = 0;
  size_t i = 0;
  const size_t n = text.size();
  auto skipPast = [&](std::string_view end) {
    size_t at = text.find(end, i);
    i = at == std::string::npos ? n : at + end.size();
  };
  while ((i = text.find('<', i)) != std::string::npos) {
    if (text.compare(i, 4, "<!--") == 0) {
      skipPast("-->");
    } else if (text.compare(i, 9, "<![CDATA[") == 0) {
      skipPast("]]>");
    } else if (text.compare(i, 2, "<?") == 0) {
      skipPast("?>");
    } else if (text.compare(i, 2, "<!") == 0) {
      skipPast(">");
    } else if (text.compare(i, 2, "</") == 0) {
      if (depth > 0) --depth;
      skipPast(">");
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

}  // namespace

bool LoadImportDocument(TiXmlDocument& doc, const std::string& path, std::ostream& out) {
  // TinyXML would try to read a directory or a device as one huge file.
  std::error_code ec;
  bool regular = std::filesystem::is_regular_file(path, ec);
  const char* reason = "Failed to open file";
  if (regular) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (NestsTooDeeply(text))
      reason = "Elements nested too deeply";
    else if (doc.LoadFile(path.c_str()))
      return true;
    else
      reason = doc.ErrorDesc();
  }
  out << "Could not load file " << path << " - " << reason << '\n' << std::flush;
  return false;
}

namespace {
bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool IsPlainDsmWord(std::string_view text) {
  if (text.empty()) return false;
  unsigned char first = static_cast<unsigned char>(text[0]);
  if (!IsAsciiLetter(first) && first != '_') return false;
  for (char ch : text.substr(1)) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '_' && c != '-' && c != '.') return false;
  }
  return true;
}

std::string EscapeDsmString(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || c == '"') result += '\\';
    result += c;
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
  return IsPlainDsmWord(text) ? std::string(text) : QuoteDsmString(text);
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
