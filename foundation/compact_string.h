#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "foundation/astring.h"

/// A text of a model element that is set once and seldom changed (an initial value, a body):
/// one pointer, null for "", to the characters behind their length, in a block of the engine
/// pool. A text read from it stays valid until the string changes.
class CompactString {
public:
    CompactString() noexcept = default;
    explicit CompactString(const char* text) { AssignText(text); }
    explicit CompactString(std::string_view text) { Assign(text); }
    CompactString(const CompactString& other) { Assign(other.View()); }
    CompactString(CompactString&& other) noexcept : chars_(other.chars_) { other.chars_ = nullptr; }
    CompactString& operator=(const CompactString& other) {
        Assign(other.View());
        return *this;
    }
    CompactString& operator=(CompactString&& other) noexcept;
    CompactString& operator=(const AString& text) {
        Assign(text.View());
        return *this;
    }
    CompactString& operator=(const char* text) {
        AssignText(text);
        return *this;
    }
    ~CompactString() { Release(chars_); }

    /// Null gives "". The text may be this string's own (or a piece of it).
    void AssignText(const char* text) {
        Assign(text != nullptr ? std::string_view(text) : std::string_view());
    }
    void Assign(std::string_view text);

    /// Never null: "" when empty.
    const char* Text() const { return chars_ != nullptr ? chars_ : ""; }
    const char* c_str() const { return Text(); }
    std::string_view View() const {
        return chars_ != nullptr ? std::string_view(chars_, LengthOf(chars_)) : std::string_view();
    }
    int Length() const { return static_cast<int>(View().size()); }
    bool IsEmpty() const { return chars_ == nullptr; }
    bool EqualsText(const char* text) const { return View() == (text != nullptr ? text : ""); }
    friend bool operator==(const CompactString& a, const char* b) { return a.EqualsText(b); }
    /// The engine's string value reading this text in place: valid while this string is
    /// unchanged, and a copy of it owns its text.
    AString Borrowed() const {
        return chars_ != nullptr ? AString::Borrowing(chars_, LengthOf(chars_)) : AString();
    }
    /// A copy as the engine's string value.
    AString Str() const {
        return chars_ != nullptr ? AString(chars_, chars_ + LengthOf(chars_) - 1) : AString();
    }

private:
    using Length32 = uint32_t;
    static uint32_t LengthOf(const char* chars) {
        Length32 n;
        std::memcpy(&n, chars - sizeof(Length32), sizeof n);
        return n;
    }
    static void Release(char* chars);

    char* chars_ = nullptr;  // behind the length; NUL-terminated
};
