// Several threads of one client: each with objects of its own, activation,
// the shared class factories and the reference counts must hold up; calls
// that overlap, on one engine or on several, take turns and give what the
// same calls give one after the other.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "automation/class_table.h"
#include "platform/com/activation.h"
#include "tests/automation/support/server_fixture.h"

namespace {

using namespace com;

const char kTemplate[] =
    ".each_object\n"
    ".file <obj.name>.txt\n"
    ":object <obj.name>\n"
    ".each_attribute\n"
    ":  <attr.name> : <attr.kind>\n"
    ".end\n"
    ".end\n";

// The model file of thread `t`: every third one has a syntax error, whose
// message names the file.
std::string ModelFile(int t) {
    const std::string n = std::to_string(t);
    return "object F" + n + "\n  size" + n + (t % 3 == 1 ? " : ;\n" : " : int;\n") +
           "end;\nobject G" + n + " end;\n";
}

std::string ReadTree(const std::string& dir) {
    std::string out;
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files[std::filesystem::relative(e.path(), dir).string()] =
                TempDir::Read(e.path().string());
    for (const auto& [name, text] : files) out += "== " + name + "\n" + text;
    return out;
}

std::string Texts(const Dispatch& coll, const char* name) {
    Variant count;
    coll.Get("Count", count);
    std::string out;
    for (std::int32_t i = 1; i <= count.Long(); ++i) {
        Variant v, text;
        coll.Get("Item", v, {i});
        Dispatch item;
        Dispatch::From(v, item);
        item.Get(name, text);
        out += text.Text() + "\n";
    }
    return out;
}

class ThreadsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        ASSERT_EQ(Register(), S_OK);
    }

    Dispatch New(const char* cls) {
        Dispatch d;
        if (Failed(Dispatch::Create(std::string("VexoGenServer.") + cls, d))) ++creationFailures_;
        return d;
    }
    Dispatch Named(const char* cls, const std::string& name) {
        Dispatch d = New(cls);
        d.Put("Name", name);
        return d;
    }

    // The model thread `t` builds: every third one lacks a kind, which is
    // reported and generates nothing.
    Dispatch BuildModel(int t) {
        const std::string n = std::to_string(t);
        Dispatch model = New("VexoDsmObjectModel");
        model.Put("ModelName", "m" + n);
        for (const char* prefix : {"A", "B"}) {
            Dispatch obj = Named("VexoDsmObject", prefix + n);
            Dispatch attr = Named("VexoDsmAttribute", "x" + n);
            if (t % 3 != 2) attr.Put("Kind", "int");
            obj.Call("addAttribute", {attr.get()});
            model.Call("addObject", {obj.get()});
        }
        return model;
    }

    // What thread `t`'s calls on `engine` answer, in `rounds` rounds of a
    // Generate and a GenerateExternal: the results, the messages and, when
    // the engine is the thread's own, the files listed.
    std::string Calls(const Dispatch& engine, int t, int rounds, bool ownEngine) {
        const std::string file = dir_ / ("models/m" + std::to_string(t) + ".dsm");
        std::string out;
        for (int r = 0; r < rounds; ++r) {
            Dispatch model = BuildModel(t);
            for (int external = 0; external < 2; ++external) {
                Dispatch errors = New("VexoDsmObjCollection");
                const HRESULT hr = external ? engine.Call("GenerateExternal", {file, errors.get()})
                                            : engine.Call("Generate", {model.get(), errors.get()});
                out += std::to_string(hr) + "\n" + Texts(errors, "ErrorText");
                if (ownEngine) out += Texts(Child(engine, "GeneratedFiles"), "Filename");
            }
        }
        return out;
    }

    Dispatch NewEngine(const std::string& outdir) {
        Dispatch engine = New("VexoEngine");
        engine.Put("TemplatePath", dir_.Write("t.tem", kTemplate));
        engine.Put("OutputDirectory", dir_.Mkdir(outdir) + "/");
        return engine;
    }

    std::atomic<int> creationFailures_{0};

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

