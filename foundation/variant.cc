/*
 * Implements Variant, a tagged value (empty, bool, int, unsigned, real, string, bytes, pointer)
 * with conversions, text output and binary operators. String and byte kinds own heap copies that
 * FreeOwned releases and that every setter frees before storing, so copies and moves must keep one
 * owner per buffer. Each operator is a static function that checks its operand kinds, returns
 * false without touching result when they do not fit, and otherwise writes result through a
 * setter; shared templates hold the kind rules for arithmetic, bitwise, logical and relational
 * groups. Text output goes through a small printf-like formatter that fills in only the first
 * conversion of a format.
 */
#include "foundation/variant.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace variant {

namespace {

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// A real rounded down and clamped to the int32 range (NaN gives 0), so the
// conversion is always defined.
int32_t RealToInt(double value) {
    if (std::isnan(value)) return 0;
    // floor rounds toward negative infinity, so -2.5 gives -3 and 2.5 gives 2.
    double f = std::floor(value);
    // Clamping in double before the cast keeps the cast defined: 3e9 gives kIntMax and -infinity
    // gives kIntMin.
    if (f <= static_cast<double>(kIntMin)) return kIntMin;
    if (f >= static_cast<double>(kIntMax)) return kIntMax;
    return static_cast<int32_t>(f);
}

// A real rounded down, clamped to the int64 range, then its low 32 bits.
uint32_t RealToUnsigned(double value) {
    if (std::isnan(value)) return 0;
    double f = std::floor(value);
    int64_t wide;
    // The bound is -2^63, which a double holds exactly; the upper test uses +2^63 because int64
    // max is not exactly representable, so everything at or above 2^63 clamps.
    if (f <= -9223372036854775808.0) {
        wide = std::numeric_limits<int64_t>::min();
    } else if (f >= 9223372036854775808.0) {
        wide = std::numeric_limits<int64_t>::max();
    } else {
        wide = static_cast<int64_t>(f);
    }
    // Keeps the low 32 bits of the two's-complement value: -1.5 floors to -2 and gives 0xFFFFFFFE,
    // while 4294967296.0 gives 0.
    return static_cast<uint32_t>(static_cast<uint64_t>(wide));
}

// Bool counts as numeric for arithmetic, division and logic; string, bytes, pointer and empty do
// not.
bool IsNumeric(int32_t kind) {
    return kind == Variant::kBool || kind == Variant::kInt || kind == Variant::kUnsigned ||
           kind == Variant::kReal;
}

// Only these kinds take bitwise operators, shifts and modulo; bool is refused there.
bool IsInteger(int32_t kind) { return kind == Variant::kInt || kind == Variant::kUnsigned; }

// The 32-bit pattern of a bool, int or unsigned operand.
uint32_t Bits(const Variant& v) {
    // ToUnsigned leaves out unchanged for other kinds, so a non-numeric operand reads as 0;
    // callers check kinds first.
    uint32_t out = 0;
    v.ToUnsigned(out);
    return out;
}

double Real(const Variant& v) {
    double out = 0.0;
    v.ToReal(out);
    return out;
}

// Reinterprets the pattern: 0xFFFFFFFF gives -1.
int32_t AsSigned(uint32_t bits) { return static_cast<int32_t>(bits); }

// A small printf-style formatter for one value: "C" locale, no varargs.
struct FormatArg {
    // type says which of i, u, r or p holds the argument; FormatConversion converts from that
    // field to what the conversion letter needs.
    enum Type { kSigned, kUnsignedArg, kRealArg, kPointerArg } type;
    int64_t i = 0;
    uint64_t u = 0;
    double r = 0.0;
    const void* p = nullptr;
};

struct Spec {
    // Flags, width and precision of one conversion; precision -1 means none was written, which
    // differs from an explicit ".0".
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = 0;
    int precision = -1;
    char conv = 0;
};

// Cap on width and precision, so a long digit run can neither overflow the int nor request huge
// padding.
constexpr int kMaxField = 4096;

// Advances f past every digit even after the cap is reached: "99999" stops accumulating at 9999
// and yields 4096; no digits yields 0.
int ReadNumber(const char*& f) {
    int n = 0;
    while (*f >= '0' && *f <= '9') {
        if (n < kMaxField) n = n * 10 + (*f - '0');
        ++f;
    }
    return n > kMaxField ? kMaxField : n;
}

void AppendDigits(std::string& out, uint64_t value, int base, bool upper) {
    // 32 bytes hold any uint64 in base 8 (22 digits), 10 or 16.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value, base);
    for (char* c = buf; c < res.ptr; ++c) {
        char ch = *c;
        // Only letters change, so 'X' turns hex digits a-f into A-F.
        if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        out.push_back(ch);
    }
}

void AppendReal(std::string& out, double value, const Spec& spec) {
    char buf[512];
    bool upper = spec.conv == 'E' || spec.conv == 'G' || spec.conv == 'F';
    // With no precision given, six decimals, as printf uses.
    int precision = spec.precision < 0 ? 6 : spec.precision;
    std::chars_format fmt = std::chars_format::fixed;
    if (spec.conv == 'e' || spec.conv == 'E') fmt = std::chars_format::scientific;
    if (spec.conv == 'g' || spec.conv == 'G') fmt = std::chars_format::general;
    // A fixed rendering of a value near 1e308 has 309 integer digits; with no decimals it still
    // fits the 512-byte buffer.
    if (fmt == std::chars_format::fixed && std::fabs(value) >= 1e300) precision = 0;
    // Scientific and general renderings at this precision fit the buffer; a fixed rendering that
    // still does not fit falls back to scientific below.
    if (precision > 300) precision = 300;
    auto res = std::to_chars(buf, buf + sizeof buf, value, fmt, precision);
    if (res.ec != std::errc()) {
        // Only a fixed rendering of a huge value can overflow the buffer.
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision);
        // When even the fallback fails, nothing is appended and the body stays empty.
        if (res.ec != std::errc()) return;
    }
    for (char* c = buf; c < res.ptr; ++c) {
        char ch = *c;
        // The body is formatted from a magnitude, so infinity shows as "inf", or "INF" for the
        // upper-case letters.
        if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        out.push_back(ch);
    }
}

