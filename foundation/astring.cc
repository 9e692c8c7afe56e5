/*
 * Implements AString, a growable NUL-terminated byte string, plus allocation wrappers and C-string
 * scanning helpers. length_ counts the terminator, so an empty string has length_ 1. capacity_ is
 * zero when the buffer is not owned: the shared empty buffer or borrowed text, neither of which is
 * freed. Whole-content changes go through SetContent, room is made by Reserve, and insertions and
 * appends go through Splice. Splice grows geometrically and always allocates fresh for an unowned
 * buffer. Every allocation here ends the process with code 2 on failure instead of returning null.
 */
#include "foundation/astring.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/charset.h"

namespace {

// Allocation failure anywhere (operator new included) ends the process with code 2.
struct NewHandlerInstaller {
    // Makes a failing operator new exit through ExitOnFatal rather than throw, so no caller ever
    // sees bad_alloc.
    NewHandlerInstaller() {
        std::set_new_handler(+[]() { ExitOnFatal(); });
    }
} gNewHandlerInstaller;

// Slack added when content is set whole; kAppendExtra is the larger slack used when growing by
// appends.
constexpr int kBuildExtra = 8;
constexpr int kAppendExtra = 64;

// White space as the C library classes it (no backspace).
constexpr CharSet kCSpace(" \t\n\v\f\r");

char* Alloc(int bytes) { return static_cast<char*>(MallocOrExit(static_cast<size_t>(bytes))); }

}  // namespace

[[noreturn]] void ExitOnFatal() { std::exit(2); }

// A zero size is raised to 1 so that a null result from malloc(0) is not taken for failure; the
// same holds for the calloc and realloc wrappers.
void* MallocOrExit(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) ExitOnFatal();
    return p;
}

void* CallocOrExit(size_t count, size_t size) {
    void* p = std::calloc(count ? count : 1, size ? size : 1);
    if (!p) ExitOnFatal();
    return p;
}

void* ReallocOrExit(void* block, size_t size) {
    void* p = std::realloc(block, size ? size : 1);
    if (!p) ExitOnFatal();
    return p;
}

AString::AString(const char* text) : AString() {
    if (text && *text) SetContent(text, static_cast<int>(std::strlen(text)), kBuildExtra);
}

// An owned buffer is copied at its full capacity. Borrowed text (capacity 0) gets length_ +
// kBuildExtra, e.g. borrowed "abc" has length_ 4 and gets 12 bytes. Copying length_ bytes brings
// the terminator along.
AString::AString(const AString& other) : AString() {
    if (other.IsEmpty()) return;
    // A borrowed text (interned names) gets the room a built string gets: copies of names
    // are mostly appended to.
    const int cap = other.capacity_ > 0 ? other.capacity_ : other.length_ + kBuildExtra;
    data_ = Alloc(cap);
    capacity_ = cap;
    length_ = other.length_;
    std::memcpy(data_, other.data_, static_cast<size_t>(length_));
}

// A negative position counts from the end and the length is clipped: "hello" with {-3, 10} starts
// at 2 and takes 3, giving "llo".
AString::AString(const AString& source, StrRange range) : AString() {
    if (range.len <= 0) return;
    int pos = source.EffectivePos(range.pos);
    int n = source.Length();
    if (pos >= n) return;
    int take = range.len < n - pos ? range.len : n - pos;
    SetContent(source.data_ + pos, take, kBuildExtra);
}

AString::AString(const char* first, const char* last) : AString() { AssignRange(first, last); }

// Frees only an owned buffer, then falls back to the shared empty buffer holding just its
// terminator.
void AString::ReleaseBuffer() {
    if (capacity_ > 0) std::free(data_);
    data_ = EmptyBuffer();
    capacity_ = 0;
    length_ = 1;
}

// Replaces the content by n bytes of text (which may lie inside this buffer).
void AString::SetContent(const char* text, int n, int extra) {
    // When the text fits, memmove is used because the text may lie inside this buffer. Otherwise
    // the new buffer is filled before the old one is freed, so such a source stays readable during
    // the copy.
    if (n + 1 <= capacity_) {
        std::memmove(data_, text, static_cast<size_t>(n));
        data_[n] = '\0';
        length_ = n + 1;
        return;
    }
    char* buf = Alloc(n + 1 + extra);
    std::memcpy(buf, text, static_cast<size_t>(n));
    buf[n] = '\0';
    if (capacity_ > 0) std::free(data_);
    data_ = buf;
    capacity_ = n + 1 + extra;
    length_ = n + 1;
}

