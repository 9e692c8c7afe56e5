#pragma once
// BSTR: a heap string of char16_t with its byte length stored just in front
// of the characters and a null character after them. A null BSTR is the
// empty string. Narrow text maps one byte to one code unit (Latin-1), so
// engine bytes survive a round trip unchanged.

#include <cstdint>
#include <string>
#include <string_view>

namespace com {

using BSTR = char16_t*;

/// A copy of the null-terminated text; null for a null argument.
BSTR SysAllocString(const char16_t* text);
/// A copy of `length` code units (which may hold nulls); uninitialised
/// (zeroed) characters when `text` is null.
BSTR SysAllocStringLen(const char16_t* text, std::uint32_t length);
/// Frees a BSTR; null is allowed.
void SysFreeString(BSTR s);
/// Number of code units, from the prefix; 0 for null.
std::uint32_t SysStringLen(BSTR s);

/// A new BSTR from narrow text, each byte one code unit.
BSTR BstrFromNarrow(std::string_view text);
/// Narrow text of the BSTR up to its first null character; a code unit
/// above 0xFF becomes '?'. Null gives "".
std::string NarrowFromBstr(const char16_t* s);
/// As NarrowFromBstr, over every code unit of the prefix length.
std::string NarrowFromBstrWhole(BSTR s);

/// The characters of a BSTR as a view (empty for null).
std::u16string_view BstrView(BSTR s);

/// Owns one BSTR; frees it when it goes.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::string_view narrow) : s_(BstrFromNarrow(narrow)) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { SysFreeString(s_); }
    BSTR get() const { return s_; }
    /// The slot for an out-parameter; frees what was held.
    BSTR* out() {
        SysFreeString(s_);
        s_ = nullptr;
        return &s_;
    }
    std::string narrow() const { return NarrowFromBstr(s_); }

private:
    BSTR s_ = nullptr;
};

}  // namespace com
