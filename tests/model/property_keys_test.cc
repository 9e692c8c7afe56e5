/*
 * Checks the fixed table of property keys. Each DsmKey maps to one interned key whose text matches
 * the table and which maps back to the same enum value. Interning a string at run time yields that
 * same key only for the exact, case-sensitive spelling.
 */
#include "model/property_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(PropertyKeys, TableHas108DistinctKeysInternedOnce) {
    std::set<const AString*> handles;
    for (int i = 0; i < static_cast<int>(DsmKey::Count); ++i) {
        const DsmKey k = static_cast<DsmKey>(i);
        const IStr& key = Key(k);
        EXPECT_STREQ(key.Text(), DsmPropertyKeys::Text(k));
        EXPECT_EQ(KeyOf(key), k) << key.Text();
        handles.insert(key.Handle());
    }
    // Handles are compared by address, so 108 entries prove each key is interned exactly once; a
    // key interned twice would leave fewer distinct handles than table rows.
    EXPECT_EQ(handles.size(), 108u);
}

TEST(PropertyKeys, RunTimeInterningFindsTheTableKey) {
    struct Case {
        const char* text;
        DsmKey expected;
    };
    const Case cases[] = {
        {"kind", DsmKey::kind},
        {"rtype.kind", DsmKey::rtype_kind},
        {"descendents", DsmKey::descendents},
        {"is_model", DsmKey::is_model},
        {"action", DsmKey::action},
        {"model", DsmKey::model},
        {"Kind", DsmKey::None},         // keys are case-sensitive
        {"descendants", DsmKey::None},  // only the table's spelling is a key
        {"new_assignment", DsmKey::None},
        {"", DsmKey::None},
    };
    for (const Case& c : cases) {
        const IStr key(c.text);
        EXPECT_EQ(KeyOf(key), c.expected) << c.text;
        if (c.expected != DsmKey::None) {
            EXPECT_TRUE(key == Key(c.expected)) << c.text;
        }
    }
    // A default-constructed IStr must also map to None rather than to any table key.
    EXPECT_EQ(KeyOf(IStr()), DsmKey::None);
}
