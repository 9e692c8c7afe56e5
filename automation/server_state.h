#pragma once
// What the server keeps between calls, in one place: the messages and files the
// sink collects, the template variables set on the engine object, and the class
// factories. It lives as long as the library is loaded.

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "automation/class_table.h"

class MsgHandler;
namespace com {
class ClassFactory;
class IDispatch;
}  // namespace com

namespace vexo::automation {

struct ServerState {
    ServerState() = default;
    ServerState(const ServerState&) = delete;
    ServerState& operator=(const ServerState&) = delete;
    ~ServerState();

    std::vector<std::string> messages;
    std::vector<std::string> files;
    MsgHandler* installedSink = nullptr;
    /// The running generation's errors collection (a reference held), and how many
    /// of `messages` it has been given already, while the run goes on.
    com::IDispatch* liveErrors = nullptr;
    std::size_t messagesGiven = 0;
    std::map<std::string, std::string> templateVars;
    /// One per class, made at its first request, from any thread.
    std::array<com::ClassFactory*, kClassCount> factories{};
    std::mutex factoriesLock;
};

ServerState& theServerState();

}  // namespace vexo::automation
