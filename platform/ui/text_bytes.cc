/*
 * Works on the raw bytes of file text and names. It counts and rewrites line ends, checks UTF-8
 * and, for a name that fails the check, maps each high byte to a two-byte sequence for display;
 * NameFromShown gives back the original bytes only while the shown form is unchanged.
 */
#include "platform/ui/text_bytes.h"

#include <cstdint>
#include <cstring>

namespace ui {

std::string_view MostUsedLineEnd(std::string_view bytes) {
    size_t crlf = 0, lf = 0, cr = 0;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    // memchr-style scans keep a 50 MB file to a few milliseconds.
    while (p < end) {
        const void* hit = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const char* nl = hit ? static_cast<const char*>(hit) : end;
        // Within one line, a CR directly before the LF counts as CR LF, and any other CR counts as
        // a lone CR.
        for (const void* c = std::memchr(p, '\r', static_cast<size_t>(nl - p)); c;) {
            const char* q = static_cast<const char*>(c);
            if (q + 1 == nl)
                ++crlf;
            else
                ++cr;
            c = std::memchr(q + 1, '\r', static_cast<size_t>(nl - q - 1));
        }
        if (nl == end) break;
        // An LF counts alone only when no CR comes right before it.
        if (nl == p || nl[-1] != '\r') ++lf;
        p = nl + 1;
    }
    // Ties go to CR LF: lf must exceed crlf, and cr must exceed both. Text with no line break also
    // gives CR LF.
    if (lf > crlf && lf >= cr) return "\n";
    if (cr > crlf && cr > lf) return "\r";
    return "\r\n";
}

bool IsUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint8_t* end = p + bytes.size();
    while (p < end) {
        // Eight ASCII bytes at a time: most source text is nothing else.
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            // Any byte with its high bit set leaves the fast path.
            if (word & 0x8080808080808080ull) break;
            p += 8;
        }
        if (p == end) break;
        uint8_t c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        uint32_t cp;
        // 0xC0, 0xC1 and bytes above 0xF4 cannot start a valid sequence; they would give overlong
        // forms or code points beyond U+10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        // Fails when fewer than `more` bytes follow the lead byte.
        if (end - p <= more) return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3Fu);
        }
        // Rejects overlong three- and four-byte forms, surrogates and code points above U+10FFFF.
        if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += more + 1;
    }
    return true;
}

std::string WithLineEnds(std::string_view text, std::string_view eol) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // CR LF counts as one break, and every break, whatever its style, becomes eol.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += eol;
        } else {
            out += c;
        }
    }
    return out;
}

std::string ShownName(std::string_view bytes) {
    if (IsUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            // Each byte from 0x80 up becomes the UTF-8 form of the code point with the same value:
            // 0xE9 turns into C3 A9.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::string NameFromShown(std::string_view shown, std::string_view original) {
    // The original bytes come back only when the shown name was not edited; an edited name is kept
    // as UTF-8.
    if (ShownName(original) == shown) return std::string(original);
    return std::string(shown);
}

std::string WithoutMnemonics(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone '&' is dropped and "&&" gives one '&': "Save && E&xit" becomes "Save & Exit".
        if (text[i] != '&') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            out += '&';
            ++i;
        }
    }
    return out;
}

}  // namespace ui
