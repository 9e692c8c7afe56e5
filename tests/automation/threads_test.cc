// Several threads of one client: each with objects of its own, activation,
// the shared class factories and the reference counts must hold up; calls
// that overlap, on one engine or on several, take turns and give what the
// same calls give one after the other; a call that comes back on its own
// thread does not wait for itself, nor run a generation inside another;
// freeing unused libraries unloads none under a thread that makes or
// releases its objects.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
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
        for (int i = 0; i < 500; ++i) {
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

// An object of the client's own in front of one of the server's: it answers
// the interface of its class and passes every call on, after running `hook`
// whenever member `id` is called.
class Hooked final : public IDispatch {
public:
    static Dispatch Make(vexo::automation::ClassId cls, const Dispatch& inner, DISPID id,
                         std::function<void()> hook) {
        auto* object = new Hooked(vexo::automation::Class(cls).iid, inner, id, std::move(hook));
        Dispatch d(object);
        object->Release();
        return d;
    }

    HRESULT QueryInterface(const IID& iid, void** out) override {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != iid_) return E_NOINTERFACE;
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override {
        const std::uint32_t n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT GetTypeInfoCount(std::uint32_t* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID& riid, char16_t** names, std::uint32_t count, LCID lcid,
                          DISPID* ids) override {
        return inner_.get()->GetIDsOfNames(riid, names, count, lcid, ids);
    }
    HRESULT Invoke(DISPID id, const IID& riid, LCID lcid, std::uint16_t flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* excep, std::uint32_t* argErr) override {
        if (id == id_) hook_();
        return inner_.get()->Invoke(id, riid, lcid, flags, params, result, excep, argErr);
    }

private:
    Hooked(const IID& iid, const Dispatch& inner, DISPID id, std::function<void()> hook)
        : iid_(iid), inner_(inner), id_(id), hook_(std::move(hook)) {}
    ~Hooked() = default;

    IID iid_;
    Dispatch inner_;
    DISPID id_;
    std::function<void()> hook_;
    std::atomic<std::uint32_t> refs_{1};
};

class NestedCallTest : public ThreadsTest {
protected:
    void SetUp() override {
        ThreadsTest::SetUp();
        file_ =
            dir_.Write("warn.dsm", "object Motor\n  owner : ref Iten;\nend;\nobject Pump end;\n");
        inner_ = dir_.Write("inner.dsm", "object Inner end;\n");
        const std::string names =
            dir_.Write("names.tem", ".file names.txt\n.each_object\n:<obj.name>\n.end\n");
        for (Dispatch* e : {&engine_, &second_}) {
            *e = New("VexoEngine");
            e->Put("TemplatePath", names);
        }
        engine_.Put("OutputDirectory", dir_ / "out/");
        second_.Put("OutputDirectory", dir_ / "second/");
    }

    // The model of warn.dsm, built: its reference to Iten is warned about.
    Dispatch WarnModel() {
        Dispatch model = New("VexoDsmObjectModel");
        model.Put("ModelName", "warn");
        Dispatch motor = Named("VexoDsmObject", "Motor");
        Dispatch owner = Named("VexoDsmAttribute", "owner");
        owner.Put("Kind", "Iten");
        owner.Put("Mapping", "ref");
        motor.Call("addAttribute", {owner.get()});
        model.Call("addObject", {motor.get()});
        model.Call("addObject", {Named("VexoDsmObject", "Pump").get()});
        return model;
    }

    std::string file_, inner_;
    Dispatch engine_, second_;
};

// A generation or model read that calls back into the engine, from an object
// of the client's that it reads, for another generation or model read: the
// inner call is refused, on the same engine object as on another one, and
// the outer call gives what it gives without the inner one.
TEST_F(NestedCallTest, AGenerationOrReadAskedForDuringOneIsRefused) {
    using vexo::automation::ClassId;
    // Each inner call: its result and reason, and what it left in the
    // collection or model it was given.
    struct Inner {
        const char* member;
        std::function<std::string(const Dispatch& engine)> call;
    };
    auto answer = [](HRESULT hr, CallError e, const Dispatch& filled) {
        Variant count;
        filled.Get("Count", count);
        return std::to_string(hr) + " " + std::to_string(e.result) + " " + e.source + " " +
               std::to_string(e.argErr) + " " + e.description + " " + count.Text();
    };
    const Inner inners[] = {
        {"Generate",
         [&](const Dispatch& engine) {
             Dispatch model = New("VexoDsmObjectModel");
             model.Put("ModelName", "inner");
             model.Call("addObject", {Named("VexoDsmObject", "Inner").get()});
             Dispatch errors = New("VexoDsmObjCollection");
             const HRESULT hr = engine.Call("Generate", {model.get(), errors.get()});
             return answer(hr, Dispatch::LastError(), errors);
         }},
        {"GenerateExternal",
         [&](const Dispatch& engine) {
             Dispatch errors = New("VexoDsmObjCollection");
             const HRESULT hr = engine.Call("GenerateExternal", {inner_, errors.get()});
             return answer(hr, Dispatch::LastError(), errors);
         }},
        {"ReadModelFromFile",
         [&](const Dispatch& engine) {
             Dispatch model = New("VexoDsmObjectModel");
             const HRESULT hr = engine.Call("ReadModelFromFile", {inner_, model.get()});
             const CallError e = Dispatch::LastError();
             return answer(hr, e, Child(model, "Objects"));
         }},
    };
    // Each outer call with `hook` run from an object of the client's that
    // it reads; what the call gave.
    struct Outer {
        const char* what;
        std::function<std::string(const std::function<void()>& hook)> call;
    };
    auto result = [&](HRESULT hr, const Dispatch& errors) {
        std::string out = std::to_string(hr) + "\n" + Texts(errors, "ErrorText") +
                          Texts(Child(engine_, "GeneratedFiles"), "Filename");
        if (std::filesystem::exists(dir_ / "out/names.txt"))
            out += TempDir::Read(dir_ / "out/names.txt");
        std::filesystem::remove_all(dir_ / "out");
        return out;
    };
    const Outer outers[] = {
        {"Generate, reading the model's name",
         [&](const std::function<void()>& hook) {
             Dispatch model = Hooked::Make(ClassId::kVexoDsmObjectModel, WarnModel(), 11, hook);
             Dispatch errors = New("VexoDsmObjCollection");
             return result(engine_.Call("Generate", {model.get(), errors.get()}), errors);
         }},
        {"Generate, adding a message",
         [&](const std::function<void()>& hook) {
             Dispatch errors = New("VexoDsmObjCollection");
             Dispatch hooked = Hooked::Make(ClassId::kVexoDsmObjCollection, errors, 3, hook);
             return result(engine_.Call("Generate", {WarnModel().get(), hooked.get()}), errors);
         }},
        {"GenerateExternal, adding a message",
         [&](const std::function<void()>& hook) {
             Dispatch errors = New("VexoDsmObjCollection");
             Dispatch hooked = Hooked::Make(ClassId::kVexoDsmObjCollection, errors, 3, hook);
             return result(engine_.Call("GenerateExternal", {file_, hooked.get()}), errors);
         }},
        {"ReadModelFromFile, adding an object",
         [&](const std::function<void()>& hook) {
             Dispatch model = New("VexoDsmObjectModel");
             Dispatch objects = New("VexoDsmObjCollection");
             model.PutRef("Objects",
                          Hooked::Make(ClassId::kVexoDsmObjCollection, objects, 3, hook).get());
             const HRESULT hr = engine_.Call("ReadModelFromFile", {file_, model.get()});
             return std::to_string(hr) + "\n" + Texts(objects, "Name");
         }},
    };
    for (const Outer& outer : outers) {
        const std::string alone = outer.call([] {});
        EXPECT_NE(alone.find(outer.what[0] == 'R' ? "Motor\nPump\n" : "Motor\r\nPump\r\n"),
                  std::string::npos)
            << alone;
        for (const Inner& inner : inners)
            for (const Dispatch* target : {&engine_, &second_}) {
                SCOPED_TRACE(std::string(outer.what) + ", then " + inner.member +
                             (target == &engine_ ? " on the same engine" : " on another engine"));
                std::vector<std::string> refusals;
                const std::string nested =
                    outer.call([&] { refusals.push_back(inner.call(*target)); });
                EXPECT_EQ(nested, alone);
                ASSERT_FALSE(refusals.empty());
                const std::string refused = std::to_string(E_FAIL) + " " + std::to_string(E_FAIL) +
                                            " IVexoEngine -1 " + inner.member +
                                            " cannot run while a generation or a model read is "
                                            "running on this thread; the call is refused. 0";
                for (const std::string& r : refusals) EXPECT_EQ(r, refused);
                EXPECT_FALSE(std::filesystem::exists(dir_ / "second"));
            }
    }
    // Afterwards each call runs again.
    Dispatch model = New("VexoDsmObjectModel");
    EXPECT_EQ(second_.Call("ReadModelFromFile", {inner_, model.get()}), S_OK);
    EXPECT_EQ(Texts(Child(model, "Objects"), "Name"), "Inner\n");
}

// A copy of the server that only this test and activation load, registered
// under its own path; the test's own handle goes with the object.
class SoloLibrary {
public:
    explicit SoloLibrary(const TempDir& dir) : path_(dir.Mkdir("solo") + "/libVexoGenServer.so") {
        std::filesystem::copy_file(std::string(VEXO_BIN_DIR) + "/libVexoGenServer.so", path_);
        ::chmod(path_.c_str(), 0755);
        handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_)
            registered_ =
                reinterpret_cast<DllRegisterServerFn>(::dlsym(handle_, kDllRegisterServer))();
    }
    SoloLibrary(const SoloLibrary&) = delete;
    SoloLibrary& operator=(const SoloLibrary&) = delete;
    ~SoloLibrary() { Drop(); }

    bool Registered() const { return handle_ && registered_ == S_OK; }
    // Lets go of the test's handle, once activation holds one of its own, so
    // that only activation keeps the library.
    void Drop() {
        if (handle_) ::dlclose(std::exchange(handle_, nullptr));
    }
    bool Loaded() const {
        void* h = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (h) ::dlclose(h);
        return h != nullptr;
    }

private:
    std::string path_;
    void* handle_ = nullptr;
    HRESULT registered_ = E_FAIL;
};

#ifdef VEXO_TSAN
constexpr int kUnloadRuns = 100;
#else
constexpr int kUnloadRuns = 1000;
#endif

// The kit frees unused libraries on one thread while 1, 2 or 3 others only
// create and release objects: a last release counts the library down to 0
// and still returns through its code, so the library that made them stays.
TEST_F(ThreadsTest, FreeingUnusedLibrariesUnderThreadsThatCreateAndReleaseCrashesNone) {
    SoloLibrary solo(dir_);
    ASSERT_TRUE(solo.Registered());
    {
        Dispatch first;
        ASSERT_EQ(Dispatch::Create("VexoGenServer.VexoDsmObject", first), S_OK);
    }
    solo.Drop();
    for (int makers = 1; makers <= 3; ++makers) {
        SCOPED_TRACE(std::to_string(makers) + " threads that create and release");
        int failures = 0;
        for (int run = 0; run < kUnloadRuns; ++run) {
            std::atomic<int> making{makers};
            failures += OnThreads(makers + 1, [&](int t) {
                if (t == makers) {
                    while (making.load() > 0) CoFreeUnusedLibraries();
                    return 0;
                }
                int bad = 0;
                for (int i = 0; i < 4; ++i) {
                    Dispatch obj;
                    bad += Failed(Dispatch::Create("VexoGenServer.VexoDsmObject", obj));
                }
                --making;
                return bad;
            });
        }
        EXPECT_EQ(failures, 0);
    }
    CoFreeUnusedLibraries();
    EXPECT_TRUE(solo.Loaded());
}

// Resident memory in bytes, from /proc.
long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// Creating objects and freeing unused libraries, over and over, neither
// loads the library again nor keeps memory.
TEST_F(ThreadsTest, CyclesOfCreatingObjectsAndFreeingUnusedLibrariesKeepMemoryFlat) {
    SoloLibrary solo(dir_);
    ASSERT_TRUE(solo.Registered());
    auto cycle = [] {
        Dispatch engine, model;
        const bool made = Succeeded(Dispatch::Create("VexoGenServer.VexoEngine", engine)) &&
                          Succeeded(Dispatch::Create("VexoGenServer.VexoDsmObjectModel", model));
        engine = Dispatch();
        model = Dispatch();
        CoFreeUnusedLibraries();
        return made;
    };
    ASSERT_TRUE(cycle());
    solo.Drop();
    for (int i = 0; i < 50; ++i) cycle();
    const long before = ResidentBytes();
    int failures = 0;
    for (int i = 0; i < 5000; ++i) failures += !cycle();
    const long grown = ResidentBytes() - before;
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(solo.Loaded());
#if !defined(VEXO_SANITIZE) && !defined(VEXO_TSAN)
    // A load and an unload kept some 45 KB each, 225 MB over these cycles.
    EXPECT_LT(grown, 8L << 20) << grown << " bytes more";
#endif
    std::printf("resident memory after 5000 cycles: %+ld KB\n", grown / 1024);
}

}  // namespace
