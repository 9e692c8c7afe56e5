/*
 * Checks PtrTable<int64_t>, keyed by pointers, against std::unordered_map over 400000 random steps
 * with a fixed seed, so a failure repeats. About a third of the steps remove a key with Take,
 * which must report whether it was present; the rest Put the step number. Every one of the 50000
 * possible keys is then looked up. ForEach must visit exactly the stored pairs, and Free must
 * leave the table empty.
 */
#include "foundation/ptr_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// Random adds, replacements and removals against a standard map, past several growths
// and in probe runs that removals shift.
TEST(PtrTable, AgreesWithAStandardMap) {
    static char objects[50000];
    PtrTable<int64_t> table;
    std::unordered_map<const void*, int64_t> expected;
    std::mt19937 random(7);
    for (int step = 0; step < 400000; ++step) {
        const void* key = &objects[random() % sizeof objects];
        if (random() % 3 == 0) {
            int64_t out = -1;
            const bool had = expected.erase(key) != 0;
            ASSERT_EQ(table.Take(key, &out), had);
        } else {
            table.Put(key, step);
            expected[key] = step;
        }
    }
    ASSERT_EQ(table.Count(), expected.size());
    int wrong = 0;
    for (const char& c : objects) {
        const int64_t* found = table.Find(&c);
        auto it = expected.find(&c);
        // Counts a wrong result when the table finds a key the map lacks, misses one it has, or
        // holds a different value.
        wrong += it == expected.end() ? found != nullptr : !found || *found != it->second;
    }
    EXPECT_EQ(wrong, 0);
    size_t visited = 0;
    table.ForEach([&](const void* key, int64_t value) {
        ++visited;
        EXPECT_EQ(expected.at(key), value);
    });
    EXPECT_EQ(visited, expected.size());
    table.Free();
    EXPECT_TRUE(table.Empty());
    EXPECT_EQ(table.Find(&objects[0]), nullptr);
    EXPECT_FALSE(table.Take(&objects[0]));
}

}  // namespace
