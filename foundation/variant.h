#pragma once

#include <cstdint>
#include <string>

namespace variant {

/// Tagged value computed on by the expression evaluator. Owns its text or byte block.
class Variant {
public:
    enum : int32_t {
        kEmpty = 0,
        kBool = 1,
        kInt = 2,
        kUnsigned = 3,
        kReal = 4,
        kString = 5,
        kBytes = 6,
        kPointer = 7,
    };
    /// Kind letters indexed by kind; the evaluator builds argument signatures from them.
    static constexpr const char kTypeString[] = "0BIDRSXP";

    Variant() = default;
    Variant(const Variant& other);
    Variant(Variant&& other) noexcept;
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept;
    virtual ~Variant();

    void Assign(const Variant& other);
    void Clear();

    void SetBool(int32_t value);
    void SetInt(int32_t value);
    void SetUnsigned(uint32_t value);
    void SetReal(double value);
    /// Heap copy of the text; a null pointer stores no text (size 0).
    void SetString(const char* text);
    /// Heap copy of count bytes; a negative count counts as 0.
    void SetBytes(const void* bytes, int32_t count);

    int32_t GetKind() const { return kind_; }
    int32_t GetSize() const { return size_; }
    /// The kind letter of "0BIDRSXP".
    char TypeLetter() const;

    // Getters without conversion: 0, 0.0 or null when the kind differs.
    int32_t GetBool() const { return kind_ == kBool ? value_.b : 0; }
    int32_t GetInt() const { return kind_ == kInt ? value_.i : 0; }
    uint32_t GetUnsigned() const { return kind_ == kUnsigned ? value_.u : 0; }
    double GetReal() const { return kind_ == kReal ? value_.r : 0.0; }
    const char* GetString() const { return kind_ == kString ? value_.s : nullptr; }
    const uint8_t* GetBytes() const { return kind_ == kBytes ? value_.x : nullptr; }

    // Conversions of bool, int, unsigned and real; false (out unchanged) for other kinds.
    bool ToInt(int32_t& out) const;
    bool ToUnsigned(uint32_t& out) const;
    bool ToReal(double& out) const;
    bool ToBool(bool& out) const;

    /// The value as text, formatted as in the "C" locale. The optional format is a
    /// printf-style conversion written in code (never taken from outside text); it is
    /// interpreted by our own formatter, so no format can read past the value.
    void ToText(std::string& out, const char* format = nullptr) const;

    /// Three-way comparison (-1, 0, 1); false when the kinds do not compare.
    static bool Compare(const Variant& a, const Variant& b, int32_t& out);

    // Binary operators: write result and return true, or return false when the kinds do
    // not combine or the operation is undefined. result may be a or b.
    static bool Mul(const Variant& a, const Variant& b, Variant& result);
    static bool Div(const Variant& a, const Variant& b, Variant& result);
    static bool Mod(const Variant& a, const Variant& b, Variant& result);
    static bool Add(const Variant& a, const Variant& b, Variant& result);
    static bool Sub(const Variant& a, const Variant& b, Variant& result);
    static bool Bitleft(const Variant& a, const Variant& b, Variant& result);
    static bool Bitright(const Variant& a, const Variant& b, Variant& result);
    static bool LT(const Variant& a, const Variant& b, Variant& result);
    static bool GT(const Variant& a, const Variant& b, Variant& result);
    static bool LE(const Variant& a, const Variant& b, Variant& result);
    static bool GE(const Variant& a, const Variant& b, Variant& result);
    static bool EQ(const Variant& a, const Variant& b, Variant& result);
    static bool NE(const Variant& a, const Variant& b, Variant& result);
    static bool BitAnd(const Variant& a, const Variant& b, Variant& result);
    static bool BitXor(const Variant& a, const Variant& b, Variant& result);
    static bool BitOr(const Variant& a, const Variant& b, Variant& result);
    static bool LogAnd(const Variant& a, const Variant& b, Variant& result);
    static bool LogOr(const Variant& a, const Variant& b, Variant& result);

private:
    void FreeOwned();
    void CopyFrom(const Variant& other);

    int32_t kind_ = kEmpty;
    union Cell {
        int32_t b;
        int32_t i;
        uint32_t u;
        double r;
        char* s;
        uint8_t* x;
        void* p;
    } value_{.r = 0.0};
    int32_t size_ = 0;
};

}  // namespace variant
