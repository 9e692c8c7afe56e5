#include "workbench/frame_menus.h"

#include "workbench/command_ids.h"

namespace workbench {

using ui::MenuEntry;

namespace {

const MenuEntry kSeparator{};

MenuEntry FileMenu(bool withDocument) {
    MenuEntry m{0, "&File", {}};
    m.items.push_back({ui::kIdFileNew, "&New\tCtrl+N", {}});
    m.items.push_back({ui::kIdFileOpen, "&Open...\tCtrl+O", {}});
    if (withDocument) {
        m.items.push_back({ui::kIdFileClose, "&Close", {}});
        m.items.push_back({ui::kIdFileSave, "&Save\tCtrl+S", {}});
        m.items.push_back({ui::kIdFileSaveAs, "Save &As...", {}});
    }
    m.items.push_back(kSeparator);
    m.items.push_back({kIdOpenActiveTemplate, "Open Active &Template...\tF4", {}});
    m.items.push_back({0,
                       "Open from &Index",
                       {{kIdOpenDsmFromIndex, "&DSM File...", {}},
                        {kIdOpenTemplateFromIndex, "&Template File...", {}},
                        {kIdOpenProjectFromIndex, "Project File...", {}}}});
    if (!withDocument) {
        m.items.push_back(kSeparator);
        m.items.push_back({kIdClearAutoOpen, "&Clear Auto-Open", {}});
    }
    m.items.push_back(kSeparator);
    if (withDocument) m.items.push_back({ui::kIdFilePrint, "&Print...\tCtrl+P", {}});
    m.items.push_back({ui::kIdFilePrintSetup, "P&rint Setup...", {}});
    m.items.push_back(kSeparator);
    m.items.push_back({ui::kIdFileMruFirst, "Recent File", {}});
    m.items.push_back(kSeparator);
    m.items.push_back({ui::kIdAppExit, "E&xit", {}});
    return m;
}

MenuEntry EditMenu() {
    return {0,
            "&Edit",
            {{ui::kIdEditUndo, "&Undo\tCtrl+Z", {}},
             kSeparator,
             {ui::kIdEditCut, "Cu&t\tCtrl+X", {}},
             {ui::kIdEditCopy, "&Copy\tCtrl+C", {}},
             {ui::kIdEditPaste, "&Paste\tCtrl+V", {}},
             {ui::kIdEditSelectAll, "Select &All\tCtrl+A", {}}}};
}

MenuEntry OptionsMenu() {
    return {0,
            "&Options",
            {{kIdDsmInputOptions, "&DSM Input Options...", {}},
             {kIdSelectTemplateByTitle, "&Select Template by &Title...", {}},
             {kIdSelectTemplateByFile, "Select Template by &File...", {}},
             {kIdOutputDirectory, "&Output Directory...", {}},
             {kIdAdvancedOptions, "&Advanced Generation Options...", {}}}};
}

MenuEntry ToolsMenu() { return {0, "&Tools", {{kIdExternalEditor, "&External editor...", {}}}}; }

MenuEntry ViewMenu() {
    return {0,
            "&View",
            {{ui::kIdViewToolbar, "&Toolbar", {}}, {ui::kIdViewStatusBar, "&Status Bar", {}}}};
}

MenuEntry WindowMenu() {
    return {0,
            "&Window",
            {{ui::kIdWindowCascade, "&Cascade", {}},
             {ui::kIdWindowTile, "&Tile", {}},
             {ui::kIdWindowArrange, "&Arrange Icons", {}}}};
}

MenuEntry HelpMenu() {
    return {0,
            "&Help",
            {{kIdHelpOverview, "&VEXO Overview", {}},
             {kIdHelpMetamodels, "&DSM Metamodels", {}},
             {kIdHelpTemplates, "&Template Reference Guide", {}},
             {kIdHelpTutorial, "Tem&plate Language Tutorial", {}},
             {kIdHelpXml, "Using VEXO With &XML", {}},
             {kIdHelpJava, "VEXO for &Java", {}},
             kSeparator,
             {ui::kIdAppAbout, "&About VEXO...", {}}}};
}

// The model's "&Insert" pop-up of converters and the database schema import.
MenuEntry MetadataMenu() {
    return {0,
            "&Metadata from",
            {{kIdPopulateFromXmi, "&UML 1.2 XMI File...", {}},
             {kIdPopulateFromXml, "Arbitrary &XML File...", {}},
             kSeparator,
             {kIdPopulateFromDbSchema, "&ODBC Databse Table Information...", {}},
             {kIdPopulateFromOracleDdl, "Oracle &DDL File...", {}},
             kSeparator,
             {kIdPopulateFromJavaTree, "&Java Source Tree...", {}},
             kSeparator,
             {kIdPopulateFromMofFile, "&MOF File...", {}},
             {kIdPopulateFromMofFolder, "MOF Director&y...", {}}}};
}

std::vector<MenuEntry> DocumentMenu(int menuId) {
    std::vector<MenuEntry> bar{FileMenu(true), EditMenu()};
    if (menuId == kMenuTemplate)
        bar.push_back({0, "&Options", {{kIdSetActiveTemplate, "Set as &Active", {}}}});
    else
        bar.push_back(OptionsMenu());
    if (menuId == kMenuDsm)
        bar.push_back(
            {0, "&Insert", {{kIdCharacteristics, "&Characteristics...", {}}, MetadataMenu()}});
    bar.push_back(ToolsMenu());
    bar.push_back(ViewMenu());
    bar.push_back(WindowMenu());
    bar.push_back(HelpMenu());
    return bar;
}

// Menu 4: the project window's commands are the tree view's.
std::vector<MenuEntry> ProjectMenuBar() {
    return {FileMenu(true),
            {0,
             "&Edit",
             {{ui::kIdEditCut, "Cu&t\tCtrl+X", {}},
              {ui::kIdEditCopy, "&Copy\tCtrl+C", {}},
              {ui::kIdEditPaste, "&Paste\tCtrl+V", {}},
              {ui::kIdEditClear, "&Delete\tDel", {}}}},
            {0,
             "&Project",
             {{kIdAddSubsystem, "Add &Subsystem...", {}},
              {kIdAddGenRule, "Add Generation &Rule...", {}},
              kSeparator,
              {kIdProperties, "P&roperties...\tAlt+Enter", {}}}},
            {0, "&Run", {{kIdGenerateCode, "&Code Generator...\tCtrl+G", {}}}},
            OptionsMenu(),
            ToolsMenu(),
            ViewMenu(),
            WindowMenu(),
            HelpMenu()};
}

}  // namespace

ui::FrameSpec MainFrameSpec() {
    ui::FrameSpec spec;
    spec.title = "VEXO";
    spec.frameMenu = kMenuFrame;
    spec.menus[kMenuFrame] = {
        FileMenu(false),
        OptionsMenu(),
        {0, "&Shortcuts", {{kIdShortcutGeneration, "&Generate Code from DSM...", {}}}},
        ToolsMenu(),
        ViewMenu(),
        HelpMenu()};
    for (int id : {kMenuDsm, kMenuProject, kMenuTemplate, kMenuXmi, kMenuXdsm, kMenuXml})
        spec.menus[id] = DocumentMenu(id);
    spec.menus[kMenuProject] = ProjectMenuBar();

    spec.toolbar = {{ui::kIdFileNew, "N"},
                    {ui::kIdFileOpen, "O"},
                    {ui::kIdFileSave, "S"},
                    {0, ""},
                    {ui::kIdEditCut, "X"},
                    {ui::kIdEditCopy, "C"},
                    {ui::kIdEditPaste, "V"},
                    {0, ""},
                    {kIdFormatDsm, "Fmt"},
                    {kIdGenerateCode, "Gen"},
                    {0, ""},
                    {ui::kIdFilePrint, "P"},
                    {ui::kIdAppAbout, "?"},
                    {ui::kIdContextHelp, "?>"}};

    spec.accelerators = {
        {"Ctrl+A", ui::kIdEditSelectAll},
        {"Ctrl+C", ui::kIdEditCopy},
        {"Ctrl+Ins", ui::kIdEditCopy},
        {"Ctrl+F", ui::kIdEditFind},
        {"Ctrl+Alt+F", kIdFormatDsm},
        {"Ctrl+G", kIdGenerateCode},
        {"Ctrl+N", ui::kIdFileNew},
        {"Ctrl+O", ui::kIdFileOpen},
        {"Ctrl+P", ui::kIdFilePrint},
        {"Ctrl+S", ui::kIdFileSave},
        {"Ctrl+V", ui::kIdEditPaste},
        {"Shift+Ins", ui::kIdEditPaste},
        {"Ctrl+X", ui::kIdEditCut},
        {"Shift+Del", ui::kIdEditCut},
        {"Ctrl+Z", ui::kIdEditUndo},
        {"F1", kIdHelpOverview},
        {"Shift+F1", kIdHelpOverview},
        {"F2", kIdAdvancedFind},
        {"Alt+F2", kIdAdvancedReplace},
        {"F3", kIdModelViewF3},
        {"Alt+F3", ui::kIdEditReplace},
        {"F4", kIdOpenActiveTemplate},
        {"F5", kIdReload},
        {"F6", ui::kIdNextPane},
        {"Shift+F6", ui::kIdPrevPane},
        {"F7", kIdIndent},
        {"F8", kIdUndent},
        {"F9", kIdRefreshColoring},
        {"Alt+Return", kIdProperties},
        {"Alt+Enter", kIdProperties},  // the keypad's Enter
    };

    spec.prompts = {
        {kIdOpenActiveTemplate, "Opens the currently active template\nEdit Template"},
        {kIdOpenDsmFromIndex, "Presents the DSM index for selection\nLookup DSM File in Index"},
        {kIdOpenTemplateFromIndex,
         "Presents the TEM index for selection\nLookup TEM File in Index"},
        {kIdOpenProjectFromIndex, "Presents the Proj index for selection\nLookup Proj in Index"},
        {kIdClearAutoOpen,
         "Clear profile settings that make vexo automatically open the last project or dsm file"},
        {kIdShortcutGeneration, "Generate code from options\nGenerate Code"},
        {kIdDsmInputOptions, "Set options for processing the DSM input file\nInput Options"},
        {kIdSelectTemplateByTitle, "Select a template from catalog\nSelect Template Title"},
        {kIdSelectTemplateByFile,
         "Select a template using a file selection dialog\nSelect Template File"},
        {kIdOutputDirectory, "Select the output directory\nOutput Directory"},
        {kIdAdvancedOptions,
         "Set the output directory, and other code generator options\nGeneration Options"},
        {kIdExternalEditor, "Specify an editor for viewing code\nEditor Tool"},
        {kIdCharacteristics,
         "View model object characteristics supported by the active template\nView "
         "Characteristics"},
        {kIdHelpOverview, "VEXO User's Guide\nVEXO User's Guide"},
        {kIdHelpMetamodels, "DSM Metamodel\nDSM Metamodels"},
        {kIdHelpTemplates, "Template reference guide\nTemplate reference guide"},
        {kIdHelpTutorial, "Template language tutorial\nTemplate Language tutorial"},
        {kIdHelpXml, "Using VEXO With XML\nUsing VEXO With XML"},
        {kIdHelpJava, "VEXO for Java Reference Guide"},
        {ui::kIdFileNew, "Create a new document\nNew"},
        {ui::kIdFileOpen, "Open an existing document\nOpen"},
        {ui::kIdFileClose, "Close the active document\nClose"},
        {ui::kIdFileSave, "Save the active document\nSave"},
        {ui::kIdFileSaveAs, "Save the active document with a new name\nSave As"},
        {ui::kIdFilePrint, "Print the active document\nPrint"},
        {ui::kIdFilePrintSetup, "Change the printer and printing options\nPrint Setup"},
        {ui::kIdAppExit, "Quit the application; prompts to save documents\nExit"},
        {ui::kIdEditUndo, "Undo the last action\nUndo"},
        {ui::kIdEditCut, "Cut the selection and put it on the Clipboard\nCut"},
        {ui::kIdEditCopy, "Copy the selection and put it on the Clipboard\nCopy"},
        {ui::kIdEditPaste, "Insert Clipboard contents\nPaste"},
        {ui::kIdEditSelectAll, "Select the entire document\nSelect All"},
        {ui::kIdAppAbout, "Display program information, version number and copyright\nAbout"},
        {ui::kIdContextHelp, "Display help for clicked on buttons, menus and windows\nHelp"},
        {kIdFormatDsm, "Format the DSM text\nFormat DSM"},
        {kIdGenerateCode, "Generate code from the model\nGenerate Code"},
        {ui::kIdViewToolbar, "Show or hide the toolbar\nToggle ToolBar"},
        {ui::kIdViewStatusBar, "Show or hide the status bar\nToggle StatusBar"},
        {kIdPopulateFromDbSchema, "Populate from DB Schema"},
        {kIdPopulateFromXml, "Populate from XML File\nPopulate from XML File"},
        {kIdPopulateFromXmi, "Populate from UML 1.2 XMI File\nPopulate from UML 1.2 XMI File"},
        {kIdPopulateFromOracleDdl, "Populate from Oracle DDL File\nPopulate from Oracle DDL File"},
        {kIdPopulateFromJavaTree,
         "Populate from Java source code directory tree\nPopulate from Java source code "
         "directory tree"},
        {kIdPopulateFromMofFile, "MOF to DSM\nMOF to DSM"},
        {kIdPopulateFromMofFolder,
         "Translate & load all of the mof files from a specified directory"},
    };
    spec.idlePrompt = "For Help, Press F1";
    spec.indicators = {"CAP", "NUM", "SCRL"};
    return spec;
}

}  // namespace workbench
