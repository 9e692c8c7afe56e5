// A client that generates with an errors collection of its own, which notes
// when each message comes, while another thread calls the server. It prints
// each message with the milliseconds since Generate began, when Generate and
// the other thread's call returned, GenFileCount and the generated files.
// Usage: generate_watch TEMPLATE OUTDIR MODELFILE
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "client_support.h"
#include "platform/com/client.h"

using namespace com;

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point start;

long Since() {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Count (1), Item (2) and AddItem (3) by DISPID, as the server calls them.
class Messages final : public ClientDispatch {
public:
    using ClientDispatch::ClientDispatch;
    HRESULT GetIDsOfNames(const IID&, char16_t**, std::uint32_t, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, const IID&, LCID, std::uint16_t, DISPPARAMS* params, VARIANT*,
                   EXCEPINFO*, std::uint32_t*) override {
        if (id != 3 || params->cArgs != 1) return DISP_E_MEMBERNOTFOUND;
        Variant item, text;
        VariantCopyInd(&item.raw(), &params->rgvarg[0]);
        Dispatch error;
        if (Succeeded(Dispatch::From(item, error))) error.Get("ErrorText", text);
        std::printf("+%ld ms message: %s\n", Since(), text.Text().c_str());
        std::fflush(stdout);
        return S_OK;
    }

private:
    ~Messages() override = default;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: generate_watch TEMPLATE OUTDIR MODELFILE\n");
        return 2;
    }
    if (!RegisterServer()) return 2;
    Dispatch engine, other;
    if (Failed(Dispatch::Create("VexoGenServer.VexoEngine", engine)) ||
        Failed(Dispatch::Create("VexoGenServer.VexoEngine", other))) {
        std::fprintf(stderr, "cannot create VexoEngine\n");
        return 2;
    }
    engine.Put("TemplatePath", argv[1]);
    engine.Put("OutputDirectory", argv[2]);
    Dispatch errors(new Messages(CollectionIid()));
    errors.get()->Release();  // the Dispatch holds the one reference

    start = Clock::now();
    // Another thread's call, made while the generation runs.
    std::thread caller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Variant value;
        other.Get("OutputDirectory", value);
        std::printf("+%ld ms another thread's call returned\n", Since());
    });
    const HRESULT hr = engine.Call("GenerateExternal", {argv[3], errors.get()});
    std::printf("+%ld ms GenerateExternal returned %d\n", Since(), static_cast<int>(hr));
    caller.join();

    BSTR count = BstrFromNarrow("");
    Variant args[2] = {Variant("GenFileCount"), Variant()};
    args[1].raw().vt = VT_BYREF | VT_BSTR;
    args[1].raw().pbstrVal = &count;
    engine.Invoke("GetVar", DISPATCH_METHOD, args, 2, nullptr);
    args[1].raw().vt = VT_EMPTY;
    std::printf("GenFileCount %s\n", NarrowFromBstr(count).c_str());
    SysFreeString(count);
    Variant files, n;
    Dispatch list;
    engine.Get("GeneratedFiles", files);
    Dispatch::From(files, list);
    list.Get("Count", n);
    for (std::int32_t i = 1; i <= n.Long(); ++i) {
        Variant item, name;
        list.Get("Item", item, {i});
        Dispatch file;
        Dispatch::From(item, file);
        file.Get("Filename", name);
        std::printf("wrote %s\n", name.Text().c_str());
    }
    return 0;
}
