// A client that puts collections of its own into a model and reads a model
// file into it: one that keeps nothing, one whose AddItem refuses, one whose
// AddItem puts another collection in its place, one whose RemoveItem refuses
// too. It prints what each collection was given, when it goes, and what the
// server answered. With "methods" it calls every add and remove method of
// every element class on collections that keep, refuse one item, refuse all
// and refuse to remove, and prints what each call answered and what each
// collection holds. Usage: own_collections MODELFILE | own_collections methods
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "client_support.h"
#include "platform/com/client.h"

using namespace com;

namespace {

enum class Mode {
    kKeep,
    kKeepNothing,
    kRefuseSecond,
    kRefuseAll,
    kRefuseRemove,
    kRefuseSecondAndRemove,
    kSwap,
};

void SetReason(EXCEPINFO* excep, const char* why) {
    if (!excep) return;
    *excep = EXCEPINFO();
    excep->bstrSource = BstrFromNarrow("OwnCollection");
    excep->bstrDescription = BstrFromNarrow(why);
}

// Count (1), Item (2), AddItem (3) and RemoveItem (4) by DISPID, as the
// server calls them.
class OwnCollection final : public ClientDispatch {
public:
    OwnCollection(const IID& iid, Mode mode, IDispatch* model, const std::string& field,
                  bool quiet = false)
        : ClientDispatch(iid), name_(field), mode_(mode), model_(model), field_(field),
          quiet_(quiet) {}

    // The names of what it keeps, "-" for nothing; empty when nobody called it.
    const std::string& Name() const { return name_; }
    std::string Holds() const {
        if (!called_) return "";
        std::string names;
        for (const Variant& item : kept_) names += (names.empty() ? "" : " ") + Describe(item);
        return names.empty() ? "-" : names;
    }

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
        called_ = true;
        if (id == 4) {
            if (!quiet_)
                std::printf("  %s: RemoveItem %s\n", name_.c_str(), Describe(item).c_str());
            if (mode_ == Mode::kRefuseRemove || mode_ == Mode::kRefuseSecondAndRemove) {
                SetReason(excep, "this collection keeps what it holds");
                return E_FAIL;
            }
            for (std::size_t i = 0; i < kept_.size(); ++i)
                if (kept_[i].Object() == item.Object()) kept_.erase(kept_.begin() + i--);
            return S_OK;
        }
        ++added_;
        if (!quiet_) std::printf("  %s: AddItem %s\n", name_.c_str(), Describe(item).c_str());
        switch (mode_) {
        case Mode::kKeep:
        case Mode::kRefuseRemove: break;
        case Mode::kKeepNothing: return S_OK;
        case Mode::kRefuseAll:
        case Mode::kRefuseSecond:
        case Mode::kRefuseSecondAndRemove:
            if (mode_ != Mode::kRefuseAll && added_ != 2) break;
            SetReason(excep, "this collection is full");
            return E_FAIL;
        case Mode::kSwap:
            if (added_ == 1) {
                // The model lets go of this collection: only the caller's
                // reference, if it holds one, keeps it now.
                Dispatch other;
                Dispatch::Create("VexoGenServer.VexoDsmObjCollection", other);
                std::printf("  %s: puts another collection into %s: %d\n", name_.c_str(),
                            field_.c_str(),
                            static_cast<int>(Dispatch(model_).PutRef(field_.c_str(), other.get())));
            }
            break;
        }
        kept_.push_back(item);
        return S_OK;
    }

private:
    ~OwnCollection() override = default;
    void Gone() override {
        if (!quiet_) std::printf("  the client's %s collection goes\n", name_.c_str());
    }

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

