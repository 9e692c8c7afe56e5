// The model-template compatibility check and the window of characteristics:
// names the engine publishes itself, the template scan, the walk over a
// compiled model, and the commands through the real frame.

#include "workbench/char_check.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <memory>

#include "foundation/strarray.h"
#include "foundation/varmgr.h"
#include "platform/ui/clipboard.h"
#include "tests/workbench/support/app_fixture.h"
#include "tests/workbench/support/artifacts.h"
#include "workbench/char_window.h"
#include "workbench/command_ids.h"
#include "workbench/editor_views.h"
#include "workbench/vexo_frame.h"

namespace {

using namespace workbench;

std::string Items(const StrArray& a) {
    std::string out;
    for (int i = 0; i < a.Count(); ++i) out += std::string(i ? " " : "") + a.GetAt(i).Text();
    return out;
}

TEST(CharCheck, BuiltinNames) {
    // Beside the fixed names, whatever the engine publishes of its own.
    for (const char* name :
         {"obj.name", "obj.namespace_tag", "attr.is_nth", "x.in_y", "obj.qname", "dsm_name",
          "vexo.is_ver_3.8", "ftn.body_text", "state.has_events", "out.path", "date.year",
          "date.second", "dsm.has_namespaces", "param.has_default_val", "obj.has_children",
          "tx.target_state", "state.is_terminal", "flow.src_dest_name"})
        EXPECT_TRUE(IsBuiltinCharacteristic(name)) << name;
    for (const char* name :
         {"obj.uid", "attr.qname2", "obj.Qname", "obj.Name", "dsm.version", "obj.has_parent_x",
          "uid", "date", "has_children", "dsm.uid", "out.path2"})
        EXPECT_FALSE(IsBuiltinCharacteristic(name)) << name;
}

TEST(CharCheck, TemplateScanFindsEveryReadName) {
    TempDir dir;
    std::string tem = dir.Write("t.tem",
                                ".each_object\n"
                                ":<obj.uid> <!obj.a> <@obj.b> <!@obj.c> <obj.d|default> <@!obj.e>\n"
                                "   :<obj.name> <obj.namespace_tag> <attr.size>\n"
                                ":<obj.f> when a < b\n"
                                ":<obj.uid>\r\n"
                                ".end\n");
    StrSet names;
    EXPECT_TRUE(ScanFileForCharacteristics(tem.c_str(), names));
    EXPECT_EQ(Items(names), "obj.uid obj.a obj.b obj.c obj.d !obj.e attr.size obj.f");
}

const char kModel[] =
    "-- model\r\n"
    "pragma note(a) [p=\"1\"];\r\n"
    "object Base end [bx=\"1\"];\r\n"
    "object Motor parent Base [pw=\"1\"]\r\n"
    "    speed : int [size=\"4\", uid=\"a1\"];\r\n"
    "    run (n : int [pmode=\"in\"]) : bool [inline];\r\n"
    "    state Idle\r\n"
    "        go => Idle [tk=\"1\"];\r\n"
    "    end [st=\"1\"];\r\n"
    "end [uid=\"m1\", color=\"red\"];\r\n"
    "Inst1 : Motor (speed = \"3\") [ik=\"1\"];\r\n";

class CharCheckCommands : public wbtest::AppTest {
protected:
    void SetUp() override {
        StartApp(
            {"suppress_messages", "continue_tx", "ModelName", "CGenTemplate", "CompileStatus"});
    }
    EditorView& View() { return *dynamic_cast<EditorView*>(app_->MainFrame()->ActiveView()); }
    /// The last message as the engine reported it (the boxes show CR LF line ends).
    std::string Reported() const {
        std::string m = LastMessage();
        std::erase(m, '\r');
        return m;
    }
    void Check(const std::string& model, const std::string& tem) {
        ASSERT_NE(app_->OpenDocumentFile(model), nullptr);
        theVarMgr().SetVar("CGenTemplate", tem.c_str());
        app_->Dispatch(kIdCheckCharacteristics);
    }
};

// What the walk finds of kModel and the template below does not read, in
// the walk's order: parent links are not walked; attr.uid counts as Motor's
// obj.uid; the pragma's own name is not a characteristic, nor is anything the
// engine publishes of its own; an instance carries its object's.
const char kUnused[] =
    "Characteristics defined in the model, but not\nused in the active template:\n"
    "    note.p\n    obj.bx\n    obj.color\n    attr.size\n    ftn.inline\n    param.pmode\n"
    "    state.st\n    tx.tk\n    inst.ik\n    inst.uid\n    inst.color\n";

TEST_F(CharCheckCommands, UnusedCharacteristicsInWalkOrder) {
    std::string model = box_.dir().Write("m.dsm", kModel);
    std::string tem = box_.dir().Write("t.tem", ":<obj.uid> <obj.name>\n");
    Check(model, tem);
    EXPECT_EQ(Reported(), kUnused);
    EXPECT_EQ(host_.prompts.back().icon, ui::Icon::Exclamation);

    // A template that reads them all.
    std::string all;
    for (size_t at = std::string(kUnused).find("    "); at != std::string::npos;
         at = std::string(kUnused).find("    ", at + 4)) {
        size_t end = std::string(kUnused).find('\n', at);
        all += ":<" + std::string(kUnused).substr(at + 4, end - at - 4) + ">\n";
    }
    std::string every = box_.dir().Write("all.tem", all + ":<obj.uid>\n");
    theVarMgr().SetVar("CGenTemplate", every.c_str());
    app_->Dispatch(kIdCheckCharacteristics);
    EXPECT_EQ(Reported(),
              "All characteristics in the model are recognized by\nthe active template");
}

TEST_F(CharCheckCommands, NoTemplateMissingTemplateAndSyntaxErrorsStopTheCheck) {
    std::string model = box_.dir().Write("m.dsm", kModel);
    Check(model, "");
    EXPECT_EQ(Reported(), "No template is currently set. To set one, use\nthe Options menu");

    // The open error is the last word: no list of unused names follows it.
    std::string gone = box_.dir() / "gone.tem";
    theVarMgr().SetVar("CGenTemplate", gone.c_str());
    app_->Dispatch(kIdCheckCharacteristics);
    EXPECT_EQ(LastMessage(), "Can't open '" + gone + "' to scan for characteristics.");

    std::string bad = box_.dir().Write("bad.dsm", "object A\r\n  n : int;\r\n  m : ;\r\nend;\r\n");
    std::string tem = box_.dir().Write("t.tem", ":<obj.uid>\n");
    size_t before = host_.prompts.size();
    Check(bad, tem);
    Sel s = View().Selection();
    EXPECT_EQ(View().Text().substr(s.start, s.end - s.start), ";");
    for (size_t i = before; i < host_.prompts.size(); ++i)
        EXPECT_EQ(host_.prompts[i].text.find("Characteristics"), std::string::npos);
}

TEST_F(CharCheckCommands, WindowListsTheTemplateNamesByElementType) {
    std::string gone = box_.dir() / "gone.tem";
    theVarMgr().SetVar("CGenTemplate", gone.c_str());
    EXPECT_FALSE(app_->IsEnabled(kIdCharacteristics));

    std::string tem = box_.dir().Write(
        "t.tem", ":<obj.Zeta> <obj.alpha> <obj.Beta> <attr.size> <obj.name> <!@attr.len|0>\n");
    theVarMgr().SetVar("CGenTemplate", tem.c_str());
    EXPECT_TRUE(app_->IsEnabled(kIdCharacteristics));
    app_->Dispatch(kIdCharacteristics);
    DlgBrowseUsedCharacteristics* w = CharacteristicsWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->ElementTypes()->count(), 14);
    EXPECT_EQ(w->ElementTypes()->currentText(), "Objects (obj.)");
    auto items = [w] {
        std::string out;
        for (int i = 0; i < w->List()->count(); ++i)
            out += (i ? "," : "") + w->List()->item(i)->text().toStdString();
        return out;
    };
    EXPECT_EQ(items(), "alpha,Beta,Zeta");
    w->ElementTypes()->setCurrentIndex(2);  // Attributes (attr.)
    EXPECT_EQ(items(), "len,size");
    w->ElementTypes()->setCurrentIndex(13);  // Overall Data Model (dsm.)
    EXPECT_EQ(items(), "=> none <=");