// Makes room for chars characters, keeping the content.
void AString::Reserve(int chars, int extra) {
    // Keeps content and length; length_ bytes are copied, terminator included.
    if (chars + 1 <= capacity_) return;
    int cap = chars + 1 + extra;
    char* buf = Alloc(cap);
    std::memcpy(buf, data_, static_cast<size_t>(length_));
    if (capacity_ > 0) std::free(data_);
    data_ = buf;
    capacity_ = cap;
}

// Negative positions count from the end and clamp to 0: on "abcde", -2 gives 3 and -9 gives 0.
// Positive positions come back unchanged for callers to clip.
int AString::EffectivePos(int pos) const {
    if (pos < 0) {
        pos += Length();
        if (pos < 0) pos = 0;
    }
    return pos;
}

AString& AString::operator=(const AString& other) {
    Assign(other);
    return *this;
}

AString& AString::operator=(const char* text) {
    AssignText(text);
    return *this;
}

void AString::Assign(const AString& other) {
    if (this == &other) return;
    if (other.IsEmpty()) {
        TruncateOrReserve(0);
        return;
    }
    SetContent(other.data_, other.Length(), kBuildExtra);
}

void AString::AssignText(const char* text) {
    if (!text || !*text) {
        TruncateOrReserve(0);
        return;
    }
    SetContent(text, static_cast<int>(std::strlen(text)), kBuildExtra);
}

// last is inclusive. strnlen stops at an embedded NUL, so first="abc=" with last on 'c' copies 3
// bytes.
void AString::AssignRange(const char* first, const char* last) {
    if (!first || !*first || !last || last < first) {
        TruncateOrReserve(0);
        return;
    }
    // Never copy past a NUL: the invariant allows none before the terminator.
    size_t n = strnlen(first, static_cast<size_t>(last - first) + 1);
    SetContent(first, static_cast<int>(n), kBuildExtra);
}

// The buffer is later released with std::free, so heapText must come from the malloc family. Null
// leaves the content as it was.
void AString::Adopt(char* heapText) {
    if (!heapText) return;
    if (capacity_ > 0) std::free(data_);
    data_ = heapText;
    length_ = static_cast<int>(std::strlen(heapText)) + 1;
    capacity_ = length_;
}

namespace {

// Inserts n bytes of text at pos, replacing cut characters. text must not point into s.
void Splice(char*& data, int& capacity, int& length, int pos, int cut, const char* text, int n) {
    // chars excludes the terminator. The 64-bit size check keeps a result past the int range from
    // wrapping.
    int chars = length - 1;
    const int64_t wanted = int64_t{chars} - cut + n;
    // A text past the int range cannot be held: as out of memory.
    if (wanted + 1 + kAppendExtra > INT32_MAX) ExitOnFatal();
    int newChars = static_cast<int>(wanted);
    if (newChars + 1 > capacity) {
        // Grows by half its size at least, so that appending piece by piece stays linear.
        const int64_t grown = int64_t{capacity} + capacity / 2;
        int cap = static_cast<int>(
            std::min<int64_t>(std::max<int64_t>(newChars + 1 + kAppendExtra, grown), INT32_MAX));
        char* buf = Alloc(cap);
        std::memcpy(buf, data, static_cast<size_t>(pos));
        std::memcpy(buf + pos, text, static_cast<size_t>(n));
        // The tail copy includes the terminator, hence the + 1.
        std::memcpy(buf + pos + n, data + pos + cut, static_cast<size_t>(chars - pos - cut + 1));
        if (capacity > 0) std::free(data);
        data = buf;
        capacity = cap;
    } else {
        // The tail moves first and then the text is written over the gap, which is why text must
        // not alias the buffer.
        std::memmove(data + pos + n, data + pos + cut, static_cast<size_t>(chars - pos - cut + 1));
        std::memcpy(data + pos, text, static_cast<size_t>(n));
    }
    length = newChars + 1;
}

}  // namespace

