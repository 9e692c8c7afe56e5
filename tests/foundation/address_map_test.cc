#include "foundation/address_map.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>

namespace {

// Keys of two addresses that share either half, past several growths: each pair keeps its
// own value, values that own memory move along, and Clear empties the map for reuse.
TEST(AddressMap, PairsAgreeWithAStandardMapAcrossGrowthsAndClear) {
    static char objects[300];
    AddressMap<std::unique_ptr<std::string>, 2> map;
    std::map<std::pair<const void*, const void*>, std::string> expected;
    std::mt19937 random(11);
    for (int round = 0; round < 2; ++round) {
        for (int step = 0; step < 20000; ++step) {
            const void* a = &objects[random() % 100];
            const void* b = &objects[random() % sizeof objects];
            bool added = false;
            std::unique_ptr<std::string>& value = map.At({a, b}, &added);
            ASSERT_EQ(added, expected.count({a, b}) == 0);
            if (added) value = std::make_unique<std::string>(std::to_string(step));
            expected.emplace(std::pair{a, b}, *value);
        }
        ASSERT_EQ(map.Count(), expected.size());
        int wrong = 0;
        for (const auto& [key, text] : expected) {
            const std::unique_ptr<std::string>* found = map.Find({key.first, key.second});
            wrong += !found || **found != text;
        }
        EXPECT_EQ(wrong, 0);
        // Swapped halves are another key.
        EXPECT_EQ(map.Find({&objects[200], &objects[0]}), nullptr);
        size_t visited = 0;
        map.ForEach([&](std::unique_ptr<std::string>& v) { visited += v != nullptr; });
        EXPECT_EQ(visited, expected.size());
        map.Clear();
        expected.clear();
        EXPECT_EQ(map.Count(), 0u);
        EXPECT_EQ(map.Find({&objects[0], &objects[0]}), nullptr);
    }
}

}  // namespace
