#pragma once
// Starting other programs from the workbench: always with an argument
// vector, never through a shell, and without waiting for them.

#include <string>
#include <vector>

namespace ui {

class Shell {
public:
    virtual ~Shell() = default;
    /// Starts argv[0] (searched along PATH) with the rest as its arguments.
    /// False when it cannot be started.
    virtual bool Start(const std::vector<std::string>& argv) = 0;
    /// Opens a document or folder with the desktop's viewer (xdg-open).
    bool Open(const std::string& path);
};

class SystemShell : public Shell {
public:
    bool Start(const std::vector<std::string>& argv) override;
};

/// The test double: records every argument vector and answers `result`.
class RecordingShell : public Shell {
public:
    bool Start(const std::vector<std::string>& argv) override {
        started.push_back(argv);
        return result;
    }
    std::vector<std::vector<std::string>> started;
    bool result = true;
};

/// The full path of a program: the name itself when it holds a separator and
/// is executable, else the first executable of that name along PATH; "" when
/// there is none.
std::string FindProgram(const std::string& name);

}  // namespace ui
