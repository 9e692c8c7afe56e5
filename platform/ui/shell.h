#pragma once
// Starting other programs from the workbench: always with an argument
// vector, never through a shell, and without waiting for them.

#include <functional>
#include <string>
#include <vector>

namespace ui {

class Shell {
public:
    virtual ~Shell() = default;
    /// Starts argv[0] (searched along PATH) with the rest as its arguments.
    /// False when it cannot be started.
    virtual bool Start(const std::vector<std::string>& argv) = 0;
    /// Called with the exit status of a program that ended with one other
    /// than 0 (128 when a signal killed it).
    using Failed = std::function<void(int status)>;
    /// As Start; when the program later ends with a failing status, `failed`
    /// is called from the event loop.
    virtual bool StartWatched(const std::vector<std::string>& argv, Failed failed) = 0;
    /// Opens a document or folder with the desktop's viewer (xdg-open).
    bool Open(const std::string& path);
    /// As Open, and `failed` hears of a viewer that found no program or failed.
    bool Open(const std::string& path, Failed failed);
};

class SystemShell : public Shell {
public:
    bool Start(const std::vector<std::string>& argv) override;
    bool StartWatched(const std::vector<std::string>& argv, Failed failed) override;
};

/// The test double: records every argument vector and answers `result`; a
/// watched program "ends" at once with `exitStatus`.
class RecordingShell : public Shell {
public:
    bool Start(const std::vector<std::string>& argv) override {
        started.push_back(argv);
        return result;
    }
    bool StartWatched(const std::vector<std::string>& argv, Failed failed) override {
        if (!Start(argv)) return false;
        if (exitStatus != 0 && failed) failed(exitStatus);
        return true;
    }
    std::vector<std::vector<std::string>> started;
    bool result = true;
    int exitStatus = 0;
};

/// The full path of a program: the name itself when it holds a separator and
/// is executable, else the first executable of that name along PATH; "" when
/// there is none.
std::string FindProgram(const std::string& name);

}  // namespace ui
