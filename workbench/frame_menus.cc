/*
 * Builds the main frame's whole set-up as one ui::FrameSpec, which MainFrameSpec returns: menus,
 * toolbar, accelerators and status prompts. Small builders each return one pop-up as a MenuEntry,
 * which is either an id with a label or an id of 0 with child items. The bars are assembled from
 * these pop-ups by menu id: the empty frame, the project window, the model windows and the
 * template window. The model and template bars reuse the shared pop-ups and extend them by
 * inserting items next to known ids, so those ids must stay in the shared pop-ups. Prompts are
 * filled in two steps: the main list first, then the editors' prompts, which may overwrite
 * entries.
 */
#include "workbench/frame_menus.h"

#include "workbench/app_icons.h"
#include "workbench/command_ids.h"
#include "workbench/editor_logic.h"

namespace workbench {

using ui::MenuEntry;

namespace {

// A default entry has id 0, no text and no items, and it stands for a separator wherever it is
// pushed.
const MenuEntry kSeparator{};

// withDocument is false only for the empty frame's bar; every document, project and editor bar
// passes true.
MenuEntry FileMenu(bool withDocument) {
    MenuEntry m{0, "&File", {}};
    m.items.push_back({ui::kIdFileNew, "&New\tCtrl+N", {}});
    m.items.push_back({ui::kIdFileOpen, "&Open...\tCtrl+O", {}});
    // Close, Save and Save As need a document. EditorFileMenu searches for the Save As id to place
    // Reload right after it.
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
    // Clear Auto-Open appears only on the empty frame's menu, in a group of its own.
    if (!withDocument) {
        m.items.push_back(kSeparator);
        m.items.push_back({kIdClearAutoOpen, "&Clear Auto-Open", {}});
    }
    m.items.push_back(kSeparator);
    // Print needs a document, while Print Setup is always offered. EditorFileMenu inserts Print
    // Preview right after this entry.
    if (withDocument) m.items.push_back({ui::kIdFilePrint, "&Print...\tCtrl+P", {}});
    m.items.push_back({ui::kIdFilePrintSetup, "P&rint Setup...", {}});
    m.items.push_back(kSeparator);
    m.items.push_back({ui::kIdFileMruFirst, "Recent File", {}});
    m.items.push_back(kSeparator);
    m.items.push_back({ui::kIdAppExit, "E&xit", {}});
    return m;
}

// The Undo/Redo group comes first, then the clipboard group. ModelMenu and TemplateMenu append
// their find and text commands after Select All.
MenuEntry EditMenu() {
    return {0,
            "&Edit",
            {{ui::kIdEditUndo, "&Undo\tCtrl+Z", {}},
             {ui::kIdEditRedo, "Re&do\tCtrl+Y", {}},
             kSeparator,
             {ui::kIdEditCut, "Cu&t\tCtrl+X", {}},
             {ui::kIdEditCopy, "&Copy\tCtrl+C", {}},
             {ui::kIdEditPaste, "&Paste\tCtrl+V", {}},
             {ui::kIdEditSelectAll, "Select &All\tCtrl+A", {}}}};
}

// Shared by the frame bar, the non-template document bars, the project bar and the model bars. The
// template bars replace it with a one-item Options pop-up.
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

// EditorViewMenu appends a separator and the coloring command to a copy of this pop-up.
MenuEntry ViewMenu() {
    return {0,
            "&View",
            {{ui::kIdViewToolbar, "&Toolbar", {}}, {ui::kIdViewStatusBar, "&Status Bar", {}}}};
}

MenuEntry WindowMenu() {
    return {0,
            "&Window",
            {{ui::kIdWindowNew, "&New Window", {}},
             {ui::kIdWindowCascade, "&Cascade", {}},
             {ui::kIdWindowTile, "&Tile", {}},
             {ui::kIdWindowArrange, "&Arrange Icons", {}},
             {ui::kIdWindowFirst, "", {}}}};
}

// The overview entry is also what F1 and Shift+F1 reach through the accelerators in MainFrameSpec.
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

// Builds a document window's bar from its menu id. The template id gets a one-item Options pop-up
// and every other id gets the shared Options. Only the DSM id gets an Insert pop-up, with
// Characteristics ahead of the metadata converters.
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
    // Its Edit pop-up has no undo or redo and adds Delete. Generate Code sits under Run, labelled
    // Ctrl+G to match the accelerator.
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

// ---- The model and template windows' menus ----

MenuEntry EditorFileMenu(bool withReload) {
    // Starts from the document File pop-up, so Save As and Print are both present for the searches
    // below.
    MenuEntry m = FileMenu(true);
    auto at = m.items.begin();
    while (at != m.items.end() && at->id != ui::kIdFileSaveAs) ++at;
    // Reload lands right after Save As. This happens before the Print search, which starts again
    // from begin(), so that search never uses an iterator the insert may have invalidated.
    if (withReload && at != m.items.end()) m.items.insert(at + 1, {kIdReload, "Reloa&d\tF5", {}});
    for (auto it = m.items.begin(); it != m.items.end(); ++it)
        if (it->id == ui::kIdFilePrint) {
            // The insert invalidates it, so the loop stops right after inserting.
            m.items.insert(it + 1, {ui::kIdFilePrintPreview, "Print Pre&view", {}});
            break;
        }
    return m;
}

// coloring is the label text, which lets the model bar show the F9 hint while the template bar
// does not.
MenuEntry EditorViewMenu(const char* coloring) {
    MenuEntry m = ViewMenu();
    m.items.push_back(kSeparator);
    m.items.push_back({kIdRefreshColoring, coloring, {}});
    return m;
}

std::vector<MenuEntry> ModelMenu(int menuId) {
    MenuEntry edit = EditMenu();
    // Appended after Select All: find and replace, their regular-expression forms, then Go To
    // Line.
    edit.items.insert(edit.items.end(), {kSeparator,
                                         {ui::kIdEditFind, "&Find...\tF3", {}},
                                         {ui::kIdEditReplace, "&Replace...\tAlt+F3", {}},
                                         {kIdAdvancedFind, "Ad&vanced find...\tF2", {}},
                                         {kIdAdvancedReplace, "Advanced r&eplace...\tAlt+F2", {}},
                                         kSeparator,
                                         {kIdGoToLine, "Go To &Line...", {}}});
    MenuEntry insert{0, "&Insert", {}};
    // Label i pairs with kModelElements[i].id, so the nine labels must stay in the order of
    // kModelElements' first nine entries.
    static const char* const kSyntaxTexts[9] = {
        "&Object syntax", "&Instance syntax",        "&Function syntax",
        "&Events syntax", "Foreign &Typedef syntax", "&Pragma syntax",
        "&State syntax",  "P&rocess syntax",         "&Literal Text syntax"};
    for (int i = 0; i < 9; ++i) insert.items.push_back({kModelElements[i].id, kSyntaxTexts[i], {}});
    insert.items.push_back(kSeparator);
    insert.items.push_back(MetadataMenu());
    // Only the DSM window offers Characteristics. The XMI, XDSM and XML windows get the same bar
    // without it.
    if (menuId == kMenuDsm) {
        insert.items.push_back(kSeparator);
        insert.items.push_back({kIdCharacteristics, "&Characteristics...", {}});
    }
    // Checking is a nested pop-up: an id-0 entry with its own items inside the Run pop-up.
    MenuEntry run{0,
                  "&Run",
                  {{kIdFormatDsm, "DSM &Text Formatter\tCTRL+ALT+F", {}},
                   {kIdGenerateCode, "&Code Generation...\tCTRL+G", {}},
                   kSeparator,
                   {0,
                    "Chec&king",
                    {{kIdCheckDsmSyntax, "&DSM Correctness", {}},
                     {kIdCheckCharacteristics, "&Model-Template Compatibility", {}}}}}};
    // Reload appears only in the model windows' File pop-up, because the template bar passes
    // false.
    return {EditorFileMenu(true),
            edit,
            EditorViewMenu("Refresh Syntax &Coloring\tF9"),
            insert,
            run,
            OptionsMenu(),
            ToolsMenu(),
            WindowMenu(),
            HelpMenu()};
}

// The statements of the Add and Apply Wrapper menus, by skeleton id.
std::vector<MenuEntry> Statements(std::initializer_list<std::pair<int, const char*>> rows) {
    // A row with id 0 becomes kSeparator and its text is dropped, so {0, ""} marks a break between
    // groups.
    std::vector<MenuEntry> items;
    for (auto [id, text] : rows) items.push_back(id == 0 ? kSeparator : MenuEntry{id, text, {}});
    return items;
}

// TemplateMenu builds this twice, for Apply Wrapper and for Add, with the same ids. Only the three
// labels passed in differ, so any other change here shows in both pop-ups.
std::vector<MenuEntry> StatementMenus(const char* functions, const char* block,
                                      const char* foreign) {
    std::vector<MenuEntry> m;
    // Several ids here, such as 20805 and 20818, also appear in a later pop-up, so one command
    // gets two entries.
    m.push_back({0, "&Objects",
                 Statements({{20799, "&Object Iterator"},
                             {20800, "&Attribute Iterator"},
                             {0, ""},
                             {20805, "&Function Iterator"},
                             {20816, "&Parameter Iterator"},
                             {0, ""},
                             {20810, "&Event Iterator"},
                             {20818, "&State Iterator"},
                             {0, ""},
                             {20808, "Object &Instance Iterator"},
                             {20809, "Para&meter Assignment Iterator"},
                             {0, ""},
                             {20817, "Paren&t Iterator"},
                             {20807, "A&ncestor Iterator"},
                             {0, ""},
                             {20811, "&Used Object Iterator"},
                             {20820, "Using Attri&bute Iterator"}})});
    m.push_back({0, functions,
                 Statements({{20805, "&Function Iterator"}, {20816, "&Parameter Iterator"}})});
    m.push_back(
        {0, "P&rocesses", Statements({{20814, "&Process Iterator"}, {20815, "&Flow Iterator"}})});
    m.push_back({0, "&States",
                 Statements({{20818, "&State Iterator"},
                             {20810, "&Event Iterator"},
                             {20819, "&Transition Iterator"}})});
    m.push_back(kSeparator);
    // block and foreign label ids 20803 and 20812; the other entries in this group are fixed.
    m.push_back({20803, block, {}});
    m.push_back({20825, "&Module", {}});
    m.push_back({20806, "&Pragma Iterator", {}});
    m.push_back({20812, foreign, {}});
    m.push_back({20813, "&Literal Iterator", {}});
    m.push_back({20821, "&Var Item Iterator", {}});
    return m;
}

std::vector<MenuEntry> TemplateMenu() {
    MenuEntry edit = EditMenu();
    // Unlike ModelMenu's, these find labels carry no key hints. The list adds the indent and
    // text-transform tools and the nested Apply Wrapper pop-ups.
    edit.items.insert(
        edit.items.end(),
        {kSeparator,
         {ui::kIdEditFind, "&Find...", {}},
         {ui::kIdEditReplace, "&Replace...", {}},
         {kIdAdvancedFind, "Ad&vanced find..", {}},
         {kIdAdvancedReplace, "Advanced r&eplace...", {}},
         {kIdGoToLine, "Go To &Line...", {}},
         kSeparator,
         {kIdIndent, "Indent", {}},
         {kIdUndent, "Unde&nt", {}},
         {kIdLinesToStatements, "&Lines to simple statements", {}},
         {kIdEscapeChars, "&Chars to escaped chars", {}},
         {kIdInsertFile, "&Insert File...", {}},
         kSeparator,
         {0, "Apply &Wrapper", StatementMenus("&Functions", "&Block", "Foreign &Type Iterator")}});
    // Passing false means the template window gets Print Preview but no Reload.
    return {EditorFileMenu(false),
            edit,
            EditorViewMenu("Refresh Syntax &Coloring"),
            {0, "Add", StatementMenus("Fun&ctions", "&If", "&Foreign Type Iterator")},
            {0, "&Options", {{kIdSetActiveTemplate, "Set as &Active", {}}}},
            {0, "Run", {{kIdGenerateCode, "&Code Generator...", {}}}},
            ToolsMenu(),
            WindowMenu(),
            HelpMenu()};
}

// Status-bar prompts of the editors' commands.
void AddEditorPrompts(ui::FrameSpec& spec) {
    // Each text gives a longer prompt and, after "\n", a short form. Go To Line and the advanced
    // find and replace have no short form.
    static const std::pair<int, const char*> kPrompts[] = {
        {20803, "Add a block around the selected statements\nBlock"},
        {20799, "Add object wrapper to selected text\nWrap in Object Iterator"},
        {20800, "Add an attribute iterator around the selected statements\nAttr Iterator"},
        {20805, "PLace a function iterator wrapper around the selected text\nAdd Function Wrapper"},
        {20816, "Wrap the slected text in a parameter iterator\nParameter Iterator"},
        {20810, "Wrap the slected text in an event iterator\nEvent Iterator"},
        {20818, "Wrap the slected text in a state iterator\nState Iterator"},
        {20808, "Wrap the slected text in a object instance iterator\nInstance Iterator"},
        {20809, "Wrap the slected text in a parameter assignment iterator\nAssignment Iterator"},
        {20817, "Wrap the slected text in a parent iterator\nParent Iterator"},
        {20807, "Wrap the slected text in an ancestor iterator\nAncestor Iterator"},
        {20811, "Wrap the slected text in a used object iterator\nUsed Object Iterator"},
        {20820, "Wrap the slected text in a using attribute iterator\nUsing Attribute Iterator"},
        {20814, "Wrap the slected text in a process iterator\nProcess Iterator"},
        {20815, "Wrap the slected text in a flow iterator\nFlow Iterator"},
        {20819, "Wrap the slected text in a state transition iterator\nState Transition Iterator"},
        {20825, "Wrap the selected text in a module\nModule"},
        {20806, "Wrap the slected text in a pragma iterator\nPragma Iterator"},
        {20812, "Wrap the slected text in a foreign type iterator\nForeign Type Iterator"},
        {20813, "Wrap the slected text in a literal text iterator\nLiteral Text Iterator"},
        {20821, "Wrap the selected text in a var item iterator\nVar Item Iterator"},
        {kIdIndent, "Indent line or selected text\nIndent"},
        {kIdUndent, "Opposite of indent\nUndent"},
        {kIdLinesToStatements,
         "Transform normal lines of text into simple statements by adding colons, "
         "etc.\nTransform Into Simple Stmts"},
        {kIdLinesToComments,
         "Transform normal lines of text into comments by adding sharpsigns\nTransform Into "
         "Comments"},
        {kIdEscapeChars,
         "Transform normal text chars into escaped chars for use in the template\nTransform "
         "Chars Into Escaped Chars"},
        {kIdInsertFile,
         "Insert the contents of another file at the current insertion point\nInsert File"},
        {kIdGoToLine, "Go to the specified line number"},
        {kIdSetActiveTemplate, "Set this template as the active one in the options\nSet Active"},
        {kIdAdvancedFind, "Find a regular expression"},
        {kIdAdvancedReplace, "Replace regular expression"},
        {kIdRefreshColoring, "Apply Syntax Coloring\nApply Syntax Coloring"},
    };
    // Assigning by id overwrites any prompt already set for that id, so these texts win over
    // MainFrameSpec's list for shared ids.
    for (auto [id, text] : kPrompts) spec.prompts[id] = text;
}

// ---- end of the model and template windows' menus ----

}  // namespace

// Builds a fresh FrameSpec on each call. Menu ids key spec.menus, and frameMenu names the frame's
// own bar, the one built with FileMenu(false).
ui::FrameSpec MainFrameSpec() {
    ui::FrameSpec spec;
    spec.title = "VEXO";
    spec.frameMenu = kMenuFrame;
    // The frame's own bar has no Edit or Window pop-up. It adds Shortcuts, which holds generation
    // from a DSM.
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
    // The model and template windows.
    for (int id : {kMenuDsm, kMenuXmi, kMenuXdsm, kMenuXml}) spec.menus[id] = ModelMenu(id);
    spec.menus[kMenuTemplate] = TemplateMenu();

    // The zeros in the list sit between groups of buttons and are pushed like ids, with
    // ToolbarIcon(0).
    for (int id : std::initializer_list<int>{ui::kIdFileNew, ui::kIdFileOpen, ui::kIdFileSave, 0,
                                             ui::kIdEditCut, ui::kIdEditCopy, ui::kIdEditPaste, 0,
                                             kIdFormatDsm, kIdGenerateCode, 0, ui::kIdFilePrint,
                                             ui::kIdAppAbout, ui::kIdContextHelp})
        spec.toolbar.push_back({id, ToolbarIcon(id)});

    // Several keys reach one command: Ctrl+C and Ctrl+Ins copy, Shift+Ins pastes, Shift+Del cuts,
    // and Ctrl+Y and Ctrl+Shift+Z both redo.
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
        {"Ctrl+Y", ui::kIdEditRedo},
        {"Ctrl+Shift+Z", ui::kIdEditRedo},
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

    // Assigned wholesale, so this must come before AddEditorPrompts, which adds to the map by id.
    // The opposite order would erase the editors' prompts.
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
        {ui::kIdEditRedo, "Redo the previously undone action\nRedo"},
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
    AddEditorPrompts(spec);
    spec.idlePrompt = "For Help, Press F1";
    spec.indicators = {"CAP", "NUM", "SCRL"};
    return spec;
}

}  // namespace workbench
