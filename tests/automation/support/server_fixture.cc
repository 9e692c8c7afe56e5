/*
 * Loads a private copy of the server library once per suite and, for each test, points
 * VEXO_REGISTRY at a registry file inside the test's own directory, restoring the previous value
 * afterwards. Entry looks up exports through the suite's handle, and Create and Child build
 * objects by ProgID and by property.
 */
#include "tests/automation/support/server_fixture.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/os_env.h"

namespace {

// Suite-wide state set by SetUpTestSuite and read by LibraryPath and Entry. handle is never
// closed.
TempDir* libDir = nullptr;
std::string libPath;
void* handle = nullptr;

}  // namespace

void ServerTest::SetUpTestSuite() {
    libDir = new TempDir;
    libPath = *libDir / "libVexoGenServer.so";
    std::filesystem::copy_file(std::string(VEXO_BIN_DIR) + "/libVexoGenServer.so", libPath);
    ::chmod(libPath.c_str(), 0755);
    // RTLD_LOCAL keeps the library's symbols out of the global namespace, so Entry must find them
    // through handle.
    handle = ::dlopen(libPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
}

void ServerTest::TearDownTestSuite() {
    // The library stays loaded: activation keeps its own handle on it.
    delete libDir;
    libDir = nullptr;
}

const std::string& ServerTest::LibraryPath() { return libPath; }

void* ServerTest::Entry(const char* name) {
    void* f = ::dlsym(handle, name);
    EXPECT_NE(f, nullptr) << name;
    return f;
}

void ServerTest::SetUp() {
    const char* old = os::GetEnv("VEXO_REGISTRY");
    // Keeps "unset" apart from "set", so TearDown can remove the variable instead of leaving it
    // empty.
    hadRegistry_ = old != nullptr;
    if (old) savedRegistry_ = old;
    registry_ = dir_ / "registry.reg";
    os::SetEnv("VEXO_REGISTRY", registry_.c_str());
}

void ServerTest::TearDown() {
    os::SetEnv("VEXO_REGISTRY", hadRegistry_ ? savedRegistry_.c_str() : nullptr);
}

com::Dispatch ServerTest::Create(const std::string& cls) {
    com::Dispatch d;
    EXPECT_EQ(com::Dispatch::Create("VexoGenServer." + cls, d), com::S_OK) << cls;
    return d;
}

// A failed read or conversion is reported with `name`, and an empty Dispatch is returned.
com::Dispatch ServerTest::Child(const com::Dispatch& d, const std::string& name) {
    com::Variant v;
    EXPECT_EQ(d.Get(name, v), com::S_OK) << name;
    com::Dispatch child;
    EXPECT_EQ(com::Dispatch::From(v, child), com::S_OK) << name;
    return child;
}