// Formats one argument by one conversion; sign, prefix and digits are built
// separately so that width and padding can be applied as printf does.
void FormatConversion(std::string& out, const Spec& spec, const FormatArg& arg) {
    std::string sign, prefix, body;
    bool numeric_pad = true;
    switch (spec.conv) {
    case 'd':
    case 'i': {
        int64_t v = arg.i;
        // An unsigned argument is read as a signed 32-bit value (4294967295 prints -1); a real is
        // floored and clamped by RealToInt.
        if (arg.type == FormatArg::kUnsignedArg) v = AsSigned(static_cast<uint32_t>(arg.u));
        if (arg.type == FormatArg::kRealArg) v = RealToInt(arg.r);
        // The magnitude is taken in unsigned arithmetic so even the most negative int64 negates
        // without overflow.
        uint64_t mag =
            v < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        if (v < 0)
            sign = "-";
        else if (spec.plus)
            sign = "+";
        else if (spec.space)
            sign = " ";
        // Precision 0 with value 0 prints no digits, as printf does: "%.0d" of 0 yields only
        // padding.
        if (!(spec.precision == 0 && mag == 0)) AppendDigits(body, mag, 10, false);
        break;
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
        uint64_t v = arg.u;
        // A signed argument is cut to 32 bits: -1 with "%x" prints ffffffff.
        if (arg.type == FormatArg::kSigned) v = static_cast<uint32_t>(arg.i);
        if (arg.type == FormatArg::kRealArg) v = RealToUnsigned(arg.r);
        int base = spec.conv == 'u' ? 10 : spec.conv == 'o' ? 8 : 16;
        if (!(spec.precision == 0 && v == 0)) AppendDigits(body, v, base, spec.conv == 'X');
        if (spec.alt && v != 0 && base == 16) prefix = spec.conv == 'X' ? "0X" : "0x";
        // For octal the "0" prefix is added only when the digits do not already start with 0:
        // "%#o" of 8 gives "010", of 0 gives "0".
        if (spec.alt && base == 8 && (body.empty() || body[0] != '0')) prefix = "0";
        break;
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': {
        double v = arg.r;
        if (arg.type == FormatArg::kSigned) v = static_cast<double>(arg.i);
        if (arg.type == FormatArg::kUnsignedArg) v = static_cast<double>(arg.u);
        // signbit rather than v < 0, so -0.0 prints "-0.000000".
        if (std::signbit(v))
            sign = "-";
        else if (spec.plus)
            sign = "+";
        else if (spec.space)
            sign = " ";
        // Infinity and NaN are padded with spaces, never zeros.
        if (!std::isfinite(v)) numeric_pad = false;
        AppendReal(body, std::fabs(v), spec);
        break;
    }
    case 'c': {
        int64_t v = arg.type == FormatArg::kUnsignedArg ? static_cast<int64_t>(arg.u) : arg.i;
        // Only the low byte is printed: 321 gives 'A'.
        body.push_back(static_cast<char>(static_cast<unsigned char>(v)));
        numeric_pad = false;
        break;
    }
    case 'p': {
        if (arg.p == nullptr) {
            body = "(nil)";
        } else {
            prefix = "0x";
            AppendDigits(body, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(arg.p)), 16,
                         false);
        }
        numeric_pad = false;
        break;
    }
    default: return;
    }
    bool integer = spec.conv != 'f' && spec.conv != 'F' && spec.conv != 'e' && spec.conv != 'E' &&
                   spec.conv != 'g' && spec.conv != 'G';
    // Precision pads integer digits with leading zeros: "%.5d" of 42 gives "00042"; 'c' and 'p'
    // are exempt through numeric_pad.
    if (integer && spec.precision > static_cast<int>(body.size()) && numeric_pad) {
        body.insert(0, static_cast<size_t>(spec.precision) - body.size(), '0');
    }
    size_t len = sign.size() + prefix.size() + body.size();
    size_t width = static_cast<size_t>(spec.width);
    size_t pad = width > len ? width - len : 0;
    // The '0' flag is ignored with '-', for non-numeric bodies and for integers with an explicit
    // precision, as printf does.
    bool zero = spec.zero && !spec.left && numeric_pad && !(integer && spec.precision >= 0);
    // Spaces go before the sign, zeros between sign or prefix and digits: "%08.2f" of -3.5 gives
    // "-0003.50".
    if (!spec.left && !zero) out.append(pad, ' ');
    out += sign;
    out += prefix;
    if (zero) out.append(pad, '0');
    out += body;
    if (spec.left) out.append(pad, ' ');
}

