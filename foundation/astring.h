#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>

class CharSet;
class CharMap;

/// A piece of a string. Operations that take a range count a negative pos from
/// the end (-1 is the last character; below 0 becomes 0). Searches return 0, 0
/// when nothing is found: test len.
struct StrRange {
    int pos = 0;
    int len = 0;
};

/// The engine's string value: a NUL-terminated byte buffer, compared bytewise.
/// Allocation failure ends the process with exit code 2.
class AString {
public:
    // Constant: a default IStr's record is made before any static initialiser runs.
    constexpr AString() noexcept : data_(emptyBuffer_), capacity_(0), length_(1) {}
    AString(const char* text);  // null or "" gives ""
    AString(const AString& other);
    AString(AString&& other) noexcept
        : data_(other.data_), capacity_(other.capacity_), length_(other.length_) {
        other.data_ = EmptyBuffer();
        other.capacity_ = 0;
        other.length_ = 1;
    }
    /// The piece constructor: empty when len <= 0 or pos is at or past the end.
    AString(const AString& source, StrRange range);
    /// Characters first .. last inclusive; empty when first is null, at a NUL, or last < first.
    AString(const char* first, const char* last);
    // Inline: most strings die empty or borrowing, with nothing to free.
    ~AString() {
        if (capacity_ > 0) std::free(data_);
    }

    AString& operator=(const AString& other);
    AString& operator=(AString&& other) noexcept {
        if (this != &other) {
            if (capacity_ > 0) std::free(data_);
            data_ = other.data_;
            capacity_ = other.capacity_;
            length_ = other.length_;
            other.data_ = EmptyBuffer();
            other.capacity_ = 0;
            other.length_ = 1;
        }
        return *this;
    }
    AString& operator=(const char* text);

    void Assign(const AString& other);
    void AssignText(const char* text);
    void AssignRange(const char* first, const char* last);
    /// Takes ownership of a malloc'ed C string; null is ignored.
    void Adopt(char* heapText);
    /// A string that reads length bytes of text it does not own (text[length] is NUL);
    /// the text must outlive it unchanged. Only holders that never edit the string in place
    /// keep one: assigning to it makes it own a copy, and so does copying it.
    static AString Borrowing(const char* text, size_t length) {
        AString s;
        if (text != nullptr && length > 0) {
            s.data_ = const_cast<char*>(text);
            s.length_ = static_cast<int>(length) + 1;
        }
        return s;
    }

    /// Inline while the text fits: text lines are made of many short appends.
    void Append(const AString& other) {
        const int n = other.length_ - 1;
        if (n > 0 && this != &other && capacity_ - length_ >= n) {
            std::memcpy(data_ + length_ - 1, other.data_, static_cast<size_t>(n));
            length_ += n;
            data_[length_ - 1] = '\0';
            return;
        }
        AppendOther(other);
    }
    void AppendText(const char* text);  // null appends nothing
    void AppendChar(char c);
    AString& operator+=(const AString& other);
    AString& operator+=(const char* text);
    AString& operator+=(char c);
    AString Concat(const AString& other) const;
    AString ConcatText(const char* text) const;
    AString ConcatChar(char c) const;

    bool Equals(const AString& other) const;
    bool NotEquals(const AString& other) const { return !Equals(other); }
    bool EqualsText(const char* text) const;  // null equals ""
    bool NotEqualsText(const char* text) const { return !EqualsText(text); }
    bool StartsWith(const char* text) const;
    bool EndsWith(const char* text) const;
    bool ConsistsOf(const CharSet& set) const;

    StrRange Find(const char* text) const;
    StrRange FindChar(char c) const;
    StrRange FindLast(const char* text) const;
    StrRange FindLastChar(char c) const;
    StrRange FindRunOf(const CharSet& set) const;
    StrRange FindLastRunOf(const CharSet& set) const;