// Appends n bytes that fit the owned buffer; false when they do not.
bool AString::AppendInPlace(const char* text, int n) {
    // capacity_ - length_ is the free room past the terminator; the new bytes start over the old
    // terminator. An unowned buffer has capacity 0 and always answers false.
    if (capacity_ - length_ < n) return false;
    std::memcpy(data_ + length_ - 1, text, static_cast<size_t>(n));
    length_ += n;
    data_[length_ - 1] = '\0';
    return true;
}

void AString::AppendOther(const AString& other) {
    if (other.IsEmpty()) return;
    if (this != &other && AppendInPlace(other.data_, other.Length())) return;
    // Appending a string to itself copies it first, because the source would move or be
    // overwritten.
    if (this == &other) {
        AString copy(other);
        Append(copy);
        return;
    }
    Splice(data_, capacity_, length_, Length(), 0, other.data_, other.Length());
}

void AString::AppendText(const char* text) {
    if (!text || !*text) return;
    // Text pointing into this buffer is copied first, since Splice may free or overwrite it.
    if (text >= data_ && text < data_ + length_) {
        AString copy(text);
        Append(copy);
        return;
    }
    const size_t n = std::strlen(text);
    // The in-place path is tried only for lengths that fit an int.
    if (n < INT32_MAX && AppendInPlace(text, static_cast<int>(n))) return;
    Splice(data_, capacity_, length_, Length(), 0, text, static_cast<int>(n));
}

void AString::AppendChar(char c) {
    // A NUL is never appended: the string holds no NUL before its terminator.
    if (c == '\0') return;
    Splice(data_, capacity_, length_, Length(), 0, &c, 1);
}

AString& AString::operator+=(const AString& other) {
    Append(other);
    return *this;
}

AString& AString::operator+=(const char* text) {
    AppendText(text);
    return *this;
}

AString& AString::operator+=(char c) {
    AppendChar(c);
    return *this;
}

AString AString::Concat(const AString& other) const {
    AString r(*this);
    r.Append(other);
    return r;
}

AString AString::ConcatText(const char* text) const {
    AString r(*this);
    r.AppendText(text);
    return r;
}

AString AString::ConcatChar(char c) const {
    AString r(*this);
    r.AppendChar(c);
    return r;
}

bool AString::Equals(const AString& other) const {
    // Comparing length_ first lets memcmp run over both terminators.
    return length_ == other.length_ &&
           std::memcmp(data_, other.data_, static_cast<size_t>(length_)) == 0;
}

bool AString::EqualsText(const char* text) const {
    // A null text equals only the empty string.
    if (!text) return IsEmpty();
    return std::strcmp(data_, text) == 0;
}

bool AString::StartsWith(const char* text) const {
    if (!text) return true;
    return View().starts_with(std::string_view(text));
}

bool AString::EndsWith(const char* text) const {
    if (!text) return true;
    return View().ends_with(std::string_view(text));
}

bool AString::ConsistsOf(const CharSet& set) const { return *set.Skip(data_) == '\0'; }

namespace {

// A miss or an empty needle gives {0, 0}, so callers test len, not pos: "abc".Find("a") is {0, 1}.
StrRange Found(size_t pos, size_t len) {
    if (pos == std::string_view::npos || len == 0) return {0, 0};
    return {static_cast<int>(pos), static_cast<int>(len)};
}

}  // namespace

StrRange AString::Find(const char* text) const {
    if (!text || !*text) return {0, 0};
    std::string_view t(text);
    return Found(View().find(t), t.size());
}

StrRange AString::FindChar(char c) const {
    if (c == '\0') return {0, 0};
    return Found(View().find(c), 1);
}

StrRange AString::FindLast(const char* text) const {
    if (!text || !*text) return {0, 0};
    std::string_view t(text);
    return Found(View().rfind(t), t.size());
}

StrRange AString::FindLastChar(char c) const {
    if (c == '\0') return {0, 0};
    return Found(View().rfind(c), 1);
}

StrRange AString::FindRunOf(const CharSet& set) const {
    const char* first = set.Find(data_);
    if (!*first) return {0, 0};
    const char* end = set.Skip(first);
    return {static_cast<int>(first - data_), static_cast<int>(end - first)};
}

StrRange AString::FindLastRunOf(const CharSet& set) const {
    int last = set.FindLast(data_);
    if (last < 0) return {0, 0};
    // Walks back from the last member while the previous character is also a member, giving the
    // start and length of the final run.
    int first = last;
    while (first > 0 && set.Contains(data_[first - 1])) --first;
    return {first, last - first + 1};
}