// Formats arg by format: text around the first conversion is copied, "%%" gives '%',
// and any conversion beyond the first (or one that is not understood) is copied as is.
void FormatValue(std::string& out, const char* format, const FormatArg& arg) {
    bool used = false;
    const char* f = format;
    while (*f != '\0') {
        if (*f != '%') {
            out.push_back(*f++);
            continue;
        }
        const char* start = f++;
        // "%%" is handled before flag parsing, so it never counts as the one conversion.
        if (*f == '%') {
            out.push_back('%');
            ++f;
            continue;
        }
        Spec spec;
        for (;; ++f) {
            if (*f == '-')
                spec.left = true;
            else if (*f == '+')
                spec.plus = true;
            else if (*f == ' ')
                spec.space = true;
            else if (*f == '0')
                spec.zero = true;
            else if (*f == '#')
                spec.alt = true;
            else
                break;
        }
        spec.width = ReadNumber(f);
        if (*f == '.') {
            ++f;
            spec.precision = ReadNumber(f);
        }
        // Length modifiers are skipped because the argument is already widened, so "%lu" acts as
        // "%u" and "%.4lf" as "%.4f".
        while (*f == 'l' || *f == 'h' || *f == 'L' || *f == 'q' || *f == 'j' || *f == 'z' ||
               *f == 't') {
            ++f;
        }
        spec.conv = *f;
        // The '\0' test is needed because strchr would match the terminator.
        bool known = spec.conv != '\0' && std::strchr("diuxXofFeEgGcp", spec.conv) != nullptr;
        // A second conversion or an unknown letter is copied literally with its flags: "%d-%d" of
        // 5 gives "5-%d"; a trailing '%' is copied without stepping past the terminator.
        if (!known || used) {
            if (spec.conv != '\0') ++f;
            out.append(start, static_cast<size_t>(f - start));
            continue;
        }
        ++f;
        used = true;
        FormatConversion(out, spec, arg);
    }
}

FormatArg SignedArg(int64_t v) {
    FormatArg a{FormatArg::kSigned};
    a.i = v;
    return a;
}

FormatArg UnsignedArg(uint64_t v) {
    FormatArg a{FormatArg::kUnsignedArg};
    a.u = v;
    return a;
}

