#pragma once
// A copy of the built server library (owner-writable only, as activation
// demands) and a registry file of the test's own in VEXO_REGISTRY, so that
// no test ever touches the user's registry.

#include <gtest/gtest.h>

#include <string>

#include "platform/com/client.h"
#include "platform/com/dll_exports.h"
#include "tests/platform/support/temp_dir.h"

class ServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    /// The library's copy as tests register it.
    static const std::string& LibraryPath();
    /// One of the four entry points of the loaded library.
    static void* Entry(const char* name);
    com::HRESULT Register() {
        return reinterpret_cast<com::DllRegisterServerFn>(Entry(com::kDllRegisterServer))();
    }
    com::HRESULT Unregister() {
        return reinterpret_cast<com::DllUnregisterServerFn>(Entry(com::kDllUnregisterServer))();
    }
    com::HRESULT CanUnloadNow() {
        return reinterpret_cast<com::DllCanUnloadNowFn>(Entry(com::kDllCanUnloadNow))();
    }

    /// Creates an object by the ProgID "VexoGenServer." + `cls`; fails the test otherwise.
    com::Dispatch Create(const std::string& cls);
    /// The object property `name` of `d`.
    static com::Dispatch Child(const com::Dispatch& d, const std::string& name);

    TempDir dir_;
    std::string registry_;

private:
    std::string savedRegistry_;
    bool hadRegistry_ = false;
};