AString AString::Substring(StrRange range) const { return AString(*this, range); }

AString AString::SubstringFrom(int pos) const {
    // Unlike Substring, a negative position here is not counted from the end but clamps to 0.
    if (pos < 0) pos = 0;
    if (pos >= Length()) return AString();
    return AString(data_ + pos);
}

AString AString::Before(StrRange range) const {
    // Example: "hello" with pos -2 starts at 3, giving "hel"; a position past the end keeps the
    // whole text.
    int pos = EffectivePos(range.pos);
    if (pos > Length()) pos = Length();
    if (pos == 0) return AString();
    AString r;
    r.SetContent(data_, pos, kBuildExtra);
    return r;
}

AString AString::After(StrRange range) const {
    // Computed in 64 bits so pos + len cannot wrap: "hello" with {1, 2} starts at 3 and gives
    // "lo".
    int64_t start = static_cast<int64_t>(EffectivePos(range.pos)) + range.len;
    if (start < 0) start = 0;
    if (start >= Length()) return AString();
    return AString(data_ + start);
}

const char* AString::PtrAt(int index) const {
    if (index < 0) index = 0;
    // Out-of-range indexes yield a pointer to the terminator rather than past it.
    if (index >= Length()) return data_ + Length();
    return data_ + index;
}

char& AString::CharAt(int index) {
    if (index < 0) index = 0;
    // Writing past the end pads with spaces: on "ab", CharAt(4) fills indexes 2 to 4, ends at 5
    // with length_ 6 and returns index 4.
    if (index >= Length()) {
        int chars = Length();
        Reserve(index + 1, kAppendExtra);
        std::memset(data_ + chars, ' ', static_cast<size_t>(index + 1 - chars));
        data_[index + 1] = '\0';
        length_ = index + 2;
    }
    return data_[index];
}

void AString::Keep(StrRange range) {
    int n = Length();
    int64_t pos = EffectivePos(range.pos);
    int64_t len = range.len < 0 ? 0 : range.len;
    int64_t from, take;
    // Three cases: the range lies inside, starts past the end (empty result), or runs over the end
    // (clipped). "hello" with {3, 10} keeps "lo".
    if (pos + len <= n) {
        from = pos;
        take = len;
    } else if (pos > n) {
        from = 0;
        take = 0;
    } else {
        from = pos;
        take = n - pos;
    }
    if (take == 0) {
        TruncateOrReserve(0);
        return;
    }
    std::memmove(data_, data_ + from, static_cast<size_t>(take));
    data_[take] = '\0';
    length_ = static_cast<int>(take) + 1;
}

void AString::TruncateOrReserve(int n) {
    if (n < 0) n = 0;
    // Truncating borrowed text first copies the kept part into an owned buffer. The shared empty
    // buffer is never written, and growing only reserves room: "hello" with 2 gives "he", with 10
    // stays "hello".
    if (n <= Length() && capacity_ == 0 && data_ != EmptyBuffer()) {
        SetContent(data_, n, kBuildExtra);  // borrowed text is never written
        return;
    }
    if (n <= Length()) {
        if (data_ != EmptyBuffer()) {
            data_[n] = '\0';
            length_ = n + 1;
        }
        return;
    }
    Reserve(n, kBuildExtra);
}

char AString::DropFirst() {
    if (IsEmpty()) return '\0';
    char c = data_[0];
    // Moving Length() bytes from data_ + 1 shifts the remaining characters together with the
    // terminator.
    std::memmove(data_, data_ + 1, static_cast<size_t>(Length()));
    --length_;
    return c;
}

void AString::DropLast() {
    if (IsEmpty()) return;
    --length_;
    data_[length_ - 1] = '\0';
}

void AString::ReplaceRange(StrRange range, const AString& text) {
    if (range.len < 0) return;
    if (&text == this) {
        AString copy(text);
        ReplaceRange(range, copy);
        return;
    }
    int n = Length();
    int pos = EffectivePos(range.pos);
    // A position past the end is clamped to it, so the call then appends. "hello" with {1, 3} and
    // "EY" gives "hEYo".
    if (pos > n) pos = n;
    int cut = range.len < n - pos ? range.len : n - pos;
    if (cut == 0 && text.IsEmpty()) return;
    Splice(data_, capacity_, length_, pos, cut, text.data_, text.Length());
}

