#pragma once
// Which characteristics a compiled model carries and which a template reads:
// the model-template compatibility check and the names behind the window of
// characteristics. Qt-free.

#include <string>
#include <string_view>

class DsmModelObj;
class StrSet;

namespace workbench {

/// True for the engine's own variable names ("obj.name", "attr.qname", ...),
/// which are never a user's characteristic. Case-sensitive.
bool IsBuiltinCharacteristic(std::string_view name);

/// Adds the user characteristics of the model to `result`, in the order the
/// walk meets them: model, namespaces, objects (with their attributes,
/// functions, states and processes), functions, states, processes, instances.
void CollectModelCharacteristics(DsmModelObj& model, StrSet& result);

/// Adds every name that the template file reads in angle brackets. False,
/// after the error "Can't open '%s' to scan for characteristics.", when the
/// file cannot be opened.
bool ScanFileForCharacteristics(const char* path, StrSet& result);

/// The check on the engine's current model against the template: a warning
/// that lists the model's characteristics the template never reads, or the
/// information that it reads them all. Stops after a template open error.
void ReportUnusedCharacteristics(DsmModelObj& model, const std::string& templatePath);

}  // namespace workbench
