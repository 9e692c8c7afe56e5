/*
 * Gives the workbench's menu commands and menu resources fixed integer ids: the Command values lie
 * between 20768 and 20862 and no two are equal, while MenuId counts up from 2. Both are unscoped
 * enums over int, so a value converts to the plain int that a command or menu id is passed as.
 */
#pragma once
// The workbench's own command ids (the framework's are in platform/ui/command.h).

namespace workbench {

enum Command : int {
    kIdFormatDsm = 20768,
    kIdGenerateCode = 20769,
    kIdAdvancedOptions = 20771,
    kIdSelectTemplateByTitle = 20777,
    kIdOpenActiveTemplate = 20778,
    kIdDsmInputOptions = 20779,
    kIdCharacteristics = 20780,
    kIdExternalEditor = 20785,
    kIdShortcutGeneration = 20788,
    kIdSelectTemplateByFile = 20789,
    kIdOutputDirectory = 20791,
    kIdAddSubsystem = 20792,
    kIdAddGenRule = 20793,
    kIdProperties = 20795,
    kIdSetActiveTemplate = 20827,
    kIdClearAutoOpen = 20828,
    kIdIndent = 20833,
    kIdUndent = 20834,
    kIdAdvancedFind = 20835,
    kIdAdvancedReplace = 20836,
    kIdReload = 20838,
    kIdOpenTemplateFromIndex = 20842,
    kIdOpenDsmFromIndex = 20843,
    kIdOpenProjectFromIndex = 20844,
    kIdHelpMetamodels = 20845,
    kIdHelpTemplates = 20847,
    kIdHelpTutorial = 20848,
    kIdHelpXml = 20849,
    kIdRefreshColoring = 20850,
    kIdHelpOverview = 20852,
    kIdHelpJava = 20860,
    kIdModelViewF3 = 20861,
    // The listing is not in numeric order and only the values matter, so a new id must be checked
    // against every value here, not just against its neighbours.
    kIdLinesToStatements = 20801,
    kIdEscapeChars = 20802,
    kIdInsertFile = 20804,
    kIdCheckCharacteristics = 20830,
    kIdCheckDsmSyntax = 20831,
    kIdGoToLine = 20839,
    kIdOpenSelection = 20841,
    kIdLinesToComments = 20862,
    // The model view's imports: converters and the database schema.
    kIdPopulateFromDbSchema = 20853,
    kIdPopulateFromXml = 20854,
    kIdPopulateFromXmi = 20855,
    kIdPopulateFromOracleDdl = 20856,
    kIdPopulateFromJavaTree = 20857,
    kIdPopulateFromMofFile = 20858,
    kIdPopulateFromMofFolder = 20859,
};

/// Menu resource ids: 2 with no document open, then one per document type.
enum MenuId : int {
    kMenuFrame = 2,
    kMenuDsm = 3,
    kMenuProject = 4,
    kMenuTemplate = 5,
    kMenuXmi = 6,
    kMenuXdsm = 7,
    kMenuXml = 8,
};

}  // namespace workbench