void AString::ReplaceRangeText(StrRange range, const char* text) {
    if (range.len < 0) return;
    ReplaceRange(range, AString(text));
}

// Replaces non-overlapping matches left to right into a fresh string, e.g. "aaa" with "aa"
// replaced by "b" gives "ba". A null text removes the matches, and a missing needle leaves the
// buffer untouched.
void AString::ReplaceAll(const char* needle, const char* text) {
    if (!needle || !*needle) return;
    std::string_view hay = View();
    std::string_view nd(needle);
    size_t at = hay.find(nd);
    if (at == std::string_view::npos) return;
    AString result;
    size_t from = 0;
    while (at != std::string_view::npos) {
        result.AppendRangeOf(hay.substr(from, at - from));
        result.AppendText(text);
        from = at + nd.size();
        at = hay.find(nd, from);
    }
    result.AppendRangeOf(hay.substr(from));
    *this = std::move(result);
}

void AString::AppendRangeOf(std::string_view piece) {
    if (piece.empty()) return;
    Splice(data_, capacity_, length_, Length(), 0, piece.data(), static_cast<int>(piece.size()));
}

void AString::RemoveChars(const CharSet& set) {
    if (IsEmpty()) return;
    char* out = data_;
    for (const char* p = data_; *p; ++p)
        if (!set.Contains(*p)) *out++ = *p;
    *out = '\0';
    length_ = static_cast<int>(out - data_) + 1;
}

void AString::CollapseRuns(const CharSet& set) {
    if (IsEmpty()) return;
    char* out = data_;
    bool prevMember = false;
    for (const char* p = data_; *p; ++p) {
        bool member = set.Contains(*p);
        // Keeps the first member of each run: "a   b" with the space set becomes "a b".
        if (!(member && prevMember)) *out++ = *p;
        prevMember = member;
    }
    *out = '\0';
    length_ = static_cast<int>(out - data_) + 1;
}

void AString::TrimLeft(const CharSet& set) {
    const char* p = set.Skip(data_);
    if (p == data_) return;
    int n = static_cast<int>(data_ + Length() - p);
    std::memmove(data_, p, static_cast<size_t>(n) + 1);
    length_ = n + 1;
}

void AString::TrimRight(const CharSet& set) {
    if (IsEmpty()) return;
    int last = set.SkipLast(data_, data_ + Length() - 1);
    data_[last + 1] = '\0';
    length_ = last + 2;
}

void AString::Translate(const CharMap& map) {
    if (!IsEmpty()) map.Translate(data_);
}

void AString::Unquote() {
    int n = Length();
    if (n == 0 || data_[0] != '"' || data_[n - 1] != '"') return;
    // A single '"' is both first and last character, so it unquotes to empty. "\"ab\"" moves 2
    // bytes and becomes "ab" with length_ 3.
    if (n == 1) {
        TruncateOrReserve(0);
        return;
    }
    std::memmove(data_, data_ + 1, static_cast<size_t>(n - 2));
    data_[n - 2] = '\0';
    length_ = n - 1;
}

// Works from a trimmed copy because the content is rebuilt by appending. The first character is
// uppercased, a '_' before another character is dropped and that character uppercased, and white
// space is removed: " my_name x" gives "MyNamex".
void AString::ToCamelCase() {
    AString copy(*this);
    copy.TrimLeft(WhiteSpaceSet());
    copy.TrimRight(WhiteSpaceSet());
    TruncateOrReserve(0);
    const CharMap& upper = ToUpperMap();
    const char* p = copy.Text();
    if (!*p) return;
    AppendChar(upper.Map(*p++));
    for (; *p; ++p) {
        if (*p == '_' && p[1]) {
            ++p;
            AppendChar(upper.Map(*p));
        } else if (!kCSpace.Contains(*p)) {
            AppendChar(*p);
        }
    }
}

