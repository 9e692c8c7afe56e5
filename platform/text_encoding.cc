#include "platform/text_encoding.h"

#include <cstddef>

namespace os {

namespace {

unsigned Byte(std::string_view text, size_t at) { return static_cast<unsigned char>(text[at]); }

bool IsAsciiCharacter(unsigned byte) { return byte != 0 && byte < 0x80; }

// The first `groups` groups of `width` bytes each hold an ASCII character at `at` and
// NULs elsewhere.
bool NulsBeside(std::string_view text, size_t width, size_t at, size_t groups) {
    if (text.size() < width * groups) return false;
    for (size_t g = 0; g < groups; ++g)
        for (size_t i = 0; i < width; ++i) {
            const unsigned byte = Byte(text, g * width + i);
            if (i == at ? !IsAsciiCharacter(byte) : byte != 0) return false;
        }
    return true;
}

}  // namespace

WideText WideEncoding(std::string_view text) {
    // A UTF-32 little-endian mark begins as the UTF-16 one does: it is asked first.
    if (text.starts_with(std::string_view("\xFF\xFE\0\0", 4))) return {"UTF-32LE", true};
    if (text.starts_with(std::string_view("\0\0\xFE\xFF", 4))) return {"UTF-32BE", true};
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) return {"UTF-16", true};
    if (NulsBeside(text, 4, 0, 1)) return {"UTF-32LE", false};
    if (NulsBeside(text, 4, 3, 1)) return {"UTF-32BE", false};
    if (NulsBeside(text, 2, 0, 2) || NulsBeside(text, 2, 1, 2)) return {"UTF-16", false};
    return {};
}

}  // namespace os
