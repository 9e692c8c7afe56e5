// The model editor's converter commands through the real frame, with the
// real XmiConvert and XmlConvert beside the program and outside converters
// written as scripts; and where a converter is looked for.

#include "workbench/import_cmds.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/os_dir.h"
#include "platform/os_process.h"
#include "platform/ui/text_bytes.h"
#include "tests/workbench/support/app_fixture.h"
#include "workbench/command_ids.h"
#include "workbench/converter_run.h"
#include "workbench/editor_views.h"
#include "workbench/frame_menus.h"
#include "workbench/vexo_frame.h"

namespace {

using namespace workbench;
using Kind = ui::ScriptedUiHost::Kind;
namespace fs = std::filesystem;

// These are the sample inputs the converter tests in the source tree share.
const std::string kInputs = VEXO_SOURCE_DIR "/tests/converters/data/inputs/";

// The program folder ends at the last separator of either kind. A program at the root keeps "/",
// and a bare name gives "".
TEST(ConverterRun, ProgramDirectories) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/vexo/bin/vexo", "/opt/vexo/bin"},
        {"C:\\Tools\\Vexo\\vexo.exe", "C:\\Tools\\Vexo"},
        {"/vexo", "/"},
        {"vexo", ""},
    };
    for (auto [path, dir] : cases) EXPECT_EQ(ProgramDirectoryOf(path), dir) << path;
    // A folder that is not absolute never runs a program.
    EXPECT_EQ(RunConverter("bin", "XmiConvert", "/m.xmi").message,
              "Cmd Failed: bin/XmiConvert \"/m.xmi\"");
    EXPECT_FALSE(RunConverter("", "XmiConvert", "/m.xmi").insert);
}

// The walk goes Insert, then "Metadata from", in the DSM menu. Each item is listed as "id text",
// and each separator, which has id 0, as "-".
TEST(ConverterRun, ModelMenuAndPrompts) {
    ui::FrameSpec spec = MainFrameSpec();
    const ui::MenuEntry* metadata = nullptr;
    for (const ui::MenuEntry& m : spec.menus[kMenuDsm])
        if (m.text == "&Insert")
            for (const ui::MenuEntry& item : m.items)
                if (item.text == "&Metadata from") metadata = &item;
    ASSERT_NE(metadata, nullptr);
    std::string items;
    for (const ui::MenuEntry& e : metadata->items)
        items += e.id ? std::to_string(e.id) + " " + e.text + "\n" : "-\n";
    EXPECT_EQ(items,
              "20855 &UML 1.2 XMI File...\n20854 Arbitrary &XML File...\n-\n"
              "20853 &ODBC Databse Table Information...\n20856 Oracle &DDL File...\n-\n"
              "20857 &Java Source Tree...\n-\n20858 &MOF File...\n20859 MOF Director&y...\n");
    EXPECT_EQ(spec.prompts[kIdPopulateFromDbSchema], "Populate from DB Schema");
    // This prompt holds two parts separated by "\n", both with the same text.
    EXPECT_EQ(spec.prompts[kIdPopulateFromXmi],
              "Populate from UML 1.2 XMI File\nPopulate from UML 1.2 XMI File");
    EXPECT_EQ(spec.prompts[kIdPopulateFromMofFolder],
              "Translate & load all of the mof files from a specified directory");
}