void AString::ToFlatCase() {
    AString copy(*this);
    copy.ToCamelCase();
    TruncateOrReserve(0);
    const CharSet& up = UpperCaseSet();
    const CharSet& low = LowerCaseSet();
    const char* s = copy.Text();
    for (int i = 0; s[i]; ++i) {
        char c = s[i];
        if (c == '_' || kCSpace.Contains(c)) continue;
        if (up.Contains(c)) {
            // An uppercase letter gets '_' when a lowercase letter precedes or follows it, so
            // acronyms stay whole: "HTTPServer" becomes "http_server" and "my_name" comes back
            // unchanged.
            if (i > 0 && (low.Contains(s[i - 1]) || low.Contains(s[i + 1]))) AppendChar('_');
            AppendChar(ToLowerMap().Map(c));
        } else {
            AppendChar(c);
        }
    }
}

AString AString::FromReal(double value) {
    char buf[64];
    // General format with 6 significant digits, as printf's %g: 1234567.0 gives "1.23457e+06". One
    // byte is held back for the terminator.
    auto res = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::general, 6);
    *res.ptr = '\0';
    return AString(buf);
}

AString AString::FromInt(int value, bool asBool) {
    if (asBool) return AString(value ? "true" : "false");
    char buf[16];
    // 16 bytes hold the longest int, "-2147483648", plus the terminator.
    auto res = std::to_chars(buf, buf + sizeof buf - 1, value);
    *res.ptr = '\0';
    return AString(buf);
}

const AString& TrueString() {
    // Allocated once and never freed, so the reference stays valid even during static destruction.
    static const AString* s = new AString("true");
    return *s;
}

const AString& FalseString() {
    static const AString* s = new AString("false");
    return *s;
}

// The copy comes from MallocOrExit and is released with std::free; null gives null.
char* DupString(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* r = static_cast<char*>(MallocOrExit(n));
    std::memcpy(r, text, n);
    return r;
}

char* DupRange(const char* first, const char* last) {
    if (!first || !last) return nullptr;
    // last is inclusive and copying stops at a NUL; first > last gives an empty string.
    size_t n = first > last ? 0 : strnlen(first, static_cast<size_t>(last - first) + 1);
    char* r = static_cast<char*>(MallocOrExit(n + 1));
    std::memcpy(r, first, n);
    r[n] = '\0';
    return r;
}

char* ExtractField(const char* text, char delim, int n) {
    if (!text) return nullptr;
    int delims = 0;
    for (const char* p = text; *p; ++p)
        if (*p == delim) ++delims;
    if (n < 0 || n > delims + 1) return DupString("");
    // Fields are 1-based, 0 means the last field, and a negative or too-large n gives "". With
    // "a,b,c" and ',': n=2 gives "b", 0 gives "c", 4 gives "". With "a,,c", n=2 yields "" because
    // end - 1 falls before start.
    if (n == 0) n = delims + 1;
    const char* start = text;
    for (int field = 1; field < n; ++field) start = std::strchr(start, delim) + 1;
    const char* end = std::strchr(start, delim);
    if (!end) end = start + std::strlen(start);
    return DupRange(start, end - 1);
}

const char* FindClosingQuote(const char* start) {
    for (const char* p = start; *p; ++p) {
        if (*p != '"') continue;
        int slashes = 0;
        for (const char* q = p; q > start && q[-1] == '\\'; --q) ++slashes;
        // A quote counts as closing when an even number of backslashes precede it, counted no
        // further back than start. Failure returns start itself, which callers check for '"'. In
        // a\"b" the first quote is escaped and the second is returned.
        if (slashes % 2 == 0) return p;
    }
    return start;
}

const char* FindMatchingAngle(const char* start) {
    // start lies just past an opening '<'. Nested pairs are counted and quoted text is skipped, so
    // "a<b>c>d" returns the second '>'. With no match, the pointer to the terminator is returned.
    int depth = 1;
    const char* p = start;
    for (; *p; ++p) {
        if (*p == '<') {
            ++depth;
        } else if (*p == '>') {
            if (--depth == 0) return p;
        } else if (*p == '"') {
            // A quote with no closing partner is an ordinary character.
            const char* q = FindClosingQuote(p + 1);
            if (*q == '"') p = q;
        }
    }
    return p;
}

int CountOccurrences(const char* text, const char* needle) {
    if (!text || !needle || !*needle) return 0;
    size_t n = std::strlen(needle);
    int count = 0;
    // Counts non-overlapping matches: "aaaa" holds "aa" twice.
    for (const char* p = std::strstr(text, needle); p; p = std::strstr(p + n, needle)) ++count;
    return count;
}