// Made on one thread while another generates: making an engine object
// writes nothing that the running generation reads.
TEST_F(ThreadsTest, EnginesAreMadeWhileAnotherThreadGenerates) {
    for (int t = 0; t < 2; ++t) dir_.Write("models/m" + std::to_string(t) + ".dsm", ModelFile(t));
    Dispatch engine = NewEngine("out");
    const std::string serial = Calls(engine, 0, 1, true);
    std::atomic<bool> done{false};
    int failures = OnThreads(4, [&](int t) {
        if (t == 0) {
            int bad = 0;
            for (int i = 0; i < 5; ++i) bad += Calls(engine, 0, 1, true) != serial;
            done = true;
            return bad;
        }
        int bad = 0;
        do {
            Dispatch made = New("VexoEngine");
            Variant target;
            if (made.Get("LanguageTarget", target) != S_OK || target.Text() != "c++") ++bad;
        } while (!done.load());
        return bad;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(creationFailures_.load(), 0);
}

// Eight threads generate at once, on one engine and on eight: the calls take
// turns, and each thread gets what the same calls give made one after the
// other, with the same files written.
TEST_F(ThreadsTest, OverlappingGenerationsGiveTheResultsOfSerialOnes) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 2;
    for (int t = 0; t < kThreads; ++t)
        dir_.Write("models/m" + std::to_string(t) + ".dsm", ModelFile(t));
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "one engine" : "eight engines");
        std::filesystem::remove_all(dir_ / "out");
        std::vector<Dispatch> engines;
        for (int t = 0; t < (shared ? 1 : kThreads); ++t)
            engines.push_back(NewEngine("out/e" + std::to_string(t)));
        auto engineOf = [&](int t) -> const Dispatch& { return engines[shared ? 0 : t]; };

        std::vector<std::string> serial(kThreads), overlapping(kThreads);
        for (int t = 0; t < kThreads; ++t) serial[t] = Calls(engineOf(t), t, kRounds, !shared);
        const std::string serialFiles = ReadTree(dir_ / "out");
        std::filesystem::remove_all(dir_ / "out");
        for (int t = 0; t < (shared ? 1 : kThreads); ++t) dir_.Mkdir("out/e" + std::to_string(t));

        OnThreads(kThreads, [&](int t) {
            overlapping[t] = Calls(engineOf(t), t, kRounds, !shared);
            return 0;
        });
        for (int t = 0; t < kThreads; ++t) EXPECT_EQ(overlapping[t], serial[t]) << "thread " << t;
        EXPECT_EQ(ReadTree(dir_ / "out"), serialFiles);
        // The runs reported and generated: the comparison is of something.
        EXPECT_NE(serial[1].find("Syntax error in model"), std::string::npos) << serial[1];
        EXPECT_NE(serialFiles.find(shared ? "== e0/A7.txt" : "== e7/A7.txt"), std::string::npos);
    }
    EXPECT_EQ(creationFailures_.load(), 0);
}

// A collection of the client's own that reads every message it is given
// through the server: a call of the server that calls back into it from the
// same thread does not wait for itself.
class ReadingCollection final : public IDispatch {
public:
    HRESULT QueryInterface(const IID& iid, void** out) override {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch &&
            iid != vexo::automation::Class(vexo::automation::ClassId::kVexoDsmObjCollection).iid)
            return E_NOINTERFACE;
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override { return --refs_; }  // on the test's stack
    HRESULT GetTypeInfoCount(std::uint32_t* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, char16_t**, std::uint32_t, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, const IID&, LCID, std::uint16_t, DISPPARAMS* params, VARIANT*,
                   EXCEPINFO*, std::uint32_t*) override {
        if (id != 3 || params->cArgs != 1) return DISP_E_MEMBERNOTFOUND;  // AddItem only
        Variant item;
        VariantCopy(&item.raw(), &params->rgvarg[0]);
        Dispatch error;
        Variant text;
        if (Dispatch::From(item, error) == S_OK && error.Get("ErrorText", text) == S_OK)
            texts += text.Text() + "\n";
        return S_OK;
    }

    std::string texts;

private:
    std::atomic<std::uint32_t> refs_{1};
};

TEST_F(ThreadsTest, ACallThatCallsBackIntoTheServerDoesNotWaitForItself) {
    std::vector<Dispatch> engines;
    for (int t = 0; t < 2; ++t) engines.push_back(NewEngine("out/e" + std::to_string(t)));
    ReadingCollection sinks[2];
    int failures = OnThreads(2, [&](int t) {
        Dispatch model = BuildModel(2);  // lacks two kinds
        const HRESULT hr = engines[t].Call("Generate", {model.get(), &sinks[t]});
        return hr != S_FALSE;
    });
    EXPECT_EQ(failures, 0);
    for (const ReadingCollection& sink : sinks)
        EXPECT_EQ(sink.texts,
                  "**ERROR VexoDsmAttribute found without a kind\n"
                  "**ERROR VexoDsmAttribute found without a kind\n");
}

}  // namespace
