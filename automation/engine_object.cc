#include "automation/engine_object.h"

#include <string>
#include <utility>

#include "automation/class_table.h"
#include "automation/core_sink.h"
#include "automation/model_bridge.h"
#include "automation/model_classes.h"
#include "automation/property_params.h"
#include "foundation/engine_vars.h"
#include "foundation/messages.h"
#include "foundation/varmgr.h"
#include "model/dsm_parser.h"
#include "model/object_model.h"
#include "model/published_vars.h"
#include "platform/file_system.h"
#include "platform/os_file.h"
#include "template/engine_state.h"
#include "template/output_file.h"

namespace vexo::automation {

using namespace com;

namespace {

CVexoEngine* Self(void* self) {
    return static_cast<CVexoEngine*>(static_cast<DispatchObject*>(self));
}

std::string Narrow(const VARIANT& v) { return NarrowFromBstr(v.bstrVal); }

HRESULT GetText(void* self, std::int32_t f, VARIANT* args) {
    args[0].bstrVal = BstrFromNarrow(Self(self)->texts[f]);
    return args[0].bstrVal ? S_OK : E_OUTOFMEMORY;
}
HRESULT PutText(void* self, std::int32_t f, VARIANT* args) {
    Self(self)->texts[f] = Narrow(args[0]);
    return S_OK;
}
HRESULT GetFlag(void* self, std::int32_t f, VARIANT* args) {
    args[0].lVal = Self(self)->flags[f];
    return S_OK;
}
HRESULT PutFlag(void* self, std::int32_t f, VARIANT* args) {
    Self(self)->flags[f] = args[0].lVal;
    return S_OK;
}
HRESULT CallGeneratedFiles(void* self, std::int32_t, VARIANT* args) {
    return Self(self)->GeneratedFiles(&args[0].pdispVal);
}
HRESULT CallReadModel(void* self, std::int32_t, VARIANT* args) {
    return Self(self)->ReadModelFromFile(Narrow(args[0]), args[1].pdispVal);
}
HRESULT CallGenerate(void* self, std::int32_t, VARIANT* args) {
    return Self(self)->Generate(args[0].pdispVal, args[1].pdispVal);
}
HRESULT CallGenerateExternal(void* self, std::int32_t, VARIANT* args) {
    return Self(self)->GenerateExternal(Narrow(args[0]), args[1].pdispVal);
}
HRESULT CallSetVar(void*, std::int32_t, VARIANT* args) {
    CVexoEngine::SetVar(Narrow(args[0]), Narrow(args[1]));
    return S_OK;
}
HRESULT CallSetTemplateVar(void*, std::int32_t, VARIANT* args) {
    CVexoEngine::SetTemplateVar(Narrow(args[0]), Narrow(args[1]));
    return S_OK;
}
// The value is in/out: the BSTR given is freed and replaced.
HRESULT CallGetVar(void*, std::int32_t, VARIANT* args) {
    BSTR fresh = BstrFromNarrow(CVexoEngine::GetVar(Narrow(args[0])));
    if (!fresh) return E_OUTOFMEMORY;
    SysFreeString(std::exchange(*args[1].pbstrVal, fresh));
    return S_OK;
}

constexpr const char* kModelClass = "VexoDsmObjectModel";
constexpr const char* kCollectionClass = "VexoDsmObjCollection";
const ParamDesc kReadParams[] = {{"filepath", VT_BSTR, 0}, {"model", VT_DISPATCH, 0, kModelClass}};
const ParamDesc kGenerateParams[] = {{"model", VT_DISPATCH, 0, kModelClass},
                                     {"errors", VT_DISPATCH, 0, kCollectionClass}};
const ParamDesc kExternalParams[] = {{"modelFile", VT_BSTR, 0},
                                     {"errors", VT_DISPATCH, 0, kCollectionClass}};
const ParamDesc kVarParams[] = {{"Name", VT_BSTR, 0}, {"Value", VT_BSTR, 0}};
const ParamDesc kGetVarParams[] = {{"Name", VT_BSTR, 0}, {"pVal", VT_BSTR, kParamOut}};

#define TEXT_PROP(id, name, field)                                                 \
    {id, name, DISPATCH_PROPERTYGET, kTextRet, 1, &GetText, CVexoEngine::field}, { \
        id, name, DISPATCH_PROPERTYPUT, kTextIn, 1, &PutText, CVexoEngine::field   \
    }
#define FLAG_PROP(id, name, field)                                                 \
    {id, name, DISPATCH_PROPERTYGET, kLongRet, 1, &GetFlag, CVexoEngine::field}, { \
        id, name, DISPATCH_PROPERTYPUT, kLongIn, 1, &PutFlag, CVexoEngine::field   \
    }

const MemberDesc kMembers[] = {
    TEXT_PROP(1, "OutputDirectory", kOutputDirectory),
    TEXT_PROP(2, "TemplatePath", kTemplatePath),
    {3, "ReadModelFromFile", DISPATCH_METHOD, kReadParams, 2, &CallReadModel, 0},
    {4, "Generate", DISPATCH_METHOD, kGenerateParams, 2, &CallGenerate, 0},
    FLAG_PROP(5, "StripReturns", kStripReturns),
    FLAG_PROP(6, "TraceTemplateLines", kTraceTemplateLines),
    FLAG_PROP(7, "MakeBackupFiles", kMakeBackupFiles),
    TEXT_PROP(8, "BackupFileMap", kBackupFileMap),
    TEXT_PROP(9, "LanguageTarget", kLanguageTarget),
    {10, "SetVar", DISPATCH_METHOD, kVarParams, 2, &CallSetVar, 0},
    {11, "GeneratedFiles", DISPATCH_PROPERTYGET, kDispRet, 1, &CallGeneratedFiles, 0},
    TEXT_PROP(12, "TemplateSearchPath", kTemplateSearchPath),
    {13, "GenerateExternal", DISPATCH_METHOD, kExternalParams, 2, &CallGenerateExternal, 0},
    {14, "SetTemplateVar", DISPATCH_METHOD, kVarParams, 2, &CallSetTemplateVar, 0},
    {15, "GetVar", DISPATCH_METHOD, kGetVarParams, 2, &CallGetVar, 0},
};

#undef TEXT_PROP
#undef FLAG_PROP

// The private identity through which the server recognises its own engine objects.
constexpr IID kOwnEngine = GuidLiteral("{986FE76B-5B64-464E-A243-A64854DD99D3}");

// True when `object` answers the interface of class `cls`, and is no object
// of the server's own of another class.
bool AnswersClass(IDispatch* object, ClassId cls) {
    const ServerClass* own = OwnClassOf(object);
    if (own) return own == &Class(cls);
    void* p = nullptr;
    if (Failed(object->QueryInterface(Class(cls).iid, &p)) || !p) return false;
    static_cast<IDispatch*>(p)->Release();
    return true;
}

// A collection to put messages into, or Nothing, which drops them.
HRESULT CheckErrors(const char* member, IDispatch* errors) {
    if (!errors || AnswersClass(errors, ClassId::kVexoDsmObjCollection)) return S_OK;
    return RefuseArgument(member, "errors", 1, errors, ClassId::kVexoDsmObjCollection);
}

// Generations and model reads under way on this thread, on any engine
// object: the process has one engine, whose current model a nested one
// would replace and free under the outer one.
thread_local int running = 0;

class RunningScope {
public:
    RunningScope() { ++running; }
    ~RunningScope() { --running; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
};

// A generation or model read asked for from inside another one, by an
// object of the client's that the outer one reads: refused, so the outer
// one finishes as if nothing had been asked.
HRESULT RefuseNested(const char* member) {
    SetMemberError(std::string(member) +
                   " cannot run while a generation or a model read is running on this thread; "
                   "the call is refused.");
    return E_FAIL;
}

// Makes `model` the engine's current model; the one current before, a
// model that an earlier generation from a file left behind, is deleted.
void MakeCurrent(DsmObjectModel* model) {
    DsmParser& parser = theDsmParser();
    if (parser.model != model) delete std::exchange(parser.model, model);
}

// Deletes a model of ours and makes sure the engine no longer points to it.
void DropModel(DsmObjectModel* model) {
    DsmParser& parser = theDsmParser();
    if (parser.model == model) parser.model = nullptr;
    delete model;
}

}  // namespace

CVexoEngine::CVexoEngine(IUnknown* outer)
    : DispatchObject(outer), slowPaths_(VexoEngine::SlowPathsFromEnvironment()) {
    texts[kLanguageTarget] = "c++";
    texts[kBackupFileMap] = "h bkh hxx bkh cpp bkc cxx bkc c bkc";
    void* p = nullptr;
    if (Succeeded(CreateServerObject(ClassId::kVexoDsmObjCollection, IID_IDispatch, &p)))
        generated_ = static_cast<IDispatch*>(p);
}

CVexoEngine::~CVexoEngine() {
    if (generated_) generated_->Release();
}

const TypeDesc& CVexoEngine::Type() const {
    static const TypeDesc type{"IVexoEngine", Class(ClassId::kVexoEngine).iid,
                               "IVexoEngine Interface", kMembers, std::size(kMembers)};
    return type;
}

const IID* CVexoEngine::PrivateIid() const { return &kOwnEngine; }

CVexoEngine* CVexoEngine::Own(IDispatch* object) {
    return com::OwnObject<CVexoEngine>(object, kOwnEngine);
}

HRESULT CVexoEngine::GeneratedFiles(IDispatch** out) const {
    if (!out) return E_POINTER;
    if (generated_) generated_->AddRef();
    *out = generated_;
    return S_OK;
}

HRESULT CVexoEngine::BeginGeneration(IDispatch* errors) {
    CurrentEngine().SetSlowPaths(slowPaths_);
    InstallCoreMsgHandler(errors);
    evar::SetTemplatePath(texts[kTemplatePath].c_str());
    evar::SetOutputDirectory(texts[kOutputDirectory].c_str());
    evar::SetStripReturns(flags[kStripReturns] != 0);
    evar::SetTraceTemLines(flags[kTraceTemplateLines] != 0);
    evar::SetMakeBackupFiles(flags[kMakeBackupFiles] != 0);
    evar::SetBackupFileMap(texts[kBackupFileMap].c_str());
    evar::SetLanguageTarget(texts[kLanguageTarget].c_str());
    evar::SetShowFileNames(true);
    evar::SetTemplateSearchPath(texts[kTemplateSearchPath].c_str());
    // A collection fetched earlier keeps the files of the earlier generation.
    if (generated_) std::exchange(generated_, nullptr)->Release();
    void* p = nullptr;
    HRESULT hr = CreateServerObject(ClassId::kVexoDsmObjCollection, IID_IDispatch, &p);
    generated_ = static_cast<IDispatch*>(p);
    return hr;
}

HRESULT CVexoEngine::Generate(IDispatch* model, IDispatch* errors) {
    if (running) return RefuseNested("Generate");
    if (!model)
        return RefuseArgument("Generate", "model", 0, model, ClassId::kVexoDsmObjectModel,
                              E_POINTER);
    // A client's own model is read through the model's interface.
    if (!AnswersClass(model, ClassId::kVexoDsmObjectModel))
        return RefuseArgument("Generate", "model", 0, model, ClassId::kVexoDsmObjectModel);
    if (HRESULT hr = CheckErrors("Generate", errors); Failed(hr)) return hr;
    const RunningScope scope;
    BeginGeneration(errors);
    auto* engineModel = new DsmObjectModel;
    MakeCurrent(engineModel);
    HRESULT result = ConvertComModel(model, engineModel);
    TextList files, messages;
    RunGeneration(files, messages, std::string());
    FillResultCollections(files, messages, generated_, errors, result);
    DropModel(engineModel);
    RemoveCoreMsgHandler();
    // A model refused before it was compiled never reached a host command,
    // which would have freed its names.
    ReleaseUnusedNames();
    return result;
}

HRESULT CVexoEngine::GenerateExternal(const std::string& modelFile, IDispatch* errors) {
    if (running) return RefuseNested("GenerateExternal");
    if (HRESULT hr = CheckErrors("GenerateExternal", errors); Failed(hr)) return hr;
    const RunningScope scope;
    HRESULT result = BeginGeneration(errors);
    // An empty name would compile whatever model happens to be current.
    if (modelFile.empty()) ReportError("No model file was given to generate from.");
    TextList files, messages;
    RunGeneration(files, messages, modelFile);
    FillResultCollections(files, messages, generated_, errors, result);
    RemoveCoreMsgHandler();
    return result;
}

HRESULT CVexoEngine::ReadModelFromFile(const std::string& path, IDispatch* model) {
    if (running) return RefuseNested("ReadModelFromFile");
    // The copy fills the fields of a model of the server's own: any other
    // element, and a model of the client's, lacks them.
    ModelObject* own = ModelObject::Own(model);
    if (!own || own->Class() != ClassId::kVexoDsmObjectModel)
        return RefuseArgument("ReadModelFromFile", "model", 1, model, ClassId::kVexoDsmObjectModel);
    // A FIFO would hold this call, and every client's call waiting its turn behind it.
    const os::SpecialFile kind = CurrentEngine().FileSystem().SpecialInput(path);
    if (kind != os::SpecialFile::kNone) {
        com::SetMemberError("The file '" + path + "' cannot be loaded: it is " +
                                os::SpecialFileName(kind) + ", not a file.",
                            0);
        return com::E_INVALIDARG;
    }
    const RunningScope scope;
    CurrentEngine().SetSlowPaths(slowPaths_);
    InstallCoreMsgHandler();
    auto* engineModel = new DsmObjectModel;
    MakeCurrent(engineModel);
    const bool ok =
        theDsmParser().ParseFile(path.c_str(), CurrentEngine().FileSystem(), engineModel).Ok();
    HRESULT copied = S_OK;
    std::string refused;
    if (ok) copied = CopyEngineModel(engineModel, own, refused);
    DropModel(engineModel);
    RemoveCoreMsgHandler();
    // The client holds copies of the texts; the names the read interned go
    // now, as after a host command, so that a client that only reads stays flat.
    ReleaseUnusedNames();
    if (Failed(copied)) {
        com::SetMemberError(refused);
        return copied;
    }
    return ok ? S_OK : S_FALSE;
}

void CVexoEngine::SetVar(const std::string& name, const std::string& value) {
    theVarMgr().SetVar(name.c_str(), value.c_str());
}

void CVexoEngine::SetTemplateVar(const std::string& name, const std::string& value) {
    if (value.empty())
        TemplateVarMap().erase(name);
    else
        TemplateVarMap()[name] = value;
}

std::string CVexoEngine::GetVar(const std::string& name) {
    if (name == "GenFileCount") return std::to_string(theGenOutputFile().files);
    if (name == "GenStatementCount") return std::to_string(theGenOutputFile().lines);
    return theVarMgr().GetVar(name.c_str());
}

DispatchObject* CreateEngine(IUnknown* outer) { return new CVexoEngine(outer); }

}  // namespace vexo::automation