// Sets result to a bool from a comparison, or fails when the kinds do not compare.
template <typename Pred>
bool Relation(const Variant& a, const Variant& b, Variant& result, Pred pred) {
    int32_t cmp = 0;
    // Pairs that Compare rejects, such as a string against a number, fail and leave result
    // untouched.
    if (!Variant::Compare(a, b, cmp)) return false;
    result.SetBool(pred(cmp) ? 1 : 0);
    return true;
}

// Mul, Add and Sub share their kind rules; op works on reals or on 32-bit patterns.
template <typename RealOp, typename BitsOp>
bool Arithmetic(const Variant& a, const Variant& b, Variant& result, RealOp real_op,
                BitsOp bits_op) {
    // Any real makes the result real; otherwise any unsigned makes it unsigned; int and bool give
    // int. Integer work wraps modulo 2^32: kIntMax + 1 gives kIntMin.
    int32_t ka = a.GetKind(), kb = b.GetKind();
    if (!IsNumeric(ka) || !IsNumeric(kb)) return false;
    if (ka == Variant::kReal || kb == Variant::kReal) {
        result.SetReal(real_op(Real(a), Real(b)));
    } else if (ka == Variant::kUnsigned || kb == Variant::kUnsigned) {
        result.SetUnsigned(bits_op(Bits(a), Bits(b)));
    } else {
        result.SetInt(AsSigned(bits_op(Bits(a), Bits(b))));
    }
    return true;
}

template <typename BitsOp>
bool Bitwise(const Variant& a, const Variant& b, Variant& result, BitsOp op) {
    if (!IsInteger(a.GetKind()) || !IsInteger(b.GetKind())) return false;
    uint32_t bits = op(Bits(a), Bits(b));
    // The result is int only when both operands are int; int with unsigned gives unsigned.
    if (a.GetKind() == Variant::kInt && b.GetKind() == Variant::kInt) {
        result.SetInt(AsSigned(bits));
    } else {
        result.SetUnsigned(bits);
    }
    return true;
}

template <typename Op>
bool Logical(const Variant& a, const Variant& b, Variant& result, Op op) {
    // Bool operands are accepted here; a real is true when non-zero, and the result is a bool: 2
    // && 0.5 gives 1.
    if (!IsNumeric(a.GetKind()) || !IsNumeric(b.GetKind())) return false;
    bool ta = false, tb = false;
    a.ToBool(ta);
    b.ToBool(tb);
    result.SetBool(op(ta, tb) ? 1 : 0);
    return true;
}

template <typename T>
int32_t ThreeWay(T x, T y) {
    // Uses only <, so NaN on either side yields 0.
    return x < y ? -1 : (y < x ? 1 : 0);
}

}  // namespace

Variant::Variant(const Variant& other) { CopyFrom(other); }

// Takes over the buffer and leaves other empty, so its destructor frees nothing.
Variant::Variant(Variant&& other) noexcept
    : kind_(other.kind_), value_(other.value_), size_(other.size_) {
    other.kind_ = kEmpty;
    other.value_.r = 0.0;
    other.size_ = 0;
}

Variant& Variant::operator=(const Variant& other) {
    Assign(other);
    return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
    if (this != &other) {
        // Releases this value's own buffer before taking over the other's.
        FreeOwned();
        kind_ = other.kind_;
        value_ = other.value_;
        size_ = other.size_;
        other.kind_ = kEmpty;
        other.value_.r = 0.0;
        other.size_ = 0;
    }
    return *this;
}

Variant::~Variant() { FreeOwned(); }

// Resets to empty after releasing, so a later read of the old kind cannot reach the freed buffer.
void Variant::FreeOwned() {
    if (kind_ == kString) delete[] value_.s;
    if (kind_ == kBytes) delete[] value_.x;
    kind_ = kEmpty;
    value_.r = 0.0;
    size_ = 0;
}

// String and byte buffers are deep-copied through the setters so two values never share one; other
// kinds copy the union and size as they are.
void Variant::CopyFrom(const Variant& other) {
    if (other.kind_ == kString) {
        SetString(other.value_.s);
    } else if (other.kind_ == kBytes) {
        SetBytes(other.value_.x, other.size_);
    } else {
        kind_ = other.kind_;
        value_ = other.value_;
        size_ = other.size_;
    }
}

