/*
 * Implements the scanning helpers of CharSet and CharMap, and defines the engine's shared sets and
 * maps as constexpr objects, each handed out by reference through an accessor. The tables are
 * built at compile time from literal member lists, some as unions of others. So no initialisation
 * order applies when a static initialiser calls an accessor.
 */
#include "foundation/charset.h"

#include <cstring>

const char* CharSet::Skip(const char* s) const {
    while (Contains(*s)) ++s;
    return s;
}

char* CharSet::Skip(char* s) const {
    while (Contains(*s)) ++s;
    return s;
}

const char* CharSet::Find(const char* s) const {
    while (*s && !Contains(*s)) ++s;
    return s;
}

char* CharSet::Find(char* s) const {
    while (*s && !Contains(*s)) ++s;
    return s;
}

int CharSet::FindLast(const char* begin, const char* end) const {
    // A given end is itself scanned first (inclusive); without it the scan starts at strlen - 1,
    // so "" gives -1 at once.
    int i = end ? static_cast<int>(end - begin) : static_cast<int>(std::strlen(begin)) - 1;
    while (i >= 0 && !Contains(begin[i])) --i;
    return i < 0 ? -1 : i;
}

int CharSet::SkipLast(const char* begin, const char* end) const {
    int i = end ? static_cast<int>(end - begin) : static_cast<int>(std::strlen(begin)) - 1;
    while (i >= 0 && Contains(begin[i])) --i;
    return i < 0 ? -1 : i;
}

char* CharMap::Translate(char* s) const {
    if (s)
        for (char* p = s; *p; ++p) *p = Map(*p);
    return s;
}

namespace {

constexpr const char kUpper[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char kLower[] = "abcdefghijklmnopqrstuvwxyz";
constexpr const char kDigits[] = "0123456789";
constexpr const char kWhite[] = " \n\t\v\b\r\f";

constexpr CharSet MakeAny() {
    // An empty set inverted holds every byte 1 .. 255, with NUL still excluded.
    CharSet s;
    s.Invert();
    return s;
}

constexpr CharSet kAnySet = MakeAny();
constexpr CharSet kUpperSet(kUpper);
constexpr CharSet kLowerSet(kLower);
constexpr CharSet kLetterSet = kUpperSet | kLowerSet;
constexpr CharSet kDigitSet(kDigits);
constexpr CharSet kWhiteSet(kWhite);
constexpr CharSet kNameStartSet = kLetterSet | CharSet("_");
constexpr CharSet kNameSet = kLetterSet | kDigitSet | CharSet("._");
constexpr CharSet kDsmWordSet = kNameSet | CharSet("-");
constexpr CharSet kCSpaceSet(" \t\n\v\f\r");
constexpr CharSet kPunctSet("~!@#$%^&*()+-={}[]:;'\"/.,<>?`|\\");
constexpr CharSet kPathSepSet("\\/");
constexpr CharSet kNumberSet = kDigitSet | CharSet(".");
constexpr CharSet kArgSepSet = kWhiteSet | CharSet("(),");
constexpr CharSet kAssignSepSet = kWhiteSet | CharSet("=");

constexpr CharMap kToUpper(kLower, kUpper);
constexpr CharMap kToLower(kUpper, kLower);
// from and to have equal length, so each of the three characters maps to a blank.
constexpr CharMap kParenCommaToBlank("(),", "   ");

}  // namespace

const CharSet& AnyCharSet() { return kAnySet; }
const CharSet& UpperCaseSet() { return kUpperSet; }
const CharSet& LowerCaseSet() { return kLowerSet; }
const CharSet& LetterSet() { return kLetterSet; }
const CharSet& DigitSet() { return kDigitSet; }
const CharSet& WhiteSpaceSet() { return kWhiteSet; }
const CharSet& NameStartSet() { return kNameStartSet; }
const CharSet& NameCharSet() { return kNameSet; }
const CharSet& DsmWordCharSet() { return kDsmWordSet; }
const CharSet& CSpaceSet() { return kCSpaceSet; }
const CharSet& PunctuationSet() { return kPunctSet; }
const CharSet& PathSeparatorSet() { return kPathSepSet; }
const CharSet& NumberSet() { return kNumberSet; }
const CharSet& ArgSeparatorSet() { return kArgSepSet; }
const CharSet& AssignSeparatorSet() { return kAssignSepSet; }

const CharMap& ToUpperMap() { return kToUpper; }
const CharMap& ToLowerMap() { return kToLower; }
const CharMap& ParenCommaToBlankMap() { return kParenCommaToBlank; }
