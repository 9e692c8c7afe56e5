#pragma once
// VexoEngine: a client's generation options, and the generations, model
// reads and engine variables it runs with them inside the client's process.

#include <cstdint>
#include <string>

#include "platform/com/object.h"

class DsmObjectModel;

namespace vexo::automation {

class CVexoEngine final : public com::DispatchObject {
public:
    explicit CVexoEngine(com::IUnknown* outer);
    ~CVexoEngine() override;

    const com::TypeDesc& Type() const override;
    const com::IID* PrivateIid() const override;

    /// The server's own engine object behind an IDispatch, or null.
    static CVexoEngine* Own(com::IDispatch* object);

    enum Text : std::int32_t {
        kOutputDirectory,
        kTemplatePath,
        kTemplateSearchPath,
        kLanguageTarget,
        kBackupFileMap,
        kTextCount
    };
    enum Flag : std::int32_t { kMakeBackupFiles, kStripReturns, kTraceTemplateLines, kFlagCount };

    std::string texts[kTextCount];
    std::int32_t flags[kFlagCount] = {};

    com::HRESULT GeneratedFiles(com::IDispatch** out) const;
    com::HRESULT Generate(com::IDispatch* model, com::IDispatch* errors);
    com::HRESULT GenerateExternal(const std::string& modelFile, com::IDispatch* errors);
    com::HRESULT ReadModelFromFile(const std::string& path, com::IDispatch* model);
    static void SetVar(const std::string& name, const std::string& value);
    static void SetTemplateVar(const std::string& name, const std::string& value);
    static std::string GetVar(const std::string& name);

private:
    /// Installs the sink (which may hand messages to `errors` while the run
    /// goes on), stores the options as engine variables and starts a new
    /// generated-files collection; its creation result.
    com::HRESULT BeginGeneration(com::IDispatch* errors);

    com::IDispatch* generated_ = nullptr;
    // Read from the environment when the object is made, and given to the
    // engine at each of its calls: making an object changes nothing that a
    // call running meanwhile reads.
    bool slowPaths_ = false;
};

com::DispatchObject* CreateEngine(com::IUnknown* outer);

}  // namespace vexo::automation
