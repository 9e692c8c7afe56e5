#pragma once

#include <cstdint>

/// Membership table over the 256 byte values, looked up by the unsigned byte.
/// NUL is never a member, so every forward scan stops at the end of a C string.
class CharSet {
public:
    constexpr CharSet() : member_{} {}
    /// Members are the characters of the text (null: no member).
    constexpr explicit CharSet(const char* chars) : member_{} {
        if (chars)
            for (; *chars; ++chars) member_[static_cast<unsigned char>(*chars)] = 1;
    }
    constexpr CharSet(const CharSet&) = default;
    constexpr CharSet& operator=(const CharSet&) = default;

    constexpr bool Contains(char c) const { return member_[static_cast<unsigned char>(c)] != 0; }
    constexpr bool Contains(unsigned char c) const { return member_[c] != 0; }
    constexpr bool Contains(int c) const { return member_[static_cast<unsigned char>(c)] != 0; }

    constexpr void Add(char c) {
        if (c != '\0') member_[static_cast<unsigned char>(c)] = 1;
    }
    constexpr CharSet& operator|=(const CharSet& other) {
        for (int i = 1; i < 256; ++i) member_[i] = member_[i] | other.member_[i];
        return *this;
    }
    /// Complement in place over 1 .. 255; NUL stays a non-member.
    constexpr void Invert() {
        for (int i = 1; i < 256; ++i) member_[i] = member_[i] ? 0 : 1;
    }
    constexpr CharSet operator~() const {
        CharSet r(*this);
        r.Invert();
        return r;
    }
    friend constexpr CharSet operator|(const CharSet& a, const CharSet& b) {
        CharSet r(a);
        r |= b;
        return r;
    }

    /// First character that is not a member (the terminating NUL when all are).
    const char* Skip(const char* s) const;
    char* Skip(char* s) const;
    /// First member character, or the terminating NUL.
    const char* Find(const char* s) const;
    char* Find(char* s) const;
    /// Scans backwards from end (null: the last character of the string at begin)
    /// down to begin. Returns the index (relative to begin) of the last member,
    /// or -1 when there is none.
    int FindLast(const char* begin, const char* end = nullptr) const;
    /// Same scan for the last non-member (the end after trimming trailing members);
    /// -1 when there is none.
    int SkipLast(const char* begin, const char* end = nullptr) const;

private:
    uint8_t member_[256];
};

/// 256-byte translation table; entry c is the image of byte c.
class CharMap {
public:
    /// Identity map, then from[i] maps to to[i] for every i of from.
    /// to must be at least as long as from; a short to stops at its end.
    constexpr CharMap(const char* from, const char* to) : image_{} {
        for (int i = 0; i < 256; ++i) image_[i] = static_cast<unsigned char>(i);
        if (from && to)
            for (; *from && *to; ++from, ++to)
                image_[static_cast<unsigned char>(*from)] = static_cast<unsigned char>(*to);
    }
    constexpr char Map(char c) const {
        return static_cast<char>(image_[static_cast<unsigned char>(c)]);
    }
    /// Replaces every character by its image in place and returns s; null and "" untouched.
    char* Translate(char* s) const;

private:
    unsigned char image_[256];
};

// The engine's common sets and maps. Constant-initialised, so they are usable
// from any static initialiser.
const CharSet& AnyCharSet();    // every byte 1 .. 255
const CharSet& UpperCaseSet();  // A-Z
const CharSet& LowerCaseSet();  // a-z
const CharSet& LetterSet();     // A-Z, a-z
const CharSet& DigitSet();      // 0-9
/// Blank, newline, tab, vertical tab, backspace, carriage return, form feed.
const CharSet& WhiteSpaceSet();
const CharSet& NameStartSet();  // letters and '_'
const CharSet& NameCharSet();   // letters, digits, '.', '_'
/// What a DSM word may hold after its first character (a letter or '_'):
/// letters, digits, '_', '-', '.'.
const CharSet& DsmWordCharSet();
/// The blanks of the C locale: blank, tab, newline, vertical tab, form feed,
/// carriage return (no backspace, unlike WhiteSpaceSet).
const CharSet& CSpaceSet();
const CharSet& PunctuationSet();      // the 31 punctuation characters
const CharSet& PathSeparatorSet();    // '\' and '/'
const CharSet& NumberSet();           // digits and '.'
const CharSet& ArgSeparatorSet();     // white space and "(),"
const CharSet& AssignSeparatorSet();  // white space and "="

const CharMap& ToUpperMap();            // a-z to A-Z
const CharMap& ToLowerMap();            // A-Z to a-z
const CharMap& ParenCommaToBlankMap();  // '(', ')', ',' to blank