class ImportCommands : public wbtest::AppTest {
protected:
    // The app starts with an empty bin folder and opens a CR LF model. It then selects bytes 9 to
    // 12: "-- head\r\n" is 9 bytes, so the selection is exactly "SEL".
    void SetUp() override {
        StartApp({"suppress_messages", "ModelName", "CGenTemplate"});
        bin_ = box_.dir().Mkdir("bin");
        model_ = box_.dir().Write("m.dsm", "-- head\r\nSEL\r\n");
        ASSERT_NE(app_->OpenDocumentFile(model_), nullptr);
        View().Select({9, 12});  // "SEL"
    }
    // This assumes the active view is an EditorView. A null cast would be dereferenced.
    EditorView& View() { return *dynamic_cast<EditorView*>(app_->MainFrame()->ActiveView()); }
    // Only converters linked here exist in bin_, which is the folder the failure messages show
    // being searched.
    void LinkConverter(const char* name) {
        fs::create_symlink(fs::path(VEXO_BIN_DIR) / name, fs::path(bin_) / name);
    }
    // The script is made executable (0755) so that it can be run directly through its "#!/bin/sh"
    // line.
    std::string Script(const std::string& dir, const char* name, const std::string& body) {
        std::string path = box_.dir().Write(dir + "/" + name, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
        return path;
    }
    // The real converter is run directly on the same input. Its output is the expected text that
    // the editor must have inserted.
    static std::string Converted(const char* program, const std::string& path) {
        std::string out;
        os::RunProgram({std::string(VEXO_BIN_DIR "/") + program, path}, &out);
        return out;
    }

    std::string bin_;
    std::string model_;
};

TEST_F(ImportCommands, XmiAndXmlFilesConvertWithTheRealConverters) {
    LinkConverter("XmiConvert");
    LinkConverter("XmlConvert");
    // A path with blanks reaches the converter as one argument.
    std::string xmi =
        box_.dir().Write("in put/bank model.xmi", TempDir::Read(kInputs + "xmi12_model.xmi"));
    std::string xml = box_.dir().Write("in put/data.xml", TempDir::Read(kInputs + "data.xml"));
    std::string cwd = os::GetCwd();

    // The chooser's answer is queued before the command, so the last prompt recorded is that
    // chooser.
    host_.AnswerFile(xmi);
    app_->Dispatch(kIdPopulateFromXmi);
    const ui::ScriptedUiHost::Prompt& chooser = host_.prompts.back();
    EXPECT_EQ(chooser.kind, Kind::OpenFile);
    EXPECT_EQ(chooser.file.title, "Select XMI File...");
    EXPECT_EQ(chooser.file.fileName, "*.xmi");
    EXPECT_EQ(chooser.file.filter, "XMI Files (*.xmi)|*.xmi;*.xml|All Files (*.*)|*.*||");
    EXPECT_EQ(chooser.file.defaultExt, "xmi");
    EXPECT_TRUE(chooser.file.mustExist);
    std::string dsm = Converted("XmiConvert", xmi);
    ASSERT_NE(dsm.find("-- UML Model DSM for Bank"), std::string::npos) << dsm;
    // The converter writes LF; the lines take the file's CR LF.
    EXPECT_EQ(View().Text(), "-- head\r\n" + ui::WithLineEnds(dsm, "\r\n") + "\r\n");
    // The insert cannot be undone, yet the document counts as modified.
    EXPECT_FALSE(View().CanUndo());
    EXPECT_TRUE(View().GetDocument()->IsModified());
    EXPECT_EQ(os::GetCwd(), cwd);

    // An empty selection at the start puts the XML output before "-- head", so only the start of
    // the text is compared.
    View().Select({0, 0});
    host_.AnswerFile(xml);
    app_->Dispatch(kIdPopulateFromXml);
    EXPECT_EQ(host_.prompts.back().file.title, "Select XML File...");
    std::string fromXml = Converted("XmlConvert", xml);
    ASSERT_NE(fromXml.find("object \"books\""), std::string::npos) << fromXml;
    fromXml = ui::WithLineEnds(fromXml, "\r\n");
    EXPECT_EQ(View().Text().substr(0, fromXml.size()), fromXml);
    EXPECT_EQ(MessageCount(), 0u) << LastMessage();

    // Cancelling the chooser runs nothing.
    std::string before(View().Text());
    app_->Dispatch(kIdPopulateFromXmi);
    EXPECT_EQ(View().Text(), before);
    EXPECT_EQ(MessageCount(), 0u);
}

// Each exporter's quirks (types by reference, unnamed types, a repeated
// attribute, UML 1.1 generalizations) reach the editor as XmiConvert writes
// them; an XMI document under an .xml name too, by its content.
TEST_F(ImportCommands, ToolExportsImportAsXmiConvertWritesThem) {
    LinkConverter("XmiConvert");
    const std::string tools = VEXO_SOURCE_DIR "/tests/converters/tools/";
    for (const std::string& source :
         {tools + "magicdraw_profile_refs/input.xmi", tools + "ea_unnamed_datatype/input.xmi",
          tools + "umbrello_repeated_attribute/input.xmi",
          tools + "poseidon_actor_enumeration/input.xmi", tools + "uml11_generalization/input.xmi",
          kInputs + "xmi_named.xml"}) {
        // Selecting all of the text lets each conversion replace it, so the whole view must equal
        // that converter's output.
        View().Select({0, static_cast<int>(View().Text().size())});
        host_.AnswerFile(source);
        app_->Dispatch(kIdPopulateFromXmi);
        const std::string dsm = Converted("XmiConvert", source);
        ASSERT_NE(dsm.find("-- UML Model DSM for "), std::string::npos) << source << "\n" << dsm;
        EXPECT_EQ(View().Text(), ui::WithLineEnds(dsm, "\r\n")) << source;
    }
    EXPECT_EQ(MessageCount(), 0u) << LastMessage();
}

// The XML import reads an XMI document as any XML, and says so as vexob does.
TEST_F(ImportCommands, TheXmlImportWarnsOfAnXmiDocument) {
    LinkConverter("XmlConvert");
    const std::string xmi =
        box_.dir().Write("ex port.xml", TempDir::Read(kInputs + "xmi_named.xml"));
    host_.AnswerFile(xmi);
    app_->Dispatch(kIdPopulateFromXml);
    const std::string dsm = Converted("XmlConvert", xmi);
    ASSERT_NE(dsm.find("object \"XMI\""), std::string::npos) << dsm;
    // The text is inserted as usual; the XMI content only adds the warning.
    EXPECT_EQ(View().Text(), "-- head\r\n" + ui::WithLineEnds(dsm, "\r\n") + "\r\n");
    ASSERT_EQ(MessageCount(), 1u);
    EXPECT_EQ(host_.prompts.back().kind, Kind::Message);
    EXPECT_EQ(host_.prompts.back().text,
              "'" + xmi +
                  "' is an XMI document; it is read as generic XML. Name it .xmi to read it as a "
                  "UML model.");
    EXPECT_EQ(host_.prompts.back().icon, ui::Icon::Exclamation);
    EXPECT_EQ(host_.prompts.back().buttons, ui::Buttons::Ok);
}

// A planted XmiConvert sits in both the current folder and the first PATH entry, while bin_ has
// none. It must not run: the marker file stays absent, the bytes are unchanged and the document is
// unmodified. The working directory also stays where the test put it.
TEST_F(ImportCommands, AMissingConverterIsNeverLookedForElsewhere) {
    // Programs of the same name in the current directory and on PATH must not run.
    std::string marker = box_.dir() / "planted-ran";
    std::string elsewhere = box_.dir().Mkdir("elsewhere");
    Script("elsewhere", "XmiConvert",
           "echo planted > '" + marker + "'\necho object Planted end;\n");
    ScopedCwd cwd(elsewhere);
    // If PATH is unset, the planted folder becomes the whole PATH.
    std::string path = std::string(std::getenv("PATH") ? std::getenv("PATH") : "");
    ScopedEnv env("PATH", (elsewhere + ":" + path).c_str());
    std::string xmi = box_.dir().Write("m.xmi", TempDir::Read(kInputs + "xmi12_model.xmi"));

    host_.AnswerFile(xmi);
    app_->Dispatch(kIdPopulateFromXmi);
    EXPECT_EQ(LastMessage(), "Cmd Failed: " + bin_ + "/XmiConvert \"" + xmi + "\"");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(View().Bytes(), "-- head\r\nSEL\r\n");
    EXPECT_FALSE(View().GetDocument()->IsModified());
    EXPECT_EQ(os::GetCwd(), elsewhere);
}

// A failure message is the quoted command line followed by whatever the converter printed.
TEST_F(ImportCommands, FailingConvertersAreReportedWithTheirOutputAndInsertNothing) {
    LinkConverter("XmiConvert");
    std::string missing = box_.dir() / "gone.xmi";
    host_.AnswerFile(missing);
    app_->Dispatch(kIdPopulateFromXmi);
    std::string expected = "Cmd Failed: " + bin_ + "/XmiConvert \"" + missing + "\"\n";
    // Checking the prefix first means a mismatch shows whether the command line or the converter's
    // output differs.
    EXPECT_EQ(LastMessage().substr(0, expected.size()), expected);
    EXPECT_EQ(LastMessage(),
              expected + "Could not load file " + missing + " - No such file or directory\n");

    // A file the converter refuses after reading it: the refusal is shown, not inserted.
    const std::string argo = kInputs + "argo07.xmi";
    host_.AnswerFile(argo);
    app_->Dispatch(kIdPopulateFromXmi);
    EXPECT_EQ(LastMessage(), "Cmd Failed: " + bin_ + "/XmiConvert \"" + argo +
                                 "\"\n-- Converting an XMI v1.0 file...\n-- *** The file " + argo +
                                 " holds no element that can be read: its <Model> element (line "
                                 "12, column 5) holds <Class> and the like, not the UML elements "
                                 "of XMI 1.0, 1.1 or 1.2 (<UML:Class>, <Foundation.Core.Class>), "
                                 "so the file holds no model.\n");
    EXPECT_EQ(View().Bytes(), "-- head\r\nSEL\r\n");

    // This script writes to stderr and exits with 3. The message carries the stderr text, so
    // stderr is captured and nothing is inserted.
    Script("bin", "OracleDdlConvert", "echo \"cannot read $1\" >&2\nexit 3\n");
    std::string ddl = box_.dir().Write("s.ddl", "create table t (x int);\n");
    host_.AnswerFile(ddl);
    app_->Dispatch(kIdPopulateFromOracleDdl);
    // The last prompt is the failure message, so the one before it is the file chooser.
    EXPECT_EQ(host_.prompts[host_.prompts.size() - 2].file.filter,
              "DDL Files (*.ddl)|*.ddl;*.sql|All Files (*.*)|*.*||");
    EXPECT_EQ(LastMessage(), "Cmd Failed: " + bin_ + "/OracleDdlConvert \"" + ddl +
                                 "\"\ncannot read " + ddl + "\n");
    EXPECT_EQ(View().Bytes(), "-- head\r\nSEL\r\n");
}

// The confirmation comes before the folder chooser. Answering No stops the command there. Yes with
// a cancelled folder inserts nothing. Yes with a folder runs the script, which gets the folder as
// $1.
TEST_F(ImportCommands, FolderConvertersAskFirstAndRunInTheProgramFolder) {
    Script("bin", "JavaConvert", "echo \"-- from $1 in $(pwd)\"\necho 'object J end;'\n");
    std::string src = box_.dir().Mkdir("java src");
    std::string cwd = os::GetCwd();

    host_.AnswerMessage(ui::kAnswerNo);
    app_->Dispatch(kIdPopulateFromJavaTree);
    ASSERT_FALSE(host_.prompts.empty());
    EXPECT_EQ(host_.prompts.back().kind, Kind::Message);
    EXPECT_EQ(host_.prompts.back().text,
              "This operation make take several minutes to complete: continue?");
    EXPECT_EQ(host_.prompts.back().buttons, ui::Buttons::YesNo);
    EXPECT_EQ(host_.prompts.back().icon, ui::Icon::Question);

    host_.AnswerMessage(ui::kAnswerYes);
    host_.AnswerFolder(std::nullopt);
    app_->Dispatch(kIdPopulateFromJavaTree);
    EXPECT_EQ(host_.prompts.back().kind, Kind::Folder);
    EXPECT_EQ(View().Bytes(), "-- head\r\nSEL\r\n");

    host_.AnswerMessage(ui::kAnswerYes);
    host_.AnswerFolder(src);
    app_->Dispatch(kIdPopulateFromJavaTree);
    // "$(pwd)" prints bin_, which shows the converter ran in the program folder. Its output
    // replaced "SEL" with CR LF line ends.
    EXPECT_EQ(View().Bytes(),
              "-- head\r\n-- from " + src + " in " + bin_ + "\r\nobject J end;\r\n\r\n");
    // The working directory is restored after the converter has run.
    EXPECT_EQ(os::GetCwd(), cwd);
}

}  // namespace
