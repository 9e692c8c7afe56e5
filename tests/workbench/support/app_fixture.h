#pragma once
// A started workbench for window tests: scripted prompts, a recording shell and
// a settings directory of the test's own.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "foundation/varmgr.h"
#include "platform/os_dir.h"
#include "platform/ui/shell.h"
#include "platform/ui/ui_host.h"
#include "tests/workbench/support/workbench_test_support.h"
#include "workbench/vexo_app.h"

namespace wbtest {

class AppTest : public ::testing::Test {
protected:
    /// Clears the named variables, then starts the application with "-e".
    void StartApp(std::initializer_list<const char*> clearedVars) {
        for (const char* v : clearedVars) theVarMgr().SetVar(v, nullptr);
        cwd_ = os::GetCwd();
        app_ = std::make_unique<workbench::CVexoApp>();
        app_->SetHost(&host_);
        app_->SetShell(&shell_);
        app_->SetProgramPath(box_.dir() / "bin/vexo");
        app_->SetCommandLine("-e");
        ASSERT_TRUE(app_->InitInstance());
    }
    void TearDown() override {
        app_.reset();
        os::SetCwd(cwd_);
    }
    std::string LastMessage() const {
        for (auto it = host_.prompts.rbegin(); it != host_.prompts.rend(); ++it)
            if (it->kind == ui::ScriptedUiHost::Kind::Message) return it->text;
        return "";
    }
    size_t MessageCount() const {
        size_t n = 0;
        for (const auto& p : host_.prompts) n += p.kind == ui::ScriptedUiHost::Kind::Message;
        return n;
    }

    SettingsSandbox box_;
    ui::ScriptedUiHost host_;
    ui::RecordingShell shell_;
    std::unique_ptr<workbench::CVexoApp> app_;
    std::string cwd_;
};

}  // namespace wbtest
