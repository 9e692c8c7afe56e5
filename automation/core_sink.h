#pragma once
// The server's message sink and generation driver: while an engine call
// runs, everything the engine reports and every file it creates is
// collected, then handed to the caller as automation objects.

#include <map>
#include <string>
#include <vector>

#include "platform/com/unknown.h"

namespace vexo::automation {

using TextList = std::vector<std::string>;

/// Installs the collecting sink (empty lists) in place of the engine's. A
/// message that the client must see while the run goes on (the run waits for
/// another's folder) goes to `errors` at once, with every one before it.
void InstallCoreMsgHandler(com::IDispatch* errors = nullptr);
/// Empties the lists and puts a sink that does nothing in its place.
void RemoveCoreMsgHandler();

/// The messages collected since the sink was installed.
const TextList& CoreMessages();

/// Compiles the named model (the current one under "internal" when the
/// name is empty) and generates code when it compiled; copies out what was
/// collected. Does nothing more when a message has been collected already.
void RunGeneration(TextList& files, TextList& messages, const std::string& modelName);

/// Files into `generated`, messages into `errors` (either may be null), but
/// for those the run handed to `errors` already; any message makes `result`
/// S_FALSE.
void FillResultCollections(const TextList& files, const TextList& messages,
                           com::IDispatch* generated, com::IDispatch* errors, com::HRESULT& result);

/// The template variables that every generation applies, by name.
std::map<std::string, std::string>& TemplateVarMap();

}  // namespace vexo::automation
