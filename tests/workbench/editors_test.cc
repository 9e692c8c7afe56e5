// The model and template editors through the real frame on the offscreen
// platform: documents, the engine's checks, the editing commands and the
// regular-expression find and replace.

#include <gtest/gtest.h>
#include <utime.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <ctime>

#include "foundation/varmgr.h"
#include "platform/os_dir.h"
#include "platform/ui/shell.h"
#include "tests/workbench/support/app_fixture.h"
#include "tests/workbench/support/workbench_test_support.h"
#include "workbench/command_ids.h"
#include "workbench/editor_docs.h"
#include "workbench/editor_views.h"
#include "workbench/message_dialogs.h"
#include "workbench/vexo_app.h"
#include "workbench/vexo_frame.h"

namespace {

using namespace workbench;
using Kind = ui::ScriptedUiHost::Kind;

class EditorsTest : public wbtest::AppTest {
protected:
    void SetUp() override {
        StartApp(
            {"suppress_messages", "continue_tx", "ModelName", "CGenTemplate", "CompileStatus"});
    }

    EditorView& Open(const std::string& path) {
        EXPECT_NE(app_->OpenDocumentFile(path), nullptr) << path;
        return View();
    }
    EditorView& View() { return *dynamic_cast<EditorView*>(app_->MainFrame()->ActiveView()); }
    EditorDocument& Doc() { return *View().Doc(); }
    static void SetMtime(const std::string& path, std::time_t t) {
        struct utimbuf times {
            t, t
        };
        ASSERT_EQ(::utime(path.c_str(), &times), 0);
    }
};

TEST_F(EditorsTest, NewDocumentsCountTitlesAndAppendSkeletonsAtTheEnd) {
    host_.AnswerList(0);
    app_->Dispatch(ui::kIdFileNew);
    EXPECT_EQ(Doc().Title(), "DsmFile1");
    EXPECT_EQ(View().Bytes(), "-- New DSM Title\r\n-- New DSM Description\r\n\r\n");
    std::string model = box_.dir().Write("m.dsm", "object A end;\n");
    Open(model);
    EXPECT_EQ(Doc().Title(), model);  // the full path
    host_.AnswerList(0);
    app_->Dispatch(ui::kIdFileNew);
    EXPECT_EQ(Doc().Title(), "DsmFile3");

    View().Select({3, 3});
    app_->Dispatch(20776);  // events skeleton
    std::string events =
        "\r\n\r\n-- substitute your own event names\r\nevents : EVENT_NAME_1, EVENT_NAME_2, "
        "EVENT_NAME_3, ... ;\r\n";
    EXPECT_EQ(View().Bytes(), "-- New DSM Title\r\n-- New DSM Description\r\n\r\n" + events);
    EXPECT_EQ(View().Selection().start, static_cast<int>(View().EditorText().size()));
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_TRUE(app_->IsEnabled(ui::kIdFileSave));

    host_.AnswerList(1);
    app_->Dispatch(ui::kIdFileNew);
    EXPECT_EQ(Doc().Title(), "TemFile1");
    EXPECT_EQ(View().Bytes(), "# New Template Title\r\n# New Template Description\r\n\r\n");
    EXPECT_EQ(View().Selection().start, 0);
}

TEST_F(EditorsTest, ModelsLoadAndSaveByteForByteAndSetTheModelName) {
    std::string bytes("-- a\r\nobject A\0 end;\r\n", 22);
    std::string model = box_.dir().Write("Shop.DSM", bytes);
    Open(model);
    EXPECT_NE(LastMessage().find("NUL"), std::string::npos) << LastMessage();
    EXPECT_EQ(theVarMgr().GetVar("ModelName"), model);  // case kept
    EXPECT_FALSE(app_->IsEnabled(ui::kIdFileSave));
    View().Editor()->textCursor().insertText(QStringLiteral("x"));
    app_->Dispatch(ui::kIdFileSave);
    EXPECT_EQ(TempDir::Read(model), "x" + bytes);

    // A file deleted behind the editor is said so at save; the text is written again.
    View().Editor()->textCursor().insertText(QStringLiteral("y"));
    std::remove(model.c_str());
    app_->Dispatch(ui::kIdFileSave);
    EXPECT_NE(LastMessage().find("deleted on disk"), std::string::npos) << LastMessage();
    EXPECT_EQ(TempDir::Read(model), "xy" + bytes);
}

TEST_F(EditorsTest, DsmCorrectnessReportsOnlyACleanCompileAndSelectsTheBadToken) {
    std::string good = box_.dir().Write("good.dsm", "object A\r\n  n : int;\r\nend;\r\n");
    Open(good);
    app_->Dispatch(kIdCheckDsmSyntax);
    EXPECT_EQ(LastMessage(), "The DSM Syntax is correct");

    std::string bad = box_.dir().Write("bad.dsm", "object A\r\n  n : int;\r\n  m : ;\r\nend;\r\n");
    Open(bad);
    size_t before = MessageCount();
    app_->Dispatch(kIdCheckDsmSyntax);
    EXPECT_EQ(theVarMgr().GetVar("CompileStatus"), std::string("syntax-error"));
    Sel s = View().Selection();
    std::string text = View().EditorText();
    EXPECT_EQ(text.substr(s.start, s.end - s.start), ";") << s.start << " " << s.end;
    EXPECT_GE(MessageCount(), before);

    // The file gone from disk: the compile fails and nothing says it is correct.
    Open(good);
    std::remove(good.c_str());
    app_->Dispatch(kIdCheckDsmSyntax);
    EXPECT_EQ(theVarMgr().GetVar("CompileStatus"), std::string("file-error"));
    EXPECT_NE(LastMessage(), "The DSM Syntax is correct");

    // Preconditions of Generate Code.
    theVarMgr().SetVar("CGenTemplate", nullptr);
    Open(bad);
    app_->Dispatch(kIdGenerateCode);
    EXPECT_EQ(LastMessage(), "No template is currently set. To set one, use\r\nthe Options menu");
    std::string xml = box_.dir().Write("a.xml", "<a/>\n");
    Open(xml);
    app_->Dispatch(kIdCheckDsmSyntax);
    EXPECT_EQ(LastMessage(), "This file needs to be an object model (DSM file)...");
}

TEST_F(EditorsTest, GenerateStopsWhenTheUnsavedModelCannotBeSaved) {
    std::string tem = box_.dir().Write("t.tem", ".for_each obj in model.objects\n.end\n");
    theVarMgr().SetVar("CGenTemplate", tem.c_str());
    std::string model = box_.dir().Write("ro/m.dsm", "object A end;\r\n");
    Open(model);
    View().Editor()->textCursor().insertText(QStringLiteral("x"));
    host_.AnswerMessage(ui::kAnswerYes);
    ::chmod((box_.dir() / "ro").c_str(), 0555);
    theVarMgr().SetVar("CompileStatus", "untouched");
    app_->Dispatch(kIdGenerateCode);
    ::chmod((box_.dir() / "ro").c_str(), 0755);
    if (::geteuid() != 0) {
        EXPECT_EQ(theVarMgr().GetVar("CompileStatus"), std::string("untouched"));
    }
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(EditorsTest, ChangedFilesAreOfferedForReloadOnFocus) {
    std::string tem = box_.dir().Write("t.tem", "old\n");
    EditorView& v = Open(tem);
    box_.dir().Write("t.tem", "new\n");
    SetMtime(tem, std::time(nullptr) + 100);  // a template asks even for a future time
    host_.AnswerDialog([](QDialog& d) {
        dynamic_cast<CDlgQuestion&>(d).DontAskBox()->setChecked(true);
        return static_cast<int>(QDialog::Accepted);
    });
    v.OnFocusIn();
    EXPECT_EQ(v.Bytes(), "new\n");
    EXPECT_EQ(host_.beeps, 1);
    EXPECT_FALSE(v.Doc()->AsksOnChange());
    box_.dir().Write("t.tem", "newer\n");
    SetMtime(tem, std::time(nullptr) + 200);
    v.OnFocusIn();  // "Yes" remembered: reloads without asking
    EXPECT_EQ(v.Bytes(), "newer\n");
    EXPECT_EQ(host_.beeps, 1);

    std::string model = box_.dir().Write("m.dsm", "object A end;\n");
    EditorView& mv = Open(model);
    box_.dir().Write("m.dsm", "object B end;\n");
    SetMtime(model, std::time(nullptr) + 100);  // a model ignores times in the future
    mv.OnFocusIn();
    EXPECT_EQ(mv.Bytes(), "object A end;\n");
    app_->Dispatch(kIdReload);
    EXPECT_EQ(mv.Bytes(), "object B end;\n");
    EXPECT_FALSE(mv.Doc()->IsModified());

    // Never saved: nothing to reload, the text stays.
    host_.AnswerList(0);
    app_->Dispatch(ui::kIdFileNew);
    View().Editor()->textCursor().insertText(QStringLiteral("typed"));
    app_->Dispatch(kIdReload);
    EXPECT_NE(View().EditorText().find("typed"), std::string::npos);
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(EditorsTest, TemplateCommandsEditThroughTheFrame) {
    std::string tem = box_.dir().Write("t.tem", "a\r\nb");
    EditorView& v = Open(tem);
    v.Select({0, 3});
    app_->Dispatch(20800);  // attribute iterator
    EXPECT_EQ(v.Bytes(), ".for_each attr in XXX.attributes\r\n    a\r\n    b\r\n.end\r\n");
    v.Editor()->undo();
    EXPECT_EQ(v.Bytes(), "a\r\nb");

    v.Select({0, 3});
    app_->Dispatch(kIdIndent);
    EXPECT_EQ(v.Bytes(), "    a\r\n    b");
    app_->Dispatch(kIdUndent);
    EXPECT_EQ(v.Bytes(), "a\r\nb");
    v.Select({0, 0});
    EXPECT_FALSE(app_->IsEnabled(kIdLinesToComments));
    v.Select({0, 3});
    app_->Dispatch(kIdLinesToComments);
    EXPECT_EQ(v.Bytes(), "#a\r\n#b");

    host_.AnswerDialog([](QDialog& d) {
        dynamic_cast<DlgGetLine&>(d).Field()->setText(QStringLiteral("2"));
        d.accept();
        return d.result();
    });
    app_->Dispatch(kIdGoToLine);
    EXPECT_EQ(v.Selection().start, 3);

    EXPECT_FALSE(app_->IsChecked(kIdSetActiveTemplate));
    app_->Dispatch(kIdSetActiveTemplate);
    EXPECT_EQ(theVarMgr().GetVar("CGenTemplate"), tem);
    EXPECT_TRUE(app_->IsChecked(kIdSetActiveTemplate));
    EXPECT_FALSE(app_->IsEnabled(kIdGenerateCode));  // only models generate
}

TEST_F(EditorsTest, TabTypesBlanksAndDoubleClickSelectsTheIdentifier) {
    std::string model = box_.dir().Write("m.dsm", "x = obj_2.name\n");
    EditorView& v = Open(model);
    v.Select({0, 1});
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(v.Editor(), &tab);
    EXPECT_EQ(v.Bytes(), "     = obj_2.name\n");
    v.Select({9, 9});
    QPointF at(1, 1);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(v.Editor()->viewport(), &dbl);
    Sel s = v.Selection();
    EXPECT_EQ(v.EditorText().substr(s.start, s.end - s.start), "obj_2");
}

TEST_F(EditorsTest, AdvancedFindRepeatsAndWrapsAndReplaceAllIsOneUndoStep) {
    std::string tem = box_.dir().Write("t.tem", "x1 y22\nz333\n");
    EditorView& v = Open(tem);
    host_.AnswerDialog([](QDialog& d) {
        dynamic_cast<DlgRegExpSearch&>(d).Field()->setText(QStringLiteral("#+"));
        return static_cast<int>(QDialog::Accepted);
    });
    app_->Dispatch(kIdAdvancedFind);
    EXPECT_EQ(v.Selection().start, 1);
    EXPECT_EQ(v.Selection().end, 2);
    app_->Dispatch(kIdAdvancedFind);  // repeats without the dialog
    EXPECT_EQ(v.Selection().start, 4);
    app_->Dispatch(kIdAdvancedFind);
    EXPECT_EQ(v.Selection().start, 8);
    app_->Dispatch(kIdAdvancedFind);  // wraps
    EXPECT_EQ(v.Selection().start, 1);

    DlgRegExpReplace* first = v.AdvancedReplace();
    DlgRegExpReplace* second = v.AdvancedReplace();
    EXPECT_NE(first, second);
    second->PatternField()->setText(QStringLiteral("#+"));
    second->ReplacementField()->setText(QStringLiteral("<\\t>"));
    second->ReplaceAll();
    EXPECT_EQ(v.Bytes(), "x<\t> y<\t>\nz<\t>\n");
    v.Editor()->undo();
    EXPECT_EQ(v.Bytes(), "x1 y22\nz333\n");
    second->ReplaceAll();
    second->UndoLast();
    EXPECT_EQ(v.Bytes(), "x1 y22\nz333\n");

    v.Select({0, 0});
    second->FindNext();
    EXPECT_EQ(v.Selection().start, 1);
    second->ReplacementField()->setText(QStringLiteral("N"));
    second->Replace();  // replaces and finds the next
    EXPECT_EQ(v.Bytes(), "xN y22\nz333\n");
    EXPECT_EQ(v.Selection().start, 4);
    EXPECT_EQ(v.Selection().end, 6);
    v.Select({9, 11});
    second->FindNext();  // last match: no wrap
    EXPECT_EQ(v.Selection().start, 9);
}

}  // namespace
