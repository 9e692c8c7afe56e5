// Several threads of one client, each with objects of its own: activation,
// the shared class factories and the reference counts must hold up.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/activation.h"
#include "tests/automation/support/server_fixture.h"

namespace {

using namespace com;

class ThreadsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_EQ(Register(), S_OK);
    }

    // Runs `body` on `count` threads released together; counts their failures.
    template <class F>
    static int OnThreads(int count, F body) {
        std::atomic<int> ready{0};
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < count; ++t)
            threads.emplace_back([&, t] {
                ++ready;
                while (ready.load() < count) std::this_thread::yield();
                failures += body(t);
            });
        for (std::thread& th : threads) th.join();
        return failures.load();
    }
};

TEST_F(ThreadsTest, EachThreadCreatesUsesAndReleasesItsOwnObjects) {
    int failures = OnThreads(4, [](int t) {
        int bad = 0;
        for (int i = 0; i < 200; ++i) {
            Dispatch obj, ctic;
            if (Failed(Dispatch::Create("VexoGenServer.VexoDsmObject", obj)) ||
                Failed(Dispatch::Create("VexoGenServer.VexoDsmCharacteristic", ctic))) {
                ++bad;
                continue;
            }
            const std::string name = "T" + std::to_string(t) + "_" + std::to_string(i);
            obj.Put("Name", name);
            ctic.Put("Name", "module");
            obj.Call("addCharacteristic", {ctic.get()});
            Variant got, chars, count;
            obj.Get("Name", got);
            obj.Get("Characteristics", chars);
            Dispatch coll;
            Dispatch::From(chars, coll);
            coll.Get("Count", count);
            if (got.Text() != name || count.Long() != 1) ++bad;
        }
        return bad;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(CanUnloadNow(), S_OK);  // every object is gone
}

TEST_F(ThreadsTest, ProgIdsResolveFromManyThreadsAtOnce) {
    // The test's own registry is new to activation: the first lookups of
    // every thread find it unread.
    const CLSID engine = GuidLiteral("{6DB1506F-E08F-11D2-ADA3-00105AA19B95}");
    int failures = OnThreads(8, [&](int) {
        int bad = 0;
        for (int i = 0; i < 100; ++i) {
            CLSID got{};
            if (CLSIDFromProgID("VexoGenServer.VexoEngine", &got) != S_OK || got != engine) ++bad;
        }
        return bad;
    });
    EXPECT_EQ(failures, 0);
}

}  // namespace
