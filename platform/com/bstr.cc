/*
 * Each BSTR is one malloc block: a 32-bit byte count, then the characters, then a null code unit.
 * The pointer handed out points just past the count, so SysFreeString and SysStringLen step back
 * kPrefix bytes to reach the block. Narrow conversion maps one byte to one code unit each way.
 */
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>

namespace com {

namespace {

constexpr size_t kPrefix = sizeof(std::uint32_t);

std::uint32_t LengthOf(const char16_t* text) {
    std::uint32_t n = 0;
    while (text[n]) ++n;
    return n;
}

}  // namespace

BSTR SysAllocStringLen(const char16_t* text, std::uint32_t length) {
    size_t bytes = static_cast<size_t>(length) * sizeof(char16_t);
    // One extra code unit is reserved for the terminator. For example, length 3 gives 4 + 6 + 2 =
    // 12 bytes.
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(char16_t)));
    if (!block) return nullptr;
    // The prefix holds bytes, not code units: length 3 stores 6, and SysStringLen divides by 2
    // again.
    std::uint32_t prefix = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &prefix, kPrefix);
    BSTR s = reinterpret_cast<BSTR>(block + kPrefix);
    if (text)
        std::memcpy(s, text, bytes);
    else
        std::memset(s, 0, bytes);
    // The terminator goes after `length` units even when the text holds nulls of its own.
    s[length] = 0;
    return s;
}

BSTR SysAllocString(const char16_t* text) {
    return text ? SysAllocStringLen(text, LengthOf(text)) : nullptr;
}

void SysFreeString(BSTR s) {
    if (s) std::free(reinterpret_cast<unsigned char*>(s) - kPrefix);
}

std::uint32_t SysStringLen(BSTR s) {
    if (!s) return 0;
    std::uint32_t prefix;
    std::memcpy(&prefix, reinterpret_cast<unsigned char*>(s) - kPrefix, kPrefix);
    return prefix / static_cast<std::uint32_t>(sizeof(char16_t));
}

BSTR BstrFromNarrow(std::string_view text) {
    BSTR s = SysAllocStringLen(nullptr, static_cast<std::uint32_t>(text.size()));
    if (!s) return nullptr;
    // Going through unsigned char keeps bytes 0x80 to 0xFF as code units 0x80 to 0xFF instead of
    // sign-extending them.
    for (size_t i = 0; i < text.size(); ++i) s[i] = static_cast<unsigned char>(text[i]);
    return s;
}

namespace {

std::string Narrow(const char16_t* s, size_t n) {
    std::string out(n, '\0');
    // Units up to 0xFF give back the same byte, which makes the narrow-to-BSTR-to-narrow round
    // trip exact.
    for (size_t i = 0; i < n; ++i) out[i] = s[i] <= 0xFF ? static_cast<char>(s[i]) : '?';
    return out;
}

}  // namespace

std::string NarrowFromBstr(const char16_t* s) { return s ? Narrow(s, LengthOf(s)) : std::string(); }

// This uses the prefix length rather than the first null, so embedded nulls are kept.
std::string NarrowFromBstrWhole(BSTR s) { return Narrow(s, SysStringLen(s)); }

std::u16string_view BstrView(BSTR s) {
    return s ? std::u16string_view(s, SysStringLen(s)) : std::u16string_view();
}

}  // namespace com
