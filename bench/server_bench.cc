// Drives libVexoGenServer.so by name, as a script would, and prints the
// seconds each step takes.
//   server_bench LIB external MODEL TEMPLATE OUTDIR
//   server_bench LIB built N TEMPLATE OUTDIR   (the model of gen_model.py N)

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/com/activation.h"
#include "platform/com/client.h"
#include "platform/com/dll_exports.h"
#include "platform/os_env.h"

namespace {

using namespace com;

// Seconds from a monotonic clock; only differences between readings are printed.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Any failing HRESULT prints the step name and the code in hex, then ends the process with status
// 1.
void Check(HRESULT hr, const char* what) {
    if (Failed(hr)) {
        std::fprintf(stderr, "%s failed: 0x%08x\n", what, static_cast<unsigned>(hr));
        std::exit(1);
    }
}

// Each class's factory is looked up once, as a client that creates many
// objects would keep it.
Dispatch New(const char* cls) {
    // Maps each class name to its factory. Entries are kept until the process ends.
    static std::map<std::string, IClassFactory*> factories;
    // The reference into the map means assigning `factory` fills the cache; a first lookup inserts
    // a null pointer.
    IClassFactory*& factory = factories[cls];
    if (!factory) {
        CLSID clsid;
        // The ProgID is the class name with a prefix, e.g. "VexoGenServer.VexoEngine".
        Check(CLSIDFromProgID(std::string("VexoGenServer.") + cls, &clsid), cls);
        void* p = nullptr;
        Check(CoGetClassObject(clsid, IID_IClassFactory, &p), cls);
        factory = static_cast<IClassFactory*>(p);
    }
    void* p = nullptr;
    Check(factory->CreateInstance(nullptr, IID_IDispatch, &p), cls);
    Dispatch d(static_cast<IDispatch*>(p));
    static_cast<IDispatch*>(p)->Release();
    return d;
}

Dispatch Named(const char* cls, const std::string& name) {
    Dispatch d = New(cls);
    Check(d.Put("Name", name), "Name");
    return d;
}

void Add(const Dispatch& owner, const char* method, const Dispatch& item) {
    // Passes the item's raw interface as the method's only argument.
    Check(owner.Call(method, {item.get()}), method);
}

// Adds a named characteristic holding `value` to `owner`.
void Ctic(const Dispatch& owner, const char* name, const std::string& value) {
    Dispatch c = Named("VexoDsmCharacteristic", name);
    Check(c.Put("Value", value), "Value");
    Add(owner, "addCharacteristic", c);
}

// Reads a property as a variant and converts it to an object; a failure at either step exits,
// naming the property.
Dispatch Child(const Dispatch& d, const char* name) {
    Variant v;
    Check(d.Get(name, v), name);
    Dispatch c;
    Check(Dispatch::From(v, c), name);
    return c;
}

Dispatch Transition(const char* event, const char* target) {
    Dispatch tx = New("VexoDsmStateTx");
    Check(tx.Put("event", event), "event");
    Check(tx.Put("TargetState", target), "TargetState");
    return tx;
}

// The objects of gen_model.py, every function with a return type.
Dispatch BuildModel(int n) {
    // Kinds cycle with a % 5, so attr0 and attr5 are int and attr4 is long. Attributes with a % 3
    // == 0 (attr0, 3, 6, 9) also get their index as an initial value.
    static const char* kKinds[] = {"int", "double", "string", "bool", "long"};
    Dispatch model = New("VexoDsmObjectModel");
    Check(model.Put("ModelName", "bench"), "ModelName");
    // Each object gets 10 attributes and 5 functions with two parameters each, three states linked
    // by three transitions, and three characteristics.
    for (int i = 0; i < n; ++i) {
        Dispatch obj = Named("VexoDsmObject", "Obj" + std::to_string(i));
        for (int a = 0; a < 10; ++a) {
            Dispatch attr = Named("VexoDsmAttribute", "attr" + std::to_string(a));
            Check(attr.Put("Kind", kKinds[a % 5]), "Kind");
            if (a % 3 == 0) Check(attr.Put("InitialValue", std::to_string(a)), "InitialValue");
            Add(obj, "addAttribute", attr);
        }
        for (int f = 0; f < 5; ++f) {
            Dispatch fn = Named("VexoDsmFunction", "func" + std::to_string(f));
            for (const char* p : {"p", "q"}) {
                // A const char* plus a std::string gives names like "p0" and "q0", with the
                // function's index.
                Dispatch param = Named("VexoDsmParameter", p + std::to_string(f));
                Check(param.Put("Kind", *p == 'p' ? "int" : "string"), "Kind");
                Add(fn, "addParameter", param);
            }
            // The return type is a child object fetched through the "ReturnType" property, and its
            // Kind is set there.
            Check(Child(fn, "ReturnType").Put("Kind", "int"), "ReturnType");
            Add(obj, "addFunction", fn);
        }
        Dispatch idle = Named("VexoDsmState", "Idle");
        Add(idle, "addTransition", Transition("start", "Running"));
        Dispatch running = Named("VexoDsmState", "Running");
        Add(running, "addTransition", Transition("stop", "Idle"));
        Add(running, "addTransition", Transition("fail", "Broken"));
        Add(obj, "addState", idle);
        Add(obj, "addState", running);
        Add(obj, "addState", Named("VexoDsmState", "Broken"));
        // For example, i = 20 gives module "m3", owner "team0" and level "2".
        Ctic(obj, "module", "m" + std::to_string(i % 17));
        Ctic(obj, "owner", "team" + std::to_string(i % 5));
        Ctic(obj, "level", std::to_string(i % 3));
        Add(model, "addObject", obj);
    }
    return model;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: server_bench LIB external|built MODEL|N TEMPLATE OUTDIR\n");
        return 2;
    }
    const std::string lib = argv[1], mode = argv[2], what = argv[3], tem = argv[4],
                      outdir = argv[5];
    // The registry path is set before the library is loaded and registered.
    std::string registry = outdir + ".reg";
    os::SetEnv("VEXO_REGISTRY", registry.c_str());
    // RTLD_NOW resolves all of the library's symbols at load time, so an unresolved one fails here
    // and is printed through dlerror.
    void* handle = ::dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 1;
    }
    // If the export is missing, `reg` is null and the step counts as E_FAIL.
    auto reg = reinterpret_cast<DllRegisterServerFn>(::dlsym(handle, kDllRegisterServer));
    Check(reg ? reg() : E_FAIL, "DllRegisterServer");

    Dispatch engine = New("VexoEngine");
    // A slash is appended to the output folder.
    Check(engine.Put("OutputDirectory", outdir + "/"), "OutputDirectory");
    Check(engine.Put("TemplatePath", tem), "TemplatePath");
    // The engine receives this collection in the Generate calls below; its Count is printed as the
    // message count.
    Dispatch errors = New("VexoDsmObjCollection");
    HRESULT hr;
    // External mode times only the generation from the model file. Built mode times building the
    // model and generating separately.
    if (mode == "external") {
        double t0 = Now();
        hr = engine.Call("GenerateExternal", {what, errors.get()});
        std::printf("generate %.3f\n", Now() - t0);
    } else {
        double t0 = Now();
        // atoi gives 0 for text that is not a number, which builds a model with no objects.
        Dispatch model = BuildModel(std::atoi(what.c_str()));
        double t1 = Now();
        hr = engine.Call("Generate", {model.get(), errors.get()});
        double t2 = Now();
        std::printf("build %.3f generate %.3f\n", t1 - t0, t2 - t1);
    }
    Variant files;
    // The results of these reads are not checked before printing.
    engine.Get("GeneratedFiles", files);
    Dispatch list;
    Dispatch::From(files, list);
    Variant count, messages;
    list.Get("Count", count);
    errors.Get("Count", messages);
    std::printf("result %d files %d messages %d\n", hr, count.Long(), messages.Long());
    // The exit status depends only on the generation call's HRESULT, not on the message count.
    return Failed(hr) ? 1 : 0;
}
