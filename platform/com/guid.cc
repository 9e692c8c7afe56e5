/*
 * Renders a GUID as its 38-character braced text, with each field written as fixed-width
 * upper-case hexadecimal.
 */
#include "platform/com/guid.h"

namespace com {

namespace {

// Writes the low `digits` nibbles of value, most significant first; 0x2A with 4 digits gives
// "002A".
void AppendHex(std::string& out, std::uint32_t value, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.push_back(kDigits[(value >> shift) & 0xF]);
}

}  // namespace

std::string FormatGuid(const GUID& g) {
    std::string out;
    out.reserve(38);
    out.push_back('{');
    AppendHex(out, g.data1, 8);
    out.push_back('-');
    AppendHex(out, g.data2, 4);
    out.push_back('-');
    AppendHex(out, g.data3, 4);
    out.push_back('-');
    // data4 is written as 2 bytes, a dash, then 6 bytes.
    for (int i = 0; i < 8; ++i) {
        if (i == 2) out.push_back('-');
        AppendHex(out, g.data4[i], 2);
    }
    out.push_back('}');
    return out;
}

}  // namespace com
