/*
 * Registers a gtest environment that makes one QApplication for the whole test program and drops
 * it when the program ends. It also provides KeysOf, which reads INI text line by line and joins
 * the keys of one named section with single blanks, in file order.
 */
#include "tests/workbench/support/workbench_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace wbtest {

namespace {

// Widgets need one QApplication for the whole test program.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // These are static because QApplication keeps the argc reference and argv for as long as
        // it lives.
        static int argc = 1;
        static char name[] = "workbench_tests";
        static char* argv[] = {name, nullptr};
        // Offscreen is set only when the variable is empty or unset, so a run may still pick
        // another platform.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

std::string KeysOf(const std::string& ini, const std::string& section) {
    std::string keys;
    bool in = false;
    size_t pos = 0;
    while (pos < ini.size()) {
        size_t end = ini.find('\n', pos);
        if (end == std::string::npos) end = ini.size();
        std::string line = ini.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Each header sets `in` afresh, so a section named twice adds its keys both times: in
        // "[A]\nx=1\n[B]\ny=2\n[A]\nz=3" section A gives "x z".
        if (!line.empty() && line[0] == '[') {
            in = line == "[" + section + "]";
        } else if (in && line.find('=') != std::string::npos) {
            if (!keys.empty()) keys += ' ';
            // The key is everything before the first '=', blanks included, and lines without '='
            // are skipped.
            keys += line.substr(0, line.find('='));
        }
        pos = end + 1;
    }
    return keys;
}

}  // namespace wbtest