    std::string name_;
    Mode mode_;
    IDispatch* model_;  // the model the collection is in; the caller holds it
    std::string field_;
    bool quiet_;
    std::vector<Variant> kept_;
    bool called_ = false;
    int added_ = 0;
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

// One call's result as Report prints it, on one line.
std::string Answer(HRESULT hr) {
    const CallError& e = Dispatch::LastError();
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return code + (e.description.empty() ? std::string() : " " + e.description);
}

// The members of a server object's interface with one of the given kinds.
std::vector<std::string> Members(const Dispatch& object, std::uint16_t kinds) {
    std::vector<std::string> names;
    ITypeInfo* info = nullptr;
    std::uint32_t count = 0;
    if (Failed(object.get()->GetTypeInfo(0, 0, &info)) || !info) return names;
    info->GetFuncCount(&count);
    for (std::uint32_t i = 0; i < count; ++i) {
        DISPID id = 0;
        BSTR name = nullptr;
        std::uint16_t kind = 0;
        if (Succeeded(info->GetFuncInfo(i, &id, &name, &kind)) && (kind & kinds))
            names.push_back(NarrowFromBstr(name));
        SysFreeString(name);
    }
    info->Release();
    return names;
}

// Every add method of `cls` with its remove method, each on a new element
// whose every collection is one of the client's in `mode`: adds Motor, Pump
// and Fan, removes Pump, and prints one line per method with each answer and
// what the collections that were called hold after the adds and at the end.
void CallAddAndRemove(const char* cls, Mode mode, const char* what) {
    Dispatch probe;
    Dispatch::Create(std::string("VexoGenServer.") + cls, probe);
    for (const std::string& add : Members(probe, DISPATCH_METHOD)) {
        if (add.rfind("add", 0) != 0) continue;
        Dispatch owner;
        Dispatch::Create(std::string("VexoGenServer.") + cls, owner);
        std::vector<OwnCollection*> collections;
        for (const std::string& field : Members(owner, DISPATCH_PROPERTYPUTREF)) {
            auto* own = new OwnCollection(CollectionIid(), mode, owner.get(), field.c_str(), true);
            // Object properties refuse a collection; only collections take it.
            if (Succeeded(owner.PutRef(field.c_str(), Dispatch(own).get())))
                collections.push_back(own);
            else
                own->Release();
        }
        auto holds = [&] {
            std::string text;
            for (OwnCollection* c : collections)
                if (!c->Holds().empty()) text += "; " + c->Name() + " holds " + c->Holds();
            return text;
        };
        std::string line = std::string(cls) + " " + add + ", " + what + ":";
        std::vector<Dispatch> items;
        for (const char* name : {"Motor", "Pump", "Fan"}) {
            items.emplace_back();
            Dispatch::Create("VexoGenServer.VexoDsmCharacteristic", items.back());
            items.back().Put("Name", name);
            line += std::string(items.size() == 1 ? " " : "; ") + name + " " +
                    Answer(owner.Call(add.c_str(), {items.back().get()}));
        }
        line += holds();
        const std::string remove = "remove" + add.substr(3);
        line += "; " + remove + " Pump " + Answer(owner.Call(remove.c_str(), {items[1].get()}));
        std::printf("%s%s\n", line.c_str(), holds().c_str());
        for (OwnCollection* c : collections) c->Release();
    }
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: own_collections MODELFILE | own_collections methods\n");
        return 2;
    }
    if (!RegisterServer()) return 2;
    Dispatch engine;
    if (Failed(Dispatch::Create("VexoGenServer.VexoEngine", engine))) {
        std::fprintf(stderr, "cannot create VexoEngine\n");
        return 2;
    }
    if (std::string(argv[1]) == "methods") {
        const std::pair<Mode, const char*> modes[] = {{Mode::kKeep, "keeps"},
                                                      {Mode::kRefuseSecond, "refuses one"},
                                                      {Mode::kRefuseAll, "refuses all"},
                                                      {Mode::kRefuseRemove, "refuses to remove"}};
        for (const char* cls :
             {"VexoDsmObjectModel", "VexoDsmObject",         "VexoDsmCharacteristic",
              "VexoDsmAttribute",   "VexoDsmFunction",       "VexoDsmLiteral",
              "VexoDsmParent",      "VexoDsmPragma",         "VexoDsmProcess",
              "VexoDsmState",       "VexoDsmFlow",           "VexoDsmStateTx",
              "VexoDsmParameter",   "VexoDsmEvent",          "VexoDsmFunctionRType",
              "VexoDsmInstance",    "VexoDsmForeignTypedef", "VexoDsmPragmaValue",
              "VexoDsmStateAction", "VexoDsmNamespace"})
            for (const auto& [mode, what] : modes) CallAddAndRemove(cls, mode, what);
        return 0;
    }
    ReadInto(engine, argv[1], "Objects", Mode::kKeepNothing, "A collection that keeps nothing:");
    ReadInto(engine, argv[1], "Objects", Mode::kRefuseSecond,
             "A collection that refuses its second item:");
    ReadInto(engine, argv[1], "Namespaces", Mode::kRefuseAll,
             "A collection of namespaces that refuses every item:");
    ReadInto(engine, argv[1], "Objects", Mode::kRefuseSecondAndRemove,
             "A collection that refuses its second item and to remove the first:");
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