void Variant::Assign(const Variant& other) {
    // Without this check FreeOwned would release the buffer before CopyFrom reads it.
    if (this == &other) return;
    FreeOwned();
    CopyFrom(other);
}

void Variant::Clear() { FreeOwned(); }

void Variant::SetBool(int32_t value) {
    FreeOwned();
    kind_ = kBool;
    // Any int is stored; readers test it against zero, so 2 counts as true.
    value_.b = value;
    size_ = 4;
}

void Variant::SetInt(int32_t value) {
    FreeOwned();
    kind_ = kInt;
    value_.i = value;
    size_ = 4;
}

void Variant::SetUnsigned(uint32_t value) {
    FreeOwned();
    kind_ = kUnsigned;
    value_.u = value;
    size_ = 4;
}

void Variant::SetReal(double value) {
    FreeOwned();
    kind_ = kReal;
    value_.r = value;
    size_ = 8;
}

// Copies the text with its terminator, and size_ counts it: "ab" gives 3. Null text gives a string
// kind with a null pointer and size 0, which ToText and Compare read as empty.
void Variant::SetString(const char* text) {
    char* copy = nullptr;
    int32_t size = 0;
    if (text != nullptr) {
        size_t n = std::strlen(text) + 1;
        copy = new char[n];
        std::memcpy(copy, text, n);
        size = static_cast<int32_t>(n);
    }
    FreeOwned();  // after the copy: text may be this value's own
    kind_ = kString;
    value_.s = copy;
    size_ = size;
}

void Variant::SetBytes(const void* bytes, int32_t count) {
    uint8_t* copy = nullptr;
    // A negative count or null bytes store an empty byte value.
    if (count < 0 || bytes == nullptr) count = 0;
    if (count > 0) {
        copy = new uint8_t[static_cast<size_t>(count)];
        std::memcpy(copy, bytes, static_cast<size_t>(count));
    }
    FreeOwned();
    kind_ = kBytes;
    value_.x = copy;
    size_ = count;
}

char Variant::TypeLetter() const {
    // Kinds outside kEmpty..kPointer give '0' instead of indexing past kTypeString.
    return kind_ >= kEmpty && kind_ <= kPointer ? kTypeString[kind_] : '0';
}

// Fails and leaves out unchanged for empty, string, bytes and pointer; unsigned values above
// kIntMax wrap: 3000000000 gives -1294967296.
bool Variant::ToInt(int32_t& out) const {
    switch (kind_) {
    case kBool: out = value_.b != 0 ? 1 : 0; return true;
    case kInt: out = value_.i; return true;
    case kUnsigned: out = AsSigned(value_.u); return true;
    case kReal: out = RealToInt(value_.r); return true;
    default: return false;
    }
}

bool Variant::ToUnsigned(uint32_t& out) const {
    switch (kind_) {
    case kBool: out = value_.b != 0 ? 1u : 0u; return true;
    // Int -1 gives 4294967295.
    case kInt: out = static_cast<uint32_t>(value_.i); return true;
    case kUnsigned: out = value_.u; return true;
    case kReal: out = RealToUnsigned(value_.r); return true;
    default: return false;
    }
}

bool Variant::ToReal(double& out) const {
    switch (kind_) {
    case kBool: out = value_.b != 0 ? 1.0 : 0.0; return true;
    case kInt: out = static_cast<double>(value_.i); return true;
    case kUnsigned: out = static_cast<double>(value_.u); return true;
    case kReal: out = value_.r; return true;
    default: return false;
    }
}

bool Variant::ToBool(bool& out) const {
    switch (kind_) {
    case kBool: out = value_.b != 0; return true;
    case kInt: out = value_.i != 0; return true;
    case kUnsigned: out = value_.u != 0; return true;
    case kReal: out = !(value_.r == 0.0); return true;  // NaN is true
    default: return false;
    }
}