    AString Substring(StrRange range) const;
    AString SubstringFrom(int pos) const;
    AString Before(StrRange range) const;
    AString After(StrRange range) const;
    /// Pointer to the character at index; at or past the end: the terminating NUL.
    const char* PtrAt(int index) const;
    /// Writable character; pads with blanks first when index is at or past the end.
    char& CharAt(int index);

    void Keep(StrRange range);
    /// n <= number of characters: cut to n; otherwise make room for n characters.
    void TruncateOrReserve(int n);
    char DropFirst();  // returns NUL on ""
    void DropLast();
    void ReplaceRange(StrRange range, const AString& text);
    void ReplaceRangeText(StrRange range, const char* text);
    /// Replaces every occurrence of needle left to right; inserted text is not rescanned.
    void ReplaceAll(const char* needle, const char* text);
    void RemoveChars(const CharSet& set);
    void CollapseRuns(const CharSet& set);
    void TrimLeft(const CharSet& set);
    void TrimRight(const CharSet& set);
    void Translate(const CharMap& map);
    void Unquote();
    void ToCamelCase();
    void ToFlatCase();

    static AString FromReal(double value);  // "%g", C locale
    /// "%d", or "true"/"false" when asBool.
    static AString FromInt(int value, bool asBool = false);

    const char* Text() const { return data_; }
    const char* c_str() const { return data_; }
    std::string_view View() const {
        return std::string_view(data_, static_cast<size_t>(length_ - 1));
    }
    /// Number of characters (the terminating NUL not counted).
    int Length() const { return length_ - 1; }
    bool IsEmpty() const { return length_ <= 1; }
    int Capacity() const { return capacity_; }

    friend bool operator==(const AString& a, const AString& b) { return a.Equals(b); }
    friend bool operator==(const AString& a, const char* b) { return a.EqualsText(b); }
    friend bool operator<(const AString& a, const AString& b) { return a.View() < b.View(); }
    friend AString operator+(const AString& a, const AString& b) { return a.Concat(b); }
    friend AString operator+(const AString& a, const char* b) { return a.ConcatText(b); }
    friend AString operator+(const AString& a, char b) { return a.ConcatChar(b); }

private:
    /// The shared buffer of every empty string; only its NUL is ever in it.
    static char* EmptyBuffer() { return emptyBuffer_; }
    static inline char emptyBuffer_[1] = {'\0'};
    void SetContent(const char* text, int n, int extra);
    void AppendRangeOf(std::string_view piece);
    void AppendOther(const AString& other);
    bool AppendInPlace(const char* text, int n);
    void Reserve(int chars, int extra);
    int EffectivePos(int pos) const;
    void ReleaseBuffer();

    char* data_;
    int capacity_;  // bytes allocated; 0 while on the shared empty buffer or borrowing
    int length_;    // characters + 1
};

/// The engine's boolean texts; compared exactly, letter case included.
const AString& TrueString();
const AString& FalseString();

// C-string helpers. Returned strings are malloc'ed, owned by the caller, released with free().
char* DupString(const char* text);  // null gives null
char* DupRange(const char* first,
               const char* last);  // "" when first > last; null when either is null
/// The n-th field (1-based) split at delim; n = 0 or n = delimiters + 1 give the last field;
/// larger n gives ""; a null text gives null.
char* ExtractField(const char* text, char delim, int n);
/// start points just behind an opening '"'. Returns the next unescaped '"' or start when none.
const char* FindClosingQuote(const char* start);
/// start points just behind a '<'. Returns the matching '>' (nesting counted, quoted text
/// skipped), or the terminating NUL when there is none.
const char* FindMatchingAngle(const char* start);
/// Non-overlapping occurrences, left to right; 0 for an empty needle or null text.
int CountOccurrences(const char* text, const char* needle);

[[noreturn]] void ExitOnFatal();  // exit code 2, exit handlers run
void* MallocOrExit(size_t size);
void* CallocOrExit(size_t count, size_t size);
void* ReallocOrExit(void* block, size_t size);
