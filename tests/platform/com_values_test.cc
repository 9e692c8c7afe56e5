/*
 * Tests the COM value helpers: GUID parsing and formatting, length-prefixed BSTR strings and their
 * narrowing to bytes, VARIANT coercion, equality and clearing, and the RefCount counter. Text,
 * Long and Real build VARIANTs that the caller owns. The coercion loop clears every input and
 * output, so the BSTRs made by BstrFromNarrow are freed.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace {

using namespace com;

// Accepts the braced 8-4-4-4-12 hex form in either case. data1 and data2 are read as numbers, and
// data4 holds the last eight bytes in text order, so data4[0] is B3 and data4[7] is 91.
TEST(Guid, ParsesEitherCaseAndFormatsUpperCase) {
    GUID g;
    ASSERT_TRUE(ParseGuid("{fd1cef59-4eea-419c-b38c-00a58a3cbb91}", g));
    EXPECT_EQ(g.data1, 0xFD1CEF59u);
    EXPECT_EQ(g.data2, 0x4EEA);
    EXPECT_EQ(g.data4[0], 0xB3);
    EXPECT_EQ(g.data4[7], 0x91);
    EXPECT_EQ(FormatGuid(g), "{FD1CEF59-4EEA-419C-B38C-00A58A3CBB91}");
    // The bad inputs are: empty, no braces, one digit short, a non-hex digit, a wrong separator,
    // and trailing text.
    for (const char* bad :
         {"", "FD1CEF59-4EEA-419C-B38C-00A58A3CBB91", "{FD1CEF59-4EEA-419C-B38C-00A58A3CBB9}",
          "{FD1CEF59-4EEA-419C-B38C-00A58A3CBB9G}", "{FD1CEF59+4EEA-419C-B38C-00A58A3CBB91}",
          "{FD1CEF59-4EEA-419C-B38C-00A58A3CBB91}x"}) {
        GUID before = g;
        EXPECT_FALSE(ParseGuid(bad, g)) << bad;
        // A failed parse leaves g as it was, so nothing may be stored until the whole text has
        // been checked.
        EXPECT_EQ(g, before);
    }
}

TEST(Bstr, LengthPrefixEmbeddedNullsAndNarrowRoundTrip) {
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    const char16_t text[] = {u'a', 0, u'b'};
    // The length is stored in the prefix and counts char16_t units, so the embedded null is kept
    // and SysStringLen gives 3.
    BSTR s = SysAllocStringLen(text, 3);
    EXPECT_EQ(SysStringLen(s), 3u);
    // One terminating null follows the counted units.
    EXPECT_EQ(s[3], 0);
    EXPECT_EQ(NarrowFromBstr(s), "a");  // puts stop at the first null character
    EXPECT_EQ(NarrowFromBstrWhole(s), std::string("a\0b", 3));
    SysFreeString(s);

    // Bstr widens each byte to one unit of the same value, so 0xE9 becomes 0x00E9, and narrow()
    // maps it back; any byte string round-trips.
    std::string bytes = "x\xE9\xFF\x01";
    Bstr b(bytes);
    EXPECT_EQ(SysStringLen(b.get()), 4u);
    EXPECT_EQ(b.get()[1], 0xE9);
    EXPECT_EQ(b.narrow(), bytes);
    const char16_t wide[] = {u'A', 0x20AC, 0};
    // 0x20AC is above 0xFF and has no byte, so it narrows to ?.
    EXPECT_EQ(NarrowFromBstr(wide), "A?");
    EXPECT_EQ(NarrowFromBstr(nullptr), "");
}

// The caller owns the result and must VariantClear it; only Text allocates, through
// BstrFromNarrow.
VARIANT Text(const char* s) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = BstrFromNarrow(s);
    return v;
}

VARIANT Long(std::int32_t n) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = n;
    return v;
}

VARIANT Real(double d) {
    VARIANT v;
    v.vt = VT_R8;
    v.dblVal = d;
    return v;
}

// For a success, text is the result turned back to text by a second change to VT_BSTR; for a
// failure it is empty.
TEST(Variant, CoercionsThatInvokeNeeds) {
    struct Case {
        VARIANT in;
        VARTYPE to;
        HRESULT hr;
        std::string text;  // the result as text when it converted
    };
    VARIANT empty, null;
    null.vt = VT_NULL;
    VARIANT boolean;
    boolean.vt = VT_BOOL;
    boolean.boolVal = VARIANT_TRUE;
    // Text is trimmed of blanks before conversion, and halves round to even. 99999999999 overflows
    // VT_I4, 70000 overflows VT_I2 whose top is 32767, and -1 has no VT_UI4 value. True becomes
    // -1, an empty VARIANT becomes empty text or 0, and VT_NULL is a mismatch.
    Case cases[] = {
        {Text("42"), VT_I4, S_OK, "42"},
        {Text("  -7 "), VT_I4, S_OK, "-7"},
        {Text("2.5"), VT_I4, S_OK, "2"},  // half to even
        {Text("3.5"), VT_I4, S_OK, "4"},
        {Text("x1"), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {Text(""), VT_I4, DISP_E_TYPEMISMATCH, ""},
        {Text("99999999999"), VT_I4, DISP_E_OVERFLOW, ""},
        {Text("70000"), VT_I2, DISP_E_OVERFLOW, ""},
        {Text("TRUE"), VT_BOOL, S_OK, "-1"},
        {Long(-1), VT_UI4, DISP_E_OVERFLOW, ""},
        {Long(12), VT_BSTR, S_OK, "12"},
        {Real(1.25), VT_BSTR, S_OK, "1.25"},
        {boolean, VT_BSTR, S_OK, "-1"},
        {boolean, VT_I4, S_OK, "-1"},
        {empty, VT_BSTR, S_OK, ""},
        {empty, VT_I4, S_OK, "0"},
        {null, VT_I4, DISP_E_TYPEMISMATCH, ""},
        {Long(1), VT_DISPATCH, DISP_E_TYPEMISMATCH, ""},
    };
    for (Case& c : cases) {
        VARIANT out;
        HRESULT hr = VariantChangeType(&out, &c.in, 0, c.to);
        EXPECT_EQ(hr, c.hr) << c.text << " to " << c.to;
        if (Succeeded(hr)) {
            EXPECT_EQ(out.vt, c.to);
            VARIANT t;
            ASSERT_EQ(VariantChangeType(&t, &out, 0, VT_BSTR), S_OK);
            EXPECT_EQ(NarrowFromBstrWhole(t.bstrVal), c.text);
            VariantClear(&t);
        } else {
            // A failed change leaves out as VT_EMPTY, so the VariantClear below has nothing to
            // free.
            EXPECT_EQ(out.vt, VT_EMPTY);
        }
        VariantClear(&out);
        // Frees the BSTR that Text allocated.
        VariantClear(&c.in);
    }

    // By-reference values are followed; the source may be the destination.
    std::int32_t n = 5;
    VARIANT ref;
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &n;
    // Source and destination are the same VARIANT, so the integer must be read through plVal
    // before ref becomes a VT_BSTR.
    ASSERT_EQ(VariantChangeType(&ref, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(NarrowFromBstr(ref.bstrVal), "5");
    VariantClear(&ref);

    // A by-reference value whose pointer is null is a pointer error.
    for (VARTYPE kind : {VT_I4, VT_R8, VT_BSTR, VT_DISPATCH, VT_VARIANT}) {
        VARIANT null;
        null.vt = VT_BYREF | kind;
        VARIANT out;
        EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_BSTR), E_POINTER) << kind;
        EXPECT_EQ(VariantCopyInd(&out, &null), E_POINTER) << kind;
        // out is set to VT_EMPTY even though both calls failed.
        EXPECT_EQ(out.vt, VT_EMPTY);
    }

    VARIANT bad;
    bad.vt = 0x0FFF;
    // VariantClear refuses a type it does not know instead of guessing what to free.
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantClear(nullptr), E_POINTER);
}

// Values of different types are never equal, even when they hold the same number, and text
// compares with case.
TEST(Variant, EqualityIsPerTypeAndCaseSensitive) {
    VARIANT a = Text("Abc"), b = Text("Abc"), c = Text("abc");
    EXPECT_TRUE(VariantEquals(a, b));
    EXPECT_FALSE(VariantEquals(a, c));
    VARIANT one = Long(1), real = Real(1.0);
    EXPECT_FALSE(VariantEquals(one, real));  // types differ
    EXPECT_TRUE(VariantEquals(one, Long(1)));
    VARIANT n1, n2;
    n1.vt = n2.vt = VT_NULL;
    // Two NULL values are equal.
    EXPECT_TRUE(VariantEquals(n1, n2));
    for (VARIANT* v : {&a, &b, &c}) VariantClear(v);
}

TEST(RefCount, NeverBelowZeroAndLastReleaseOnce) {
    RefCount r;
    bool last = false;
    // A Drop at zero stays at 0 and does not report a last release.
    EXPECT_EQ(r.Drop(last), 0u);
    EXPECT_FALSE(last);
    EXPECT_EQ(r.Add(), 1u);
    EXPECT_EQ(r.Add(), 2u);
    EXPECT_EQ(r.Drop(last), 1u);
    EXPECT_FALSE(last);
    // Only the Drop that brings the count from 1 to 0 sets last.
    EXPECT_EQ(r.Drop(last), 0u);
    EXPECT_TRUE(last);
    // Calls while the object is being destroyed change nothing.
    EXPECT_EQ(r.Add(), 1u);
    EXPECT_EQ(r.Drop(last), 0u);
    EXPECT_FALSE(last);
}

}  // namespace
