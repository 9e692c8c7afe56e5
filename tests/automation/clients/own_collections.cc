// A client that puts collections of its own into a model and reads a model
// file into it: one that keeps nothing, one whose AddItem refuses, one whose
// AddItem puts another collection in its place. It prints what each
// collection was given, when it goes, and what the server answered.
// Usage: own_collections MODELFILE
#include <cstdio>
#include <string>
#include <vector>

#include "platform/com/client.h"

using namespace com;

namespace {

enum class Mode { kKeepNothing, kRefuseSecond, kRefuseAll, kSwap };

// Count (1), Item (2), AddItem (3) and RemoveItem (4) by DISPID, as the
// server calls them.
class OwnCollection final : public IDispatch {
public:
    OwnCollection(const IID& iid, Mode mode, IDispatch* model, const char* field)
        : iid_(iid), name_(field), mode_(mode), model_(model), field_(field) {}

    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != iid_) return E_NOINTERFACE;
        *out = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override {
        const std::uint32_t n = --refs_;
        if (n == 0) {
            std::printf("  the client's %s collection goes\n", name_.c_str());
            delete this;
        }
        return n;
    }
    HRESULT GetTypeInfoCount(std::uint32_t* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Only Count by name, for the client itself; the server calls by DISPID.
    HRESULT GetIDsOfNames(const IID&, char16_t** names, std::uint32_t count, LCID,
                          DISPID* ids) override {
        if (count != 1 || NarrowFromBstr(names[0]) != "Count") return DISP_E_UNKNOWNNAME;
        ids[0] = 1;
        return S_OK;
    }
    HRESULT Invoke(DISPID id, const IID&, LCID, std::uint16_t, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, std::uint32_t*) override {
        if (id == 1 && result) {
            result->vt = VT_I4;
            result->lVal = static_cast<std::int32_t>(kept_.size());
            return S_OK;
        }
        if (id == 2 && result && params->cArgs == 1) {
            const std::int32_t index = params->rgvarg[0].lVal;
            if (index < 1 || static_cast<std::size_t>(index) > kept_.size()) return E_FAIL;
            return VariantCopy(result, &kept_[static_cast<std::size_t>(index) - 1].raw());
        }
        if ((id != 3 && id != 4) || params->cArgs != 1) return DISP_E_MEMBERNOTFOUND;
        Variant item;
        VariantCopyInd(&item.raw(), &params->rgvarg[0]);
        if (id == 4) {
            std::printf("  %s: RemoveItem %s\n", name_.c_str(), Describe(item).c_str());
            for (std::size_t i = 0; i < kept_.size(); ++i)
                if (kept_[i].Object() == item.Object()) kept_.erase(kept_.begin() + i--);
            return S_OK;
        }
        ++added_;
        std::printf("  %s: AddItem %s\n", name_.c_str(), Describe(item).c_str());
        switch (mode_) {
        case Mode::kKeepNothing: return S_OK;
        case Mode::kRefuseAll:
        case Mode::kRefuseSecond:
            if (mode_ == Mode::kRefuseSecond && added_ == 1) break;
            if (excep) {
                *excep = EXCEPINFO();
                excep->bstrSource = BstrFromNarrow("OwnCollection");
                excep->bstrDescription = BstrFromNarrow("this collection is full");
            }
            return E_FAIL;
        case Mode::kSwap:
            if (added_ == 1) {
                // The model lets go of this collection: only the caller's
                // reference, if it holds one, keeps it now.
                Dispatch other;
                Dispatch::Create("VexoGenServer.VexoDsmObjCollection", other);
                std::printf("  %s: puts another collection into %s: %d\n", name_.c_str(), field_,
                            static_cast<int>(Dispatch(model_).PutRef(field_, other.get())));
            }
            break;
        }
        kept_.push_back(item);
        return S_OK;
    }

private:
    ~OwnCollection() = default;

    // An element's name and how many attributes it holds, read when it comes.
    static std::string Describe(const Variant& item) {
        Dispatch element;
        if (Failed(Dispatch::From(item, element))) return "(no object)";
        Variant name, attrs, count;
        element.Get("Name", name);
        Dispatch list;
        if (Succeeded(element.Get("Attributes", attrs)) && Succeeded(Dispatch::From(attrs, list)) &&
            Succeeded(list.Get("Count", count)))
            return name.Text() + " with " + count.Text() + " attribute(s)";
        return name.Text();
    }

    IID iid_;  // IVexoDsmObjCollection, which the server asks for
    std::string name_;
    Mode mode_;
    IDispatch* model_;  // the model the collection is in; the caller holds it
    const char* field_;
    std::vector<Variant> kept_;
    int added_ = 0;
    std::uint32_t refs_ = 1;
};

std::string Count(const Dispatch& model, const char* field) {
    Variant coll, count;
    Dispatch list;
    if (Failed(model.Get(field, coll)) || Failed(Dispatch::From(coll, list)) ||
        Failed(list.Get("Count", count)))
        return "?";
    return count.Text();
}

void Report(const char* member, HRESULT hr) {
    const CallError& e = Dispatch::LastError();
    std::printf("%s: 0x%08X%s%s%s%s\n", member, static_cast<unsigned>(hr),
                e.source.empty() ? "" : " ", e.source.c_str(), e.description.empty() ? "" : ": ",
                e.description.c_str());
}

// The interface of the server's collections, from its type description.
IID CollectionIid() {
    Dispatch probe;
    ITypeInfo* info = nullptr;
    IID iid = IID_IDispatch;
    if (Succeeded(Dispatch::Create("VexoGenServer.VexoDsmObjCollection", probe)) &&
        Succeeded(probe.get()->GetTypeInfo(0, 0, &info)) && info) {
        info->GetGuid(&iid);
        info->Release();
    }
    return iid;
}

// Reads the file into a new model whose `field` is a collection of `mode`;
// the client keeps no reference of its own to that collection.
void ReadInto(const Dispatch& engine, const char* file, const char* field, Mode mode,
              const char* what) {
    std::printf("%s\n", what);
    Dispatch model;
    Dispatch::Create("VexoGenServer.VexoDsmObjectModel", model);
    auto* own = new OwnCollection(CollectionIid(), mode, model.get(), field);
    model.PutRef(field, Dispatch(own).get());
    own->Release();
    Report("ReadModelFromFile", engine.Call("ReadModelFromFile", {file, model.get()}));
    std::printf("  Objects %s, Namespaces %s\n", Count(model, "Objects").c_str(),
                Count(model, "Namespaces").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: own_collections MODELFILE\n");
        return 2;
    }
    Dispatch engine;
    if (Failed(Dispatch::Create("VexoGenServer.VexoEngine", engine))) {
        std::fprintf(stderr, "cannot create VexoEngine\n");
        return 2;
    }
    ReadInto(engine, argv[1], "Objects", Mode::kKeepNothing, "A collection that keeps nothing:");
    ReadInto(engine, argv[1], "Objects", Mode::kRefuseSecond,
             "A collection that refuses its second item:");
    ReadInto(engine, argv[1], "Namespaces", Mode::kRefuseAll,
             "A collection of namespaces that refuses every item:");
    ReadInto(engine, argv[1], "Objects", Mode::kSwap,
             "A collection that puts another in its place:");

    std::printf("addObject through a collection that puts another in its place:\n");
    Dispatch model, object;
    Dispatch::Create("VexoGenServer.VexoDsmObjectModel", model);
    Dispatch::Create("VexoGenServer.VexoDsmObject", object);
    object.Put("Name", "Added");
    auto* own = new OwnCollection(CollectionIid(), Mode::kSwap, model.get(), "Objects");
    model.PutRef("Objects", Dispatch(own).get());
    own->Release();
    Report("addObject", model.Call("addObject", {object.get()}));
    return 0;
}
