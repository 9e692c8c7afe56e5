#pragma once
// The changeable state of the importers, in one place: the records and tables
// of the import under way, the reader switches, the XML reader's name tag and depth.

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "importers/xmi_records.h"

namespace imp {

struct ImporterState {
    // Owner of every record of the current import, attached or not.
    std::vector<std::unique_ptr<DsmObject>> objects;
    std::unordered_map<DsmAttr*, std::unique_ptr<DsmAttr>> attrs;
    std::vector<std::unique_ptr<DsmOperation>> operations;
    std::vector<std::unique_ptr<DsmParam>> params;

    using UnnamedCounts = std::unordered_map<std::string, int32_t>;
    std::set<std::string> omittedTags;
    std::vector<DsmObject*> importedObjects;
    string_map<DsmObject*> objectById;
    string_map<DsmObject*> interfaceByQName;
    string_map<DsmObject*> classByQName;
    string_map<DsmAttr*> srcEndByAssocId;
    string_map<DsmAttr*> destEndByAssocId;
    string_map<DsmAttr*> attributeById;
    string_map<DsmOperation*> operationById;
    string_map<DsmParam*> paramById;
    string_map<TextPair> multiplicityById;
    string_map<std::string> typeNameById;
    string_map<std::string> tagDefNameById;
    string_map<std::string> stereotypeNameById;
    std::string importedModelName;
    std::string importError;
    bool keepFalseValues = false;
    bool sourceOnlyRelations = false;
    bool isXmi10 = false;
    bool isXmi11 = false;
    bool isXmi12 = false;
    int32_t anonymousNameCounter = 1;
    // What the xmi.id values of the document name, read when a type gives only an id:
    // whether it is a template parameter, and its name.
    std::unordered_map<std::string, std::pair<bool, std::string>> idTargets;
    bool idTargetsRead = false;
    UnnamedCounts unnamedObjectCounts;

    std::string xmlNameTag = "not-set";
    int32_t xmlNestingDepth = 0;
};

/// The importer part of the current engine; in a program without an engine,
/// a part of its own, created on first use and never destroyed.
ImporterState& theImporterState();
/// Makes `state` (not owned) the part theImporterState() reaches; null: the
/// program's own. The engine installs its part this way (template/engine_state.h).
void UseImporterState(ImporterState* state);
/// Returns every importer value of `state` to its start-up state.
void ResetImporterState(ImporterState& state);

}  // namespace imp