// A caller format applies to int, unsigned, real and each byte, never to bool, string or pointer;
// the real default prints four decimals, so 2.5 gives "2.5000".
void Variant::ToText(std::string& out, const char* format) const {
    out.clear();
    switch (kind_) {
    case kBool: out = value_.b != 0 ? "1" : "0"; break;
    case kInt: FormatValue(out, format != nullptr ? format : "%d", SignedArg(value_.i)); break;
    case kUnsigned:
        FormatValue(out, format != nullptr ? format : "%lu", UnsignedArg(value_.u));
        break;
    case kReal: {
        FormatArg arg{FormatArg::kRealArg};
        arg.r = value_.r;
        FormatValue(out, format != nullptr ? format : "%.4lf", arg);
        break;
    }
    case kString:
        if (value_.s != nullptr) out = value_.s;
        break;
    case kBytes:
        // Each byte is formatted and appended in order: {0x0A, 0xFF} gives "0AFF".
        for (int32_t n = 0; n < size_; ++n) {
            FormatValue(out, format != nullptr ? format : "%02X", UnsignedArg(value_.x[n]));
        }
        break;
    case kPointer: {
        FormatArg arg{FormatArg::kPointerArg};
        arg.p = value_.p;
        FormatValue(out, "%p", arg);
        break;
    }
    default: break;
    }
}

bool Variant::Compare(const Variant& a, const Variant& b, int32_t& out) {
    // A string compares only with another string; against anything else the comparison fails.
    if (a.kind_ == kString || b.kind_ == kString) {
        if (a.kind_ != kString || b.kind_ != kString) return false;
        const char* x = a.value_.s != nullptr ? a.value_.s : "";
        const char* y = b.value_.s != nullptr ? b.value_.s : "";
        int c = std::strcmp(x, y);  // strcmp compares as unsigned bytes
        out = c < 0 ? -1 : (c > 0 ? 1 : 0);
        return true;
    }
    if (a.kind_ == kReal || b.kind_ == kReal) {
        double x = 0.0, y = 0.0;
        if (!a.ToReal(x) || !b.ToReal(y)) return false;
        out = ThreeWay(x, y);  // NaN on either side compares equal
        return true;
    }
    // Int against unsigned is settled by sign first, so int -1 is less than unsigned 0 instead of
    // wrapping to 4294967295.
    if (a.kind_ == kInt) {
        if (b.kind_ == kUnsigned) {
            out = a.value_.i < 0 ? -1 : ThreeWay(static_cast<uint32_t>(a.value_.i), b.value_.u);
            return true;
        }
        int32_t y = 0;
        if (!b.ToInt(y)) return false;
        out = ThreeWay(a.value_.i, y);
        return true;
    }
    if (a.kind_ == kUnsigned) {
        if (b.kind_ == kInt) {
            out = b.value_.i < 0 ? 1 : ThreeWay(a.value_.u, static_cast<uint32_t>(b.value_.i));
            return true;
        }
        uint32_t y = 0;
        if (!b.ToUnsigned(y)) return false;
        out = ThreeWay(a.value_.u, y);
        return true;
    }
    // A bool on the left compares as int32; empty, bytes or pointer on either side make ToInt
    // fail.
    int32_t x = 0, y = 0;
    if (!a.ToInt(x) || !b.ToInt(y)) return false;
    out = ThreeWay(x, y);
    return true;
}

bool Variant::Mul(const Variant& a, const Variant& b, Variant& result) {
    return Arithmetic(
        a, b, result, [](double x, double y) { return x * y; },
        [](uint32_t x, uint32_t y) { return x * y; });
}

bool Variant::Add(const Variant& a, const Variant& b, Variant& result) {
    return Arithmetic(
        a, b, result, [](double x, double y) { return x + y; },
        [](uint32_t x, uint32_t y) { return x + y; });
}

bool Variant::Sub(const Variant& a, const Variant& b, Variant& result) {
    return Arithmetic(
        a, b, result, [](double x, double y) { return x - y; },
        [](uint32_t x, uint32_t y) { return x - y; });
}

bool Variant::Div(const Variant& a, const Variant& b, Variant& result) {
    int32_t ka = a.kind_, kb = b.kind_;
    if (!IsNumeric(ka)) return false;
    // The divisor must be int, unsigned or real; a bool divisor is refused.
    if (kb != kInt && kb != kUnsigned && kb != kReal) return false;
    if (kb == kReal) {
        double d = b.value_.r;
        // A real divisor within 1e-12 of zero counts as zero, so dividing by 1e-13 fails.
        if (d > -1e-12 && d < 1e-12) return false;
    } else if (Bits(b) == 0) {
        return false;
    }
    // A bool dividend always divides in reals: true / 2 gives 0.5.
    if (ka == kReal || kb == kReal || ka == kBool) {
        double x = Real(a);
        // A false dividend gives 0.0 whatever the divisor (not -0.0 or NaN).
        result.SetReal(ka == kBool && x == 0.0 ? 0.0 : x / Real(b));
        return true;
    }
    uint32_t divisor = Bits(b);
    // The result kind follows the dividend; integer division truncates toward zero, so -7 / 2
    // gives -3.
    if (ka == kInt) {
        int32_t x = a.value_.i, y = AsSigned(divisor);
        // kIntMin / -1 overflows int32 and is given as kIntMin instead.
        result.SetInt(x == kIntMin && y == -1 ? kIntMin : x / y);
    } else {
        result.SetUnsigned(a.value_.u / divisor);
    }
    return true;
}

