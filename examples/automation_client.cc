// A small client of the automation server: it registers the server, builds
// a model element by element, generates code from it, reads a model file
// back and shows why the server refuses a call. Usage: automation_client
// TEMPLATE OUTDIR MODELFILE
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/com/activation.h"
#include "platform/com/client.h"
#include "platform/com/dll_exports.h"

using namespace com;

namespace {

// Registering writes the server's classes into the registry file; a client
// does it once, or an installer does it for every client. The server is the
// one the registry names, else the one installed with the client library.
bool RegisterServer() {
    std::string lib;
    if (Failed(FindServerLibrary("VexoGenServer.VexoEngine", "libVexoGenServer.so", lib))) {
        std::fprintf(stderr, "%s\n", LastActivationError().c_str());
        return false;
    }
    void* handle = ::dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return false;
    }
    auto reg = reinterpret_cast<DllRegisterServerFn>(::dlsym(handle, kDllRegisterServer));
    const HRESULT hr = reg ? reg() : CO_E_ERRORINDLL;
    if (hr != S_OK)
        std::fprintf(stderr, "%s: registering failed (0x%08X)\n", lib.c_str(),
                     static_cast<unsigned>(hr));
    return hr == S_OK;
}

// True when the call succeeded; else prints the member, the result and the
// server's reason, which the helpers keep for the last call of the thread.
bool Check(HRESULT hr) {
    if (Succeeded(hr)) return true;
    const CallError& e = Dispatch::LastError();
    std::fflush(stdout);
    std::fprintf(stderr, "%s failed (0x%08X)%s%s\n", e.member.c_str(),
                 static_cast<unsigned>(e.result), e.description.empty() ? "" : ": ",
                 e.description.c_str());
    return false;
}

Dispatch New(const char* cls) {
    Dispatch d;
    HRESULT hr = Dispatch::Create(std::string("VexoGenServer.") + cls, d);
    if (Failed(hr))
        std::fprintf(stderr, "cannot create %s: %s\n", cls, LastActivationError().c_str());
    return d;
}

Dispatch Named(const char* cls, const char* name) {
    Dispatch d = New(cls);
    d.Put("Name", name);
    return d;
}

Dispatch Child(const Dispatch& owner, const char* property) {
    Variant v;
    owner.Get(property, v);
    Dispatch d;
    Dispatch::From(v, d);
    return d;
}

std::string Text(const Dispatch& d, const char* property) {
    Variant v;
    d.Get(property, v);
    return v.Text();
}

// Calls `fn` with each item of a collection, counted from 1.
template <class F>
void EachItem(const Dispatch& collection, F fn) {
    Variant count;
    collection.Get("Count", count);
    for (std::int32_t i = 1; i <= count.Long(); ++i) {
        Variant item;
        collection.Get("Item", item, {i});
        Dispatch d;
        Dispatch::From(item, d);
        fn(d);
    }
}

// Generates from the model; prints the result, the files and the messages.
void Generate(const Dispatch& engine, const Dispatch& model) {
    Dispatch errors = New("VexoDsmObjCollection");
    HRESULT hr = engine.Call("Generate", {model.get(), errors.get()});
    if (!Check(hr)) return;
    std::printf("Generate: %d\n", hr);
    EachItem(Child(engine, "GeneratedFiles"),
             [](const Dispatch& f) { std::printf("  wrote %s\n", Text(f, "Filename").c_str()); });
    EachItem(errors,
             [](const Dispatch& e) { std::printf("  %s\n", Text(e, "ErrorText").c_str()); });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: automation_client TEMPLATE OUTDIR MODELFILE\n");
        return 2;
    }
    if (!RegisterServer()) return 2;
    Dispatch engine = New("VexoEngine");
    if (!engine) return 2;
    engine.Put("TemplatePath", argv[1]);
    engine.Put("OutputDirectory", argv[2]);

    // object Order  total : int;  end [module="sales"];  and  object Note end;
    Dispatch model = New("VexoDsmObjectModel");
    model.Put("ModelName", "shop");
    Dispatch order = Named("VexoDsmObject", "Order");
    Dispatch total = Named("VexoDsmAttribute", "total");
    total.Put("Kind", "int");
    order.Call("addAttribute", {total.get()});
    Dispatch module = Named("VexoDsmCharacteristic", "module");
    module.Put("Value", "sales");
    order.Call("addCharacteristic", {module.get()});
    model.Call("addObject", {order.get()});
    model.Call("addObject", {Named("VexoDsmObject", "Note").get()});
    // An attribute without a kind is missing data: reported, and nothing generated.
    Dispatch broken = Named("VexoDsmObject", "Broken");
    broken.Call("addAttribute", {Named("VexoDsmAttribute", "size").get()});

    Generate(engine, model);
    model.Call("addObject", {broken.get()});
    Generate(engine, model);

    // A model file read back as automation objects.
    Dispatch read = New("VexoDsmObjectModel");
    HRESULT hr = engine.Call("ReadModelFromFile", {argv[3], read.get()});
    if (!Check(hr)) return 1;
    std::printf("ReadModelFromFile: %d\n", hr);
    EachItem(Child(read, "Objects"), [](const Dispatch& obj) {
        std::printf("  object %s\n", Text(obj, "Name").c_str());
        EachItem(Child(obj, "Attributes"), [](const Dispatch& a) {
            std::printf("    %s : %s\n", Text(a, "Name").c_str(), Text(a, "Kind").c_str());
        });
    });

    // A model file read into an object that is no model is refused, with the reason.
    Check(engine.Call("ReadModelFromFile", {argv[3], order.get()}));
    return 0;
}
