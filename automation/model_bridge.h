#pragma once
// The two copies between automation models and engine models.

#include <string>

#include "platform/com/unknown.h"

class DsmObjectModel;

namespace vexo::automation {

class ModelObject;

/// Builds the engine model from a client's model, which must be the
/// engine's current model meanwhile. Every missing required text is
/// reported; 1 when the conversion reported, else 0.
int ConvertComModel(com::IDispatch* model, DsmObjectModel* target);

/// Appends the model's characteristics, objects and namespaces to the
/// client's model, the server's own VexoDsmObjectModel, each element whole
/// before its collection gets it. When a collection's AddItem fails, what
/// the copy had handed over is taken back, `error` says why, and the
/// result is the AddItem's.
com::HRESULT CopyEngineModel(DsmObjectModel* source, ModelObject* target, std::string& error);

}  // namespace vexo::automation