bool Variant::Mod(const Variant& a, const Variant& b, Variant& result) {
    if (!IsInteger(a.kind_) || !IsInteger(b.kind_)) return false;
    uint32_t divisor = Bits(b);
    if (divisor == 0) return false;
    if (a.kind_ == kInt) {
        int32_t x = a.value_.i, y = AsSigned(divisor);
        // Any x % -1 is 0; the special case keeps kIntMin % -1, which overflows, from being
        // evaluated. Otherwise the sign follows the dividend: -7 % 3 gives -1.
        result.SetInt(y == -1 ? 0 : x % y);
    } else {
        result.SetUnsigned(a.value_.u % divisor);
    }
    return true;
}

bool Variant::Bitleft(const Variant& a, const Variant& b, Variant& result) {
    if (!IsInteger(a.kind_) || !IsInteger(b.kind_)) return false;
    // The shift count is taken mod 32 so no shift is undefined: shifting by 33 shifts by 1. The
    // result kind follows the left operand.
    uint32_t bits = Bits(a) << (Bits(b) & 31u);
    if (a.kind_ == kInt)
        result.SetInt(AsSigned(bits));
    else
        result.SetUnsigned(bits);
    return true;
}

bool Variant::Bitright(const Variant& a, const Variant& b, Variant& result) {
    if (!IsInteger(a.kind_) || !IsInteger(b.kind_)) return false;
    // Same count rule; an int operand keeps its sign, so -8 >> 1 gives -4.
    uint32_t count = Bits(b) & 31u;
    if (a.kind_ == kInt)
        result.SetInt(a.value_.i >> count);  // arithmetic since C++20
    else
        result.SetUnsigned(a.value_.u >> count);
    return true;
}

bool Variant::LT(const Variant& a, const Variant& b, Variant& result) {
    return Relation(a, b, result, [](int32_t c) { return c < 0; });
}
bool Variant::GT(const Variant& a, const Variant& b, Variant& result) {
    return Relation(a, b, result, [](int32_t c) { return c > 0; });
}
bool Variant::LE(const Variant& a, const Variant& b, Variant& result) {
    return Relation(a, b, result, [](int32_t c) { return c <= 0; });
}
bool Variant::GE(const Variant& a, const Variant& b, Variant& result) {
    return Relation(a, b, result, [](int32_t c) { return c >= 0; });
}
// EQ and NE go through Compare as well, so comparing a string with a number fails rather than
// giving false.
bool Variant::EQ(const Variant& a, const Variant& b, Variant& result) {
    return Relation(a, b, result, [](int32_t c) { return c == 0; });
}
bool Variant::NE(const Variant& a, const Variant& b, Variant& result) {
    return Relation(a, b, result, [](int32_t c) { return c != 0; });
}

bool Variant::BitAnd(const Variant& a, const Variant& b, Variant& result) {
    return Bitwise(a, b, result, [](uint32_t x, uint32_t y) { return x & y; });
}
bool Variant::BitXor(const Variant& a, const Variant& b, Variant& result) {
    return Bitwise(a, b, result, [](uint32_t x, uint32_t y) { return x ^ y; });
}
// A bool operand fails here, unlike in arithmetic.
bool Variant::BitOr(const Variant& a, const Variant& b, Variant& result) {
    return Bitwise(a, b, result, [](uint32_t x, uint32_t y) { return x | y; });
}

bool Variant::LogAnd(const Variant& a, const Variant& b, Variant& result) {
    return Logical(a, b, result, [](bool x, bool y) { return x && y; });
}
bool Variant::LogOr(const Variant& a, const Variant& b, Variant& result) {
    return Logical(a, b, result, [](bool x, bool y) { return x || y; });
}

}  // namespace variant