    w->List()->setCurrentRow(0);
    w->CopySelected();
    EXPECT_EQ(ui::ClipboardText(), "=> none <=");
    EXPECT_EQ(LastMessage(), "Copied '=> none <=' to the clipboard");
    EXPECT_EQ(host_.prompts.back().icon, ui::Icon::Information);
    std::unique_ptr<QMimeData> drag(w->DragData());
    EXPECT_EQ(drag->text(), "=> none <=");

    // Closing hides the one window; the command shows it again with the template read afresh.
    w->reject();
    EXPECT_FALSE(w->isVisible());
    box_.dir().Write("t.tem", ":<obj.only>\n");
    app_->Dispatch(kIdCharacteristics);
    EXPECT_EQ(CharacteristicsWindow(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(items(), "only");
}

}  // namespace

namespace {

// Only what the model's text writes in brackets is listed: not the model's
// own names (out.path, date.*), nor the characteristics the engine copies to
// the model from its objects (dsm.uid), nor the properties it gives every
// element of a kind (param.has_default_val, attr.list_of for a typed member).
TEST_F(CharCheckCommands, OnlyTheModelsOwnCharacteristicsAreListed) {
    std::string model = box_.dir().Write(
        "m.dsm",
        "object Motor\r\n    parts : list_of Part;\r\n    run (n : int) : bool;\r\n"
        "end [uid=\"m1\", module=\"core\"];\r\n"
        "object Part end [uid=\"p1\"];\r\n");
    std::string tem = box_.dir().Write("t.tem", ":<obj.uid>\n");
    Check(model, tem);
    EXPECT_EQ(Reported(),
              "Characteristics defined in the model, but not\nused in the active template:\n"
              "    obj.module\n");
    // The box as the user sees it.
    const ui::ScriptedUiHost::Prompt& box = host_.prompts.back();
    std::unique_ptr<QMessageBox> shown =
        ui::MakeMessageBox(app_->FrameWidget(), box.text, box.caption, box.buttons, box.icon);
    wbtest::Shoot(*shown, "check_model_template_compatibility");
}

// A member, a parameter and an instance carry their type's characteristics too, and
// are listed under their own kind: on the shipped example, the foreign type string's
// type_decl and use_ref, and the tables of Product and Customer.
TEST_F(CharCheckCommands, TheShippedExampleListsItsTypesCharacteristicsUnderTheirUsers) {
    Check(VEXO_SOURCE_DIR "/examples/shop.dsm", VEXO_SOURCE_DIR "/examples/shop.tem");
    EXPECT_EQ(Reported(),
              "Characteristics defined in the model, but not\nused in the active template:\n"
              "    attr.key\n    attr.type_decl\n    attr.use_ref\n    param.type_decl\n"
              "    param.table\n");
}

}  // namespace
