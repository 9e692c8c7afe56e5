#pragma once
// Globally unique identifiers and their braced text form.

#include <cstdint>
#include <string>
#include <string_view>

namespace com {

struct GUID {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
};

using IID = GUID;
using CLSID = GUID;

namespace detail {

constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr bool ReadHex(std::string_view text, std::size_t pos, int digits, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < digits; ++i) {
        int h = HexValue(text[pos + static_cast<std::size_t>(i)]);
        if (h < 0) return false;
        value = (value << 4) | static_cast<std::uint32_t>(h);
    }
    return true;
}

}  // namespace detail

/// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", hexadecimal digits in
/// either case; the braces are required. False (and `out` untouched) otherwise.
constexpr bool ParseGuid(std::string_view text, GUID& out) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    if (text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-') return false;
    GUID g;
    std::uint32_t v = 0;
    if (!detail::ReadHex(text, 1, 8, v)) return false;
    g.data1 = v;
    if (!detail::ReadHex(text, 10, 4, v)) return false;
    g.data2 = static_cast<std::uint16_t>(v);
    if (!detail::ReadHex(text, 15, 4, v)) return false;
    g.data3 = static_cast<std::uint16_t>(v);
    for (int i = 0; i < 8; ++i) {
        std::size_t pos =
            i < 2 ? 20 + static_cast<std::size_t>(i) * 2 : 25 + static_cast<std::size_t>(i - 2) * 2;
        if (!detail::ReadHex(text, pos, 2, v)) return false;
        g.data4[i] = static_cast<std::uint8_t>(v);
    }
    out = g;
    return true;
}

/// A GUID constant from its braced text, checked at compile time.
consteval GUID GuidLiteral(std::string_view text) {
    GUID g;
    if (!ParseGuid(text, g)) throw "malformed GUID literal";
    return g;
}

/// The braced form with upper-case hexadecimal digits.
std::string FormatGuid(const GUID& guid);

}  // namespace com
