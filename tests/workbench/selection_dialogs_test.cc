// Picking models, templates and projects by title through the real dialogs,
// with every folder chooser and message answered by the scripted host.

#include "workbench/selection_dialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>

#include "platform/ui/mdi_frame.h"
#include "tests/workbench/support/app_fixture.h"
#include "tests/workbench/support/controls.h"
#include "workbench/command_ids.h"
#include "workbench/vexo_frame.h"

namespace {

using namespace workbench;
using wbtest::Click;
using wbtest::Control;

// Lists the items of the combo box named "130" in box order, which the tests compare as the
// catalogue's titles.
std::vector<std::string> Titles(QDialog& d) {
    std::vector<std::string> out;
    QComboBox* box = Control<QComboBox>(d, "130");
    for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
    return out;
}

// Reads a QLabel with that name first and otherwise a QPlainTextEdit, so one check serves either
// widget.
std::string TextOf(QDialog& d, const char* id) {
    if (auto* l = d.findChild<QLabel*>(QString::fromLatin1(id))) return l->text().toStdString();
    return Control<QPlainTextEdit>(d, id)->toPlainText().toStdString();
}

class SelectionTest : public wbtest::AppTest {
protected:
    // Bin("") ends in "/", which is why the folder check below drops its last character.
    std::string Bin(const std::string& rel) const { return box_.dir() / ("bin/" + rel); }
    std::string ActivePath() {
        ui::View* v = app_->MainFrame()->ActiveView();
        // Gives "" when there is no active view or the view has no document.
        return v && v->GetDocument() ? v->GetDocument()->Path() : std::string();
    }
};

TEST_F(SelectionTest, AMissingIndexIsBuiltWhenTheDialogOpensAndOkOpensTheChoice) {
    const std::string a = box_.dir().Write("bin/a.dsm", "-- Alpha\nobject A end;\n");
    const std::string b =
        box_.dir().Write("bin/models/b.dsm", "-- Beta\n-- about beta\nobject B end;\n");
    StartApp({"ModelName", "ProjName"});
    // Start-up has catalogued both already.
    ASSERT_TRUE(std::filesystem::exists(Bin("dsms.tbl")));
    // Deleting the catalogue that start-up wrote makes the dialog build it again when it opens.
    std::filesystem::remove(Bin("dsms.tbl"));

    host_.AnswerDialog([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Select DSM File by Title");
        EXPECT_EQ(Titles(d), (std::vector<std::string>{"Alpha", "Beta"}));
        EXPECT_EQ(TextOf(d, "214"), a);
        // The folder field shows the bin folder without a trailing separator.
        EXPECT_EQ(TextOf(d, "162"), Bin("").substr(0, Bin("").size() - 1));
        Control<QComboBox>(d, "130")->setCurrentIndex(1);
        EXPECT_EQ(TextOf(d, "214"), b);
        // "about beta" is the second comment line of b.dsm, so picking an entry also refreshes its
        // description.
        EXPECT_EQ(TextOf(d, "131"), "about beta");
        return int(QDialog::Accepted);
    });
    app_->Dispatch(kIdOpenDsmFromIndex);
    EXPECT_TRUE(std::filesystem::exists(Bin("dsms.tbl")));
    EXPECT_EQ(ActivePath(), b);

    // OK at once takes the first entry; Cancel opens nothing.
    host_.AnswerDialog([](QDialog&) { return int(QDialog::Accepted); });
    app_->Dispatch(kIdOpenDsmFromIndex);
    EXPECT_EQ(ActivePath(), a);
    // This dispatch is expected to open nothing, leaving a as the active document.
    app_->Dispatch(kIdOpenDsmFromIndex);
    EXPECT_EQ(ActivePath(), a);
}

TEST_F(SelectionTest, AddingAndRebuildingSaveAtOnceAndACancelledRebuildChangesNothing) {
    const std::string a = box_.dir().Write("bin/a.tem", "# Alpha\n");
    const std::string more = box_.dir().Mkdir("more");
    const std::string c = box_.dir().Write("more/c.tem", "# Gamma\n");
    const std::string d2 = box_.dir().Write("more/d.tem", "# Alpha\n# the second alpha\n");
    StartApp({"ModelName", "ProjName"});
    const std::string index = Bin("tems.tbl");

    host_.AnswerDialog([&](QDialog& d) {
        host_.AnswerFolder(more);
        // Adding `more` appends its titles after bin's, keeps the first entry selected, and writes
        // the catalogue at once as "path|title", the further comment lines, then ".", each ending
        // in CRLF.
        Click(d, "183");
        EXPECT_EQ(Titles(d), (std::vector<std::string>{"Alpha", "Gamma", "Alpha"}));
        EXPECT_EQ(Control<QComboBox>(d, "130")->currentIndex(), 0);
        EXPECT_EQ(TextOf(d, "214"), a);
        EXPECT_NE(TempDir::Read(index).find(d2 + "|Alpha\r\nthe second alpha\r\n.\r\n"),
                  std::string::npos);

        const std::string before = TempDir::Read(index);
        // With the folder chooser cancelled, the rebuild leaves both the list and the file as they
        // were.
        host_.AnswerFolder(std::nullopt);
        Click(d, "213");
        EXPECT_EQ(Titles(d), (std::vector<std::string>{"Alpha", "Gamma", "Alpha"}));
        EXPECT_EQ(TempDir::Read(index), before);

        host_.AnswerFolder(more);
        // Rebuilding from `more` keeps only that folder's entries, so a.tem's Alpha is gone and c
        // comes first.
        Click(d, "213");
        EXPECT_EQ(Titles(d), (std::vector<std::string>{"Gamma", "Alpha"}));
        EXPECT_EQ(TextOf(d, "214"), c);
        return int(QDialog::Rejected);
    });
    theVarMgr().SetVar("CGenTemplate", "kept.tem");
    app_->Dispatch(kIdSelectTemplateByTitle);
    // A rejected dialog leaves the template variable as it was, even though the catalogue changed.
    EXPECT_EQ(std::string(theVarMgr().GetVar("CGenTemplate")), "kept.tem");
    EXPECT_EQ(TempDir::Read(index),
              c + "|Gamma\r\n" + c + "\r\n.\r\n" + d2 + "|Alpha\r\nthe second alpha\r\n.\r\n");
}

TEST_F(SelectionTest, AnEmptyCatalogShowsNotSetAndTheCommandDoesNothing) {
    // An empty catalogue file makes the dialog open with no titles.
    box_.dir().Write("bin/spjs.tbl", "");
    const std::string empty = box_.dir().Mkdir("empty");
    StartApp({"ModelName", "ProjName"});
    host_.AnswerDialog([&](QDialog& d) {
        EXPECT_TRUE(Titles(d).empty());
        host_.AnswerFolder(empty);
        // Adding a folder with no templates leaves the list empty, so both fields show "NOT SET".
        Click(d, "183");
        EXPECT_EQ(TextOf(d, "131"), "NOT SET");
        EXPECT_EQ(TextOf(d, "214"), "NOT SET");
        Click(d, "1");
        // The dialog returns whatever result the click on "1" left, and the command still opens
        // and writes nothing.
        return d.result();
    });
    const size_t before = host_.prompts.size();
    app_->Dispatch(kIdOpenProjectFromIndex);
    EXPECT_EQ(host_.prompts.size(), before + 2);  // the dialog and its folder chooser
    EXPECT_EQ(ActivePath(), "");
    EXPECT_EQ(TempDir::Read(Bin("spjs.tbl")), "");
}

TEST_F(SelectionTest, ATemplateFromTheCatalogMayBecomeActiveAndShowsItsInfo) {
    const std::string t = box_.dir().Write("bin/T/Gen.TEM", "# Gen\n.file x\n");
    const std::string htm = box_.dir().Write("bin/T/Gen.htm", "<p>");
    StartApp({"ModelName", "ProjName", "CGenTemplate"});
    theVarMgr().SetVar("CGenTemplate", "old.tem");
    host_.AnswerDialog([](QDialog& d) {
        // Button "5" shows the template's info by starting xdg-open on the .htm file next to it.
        Click(d, "5");
        return int(QDialog::Accepted);
    });
    // Answering Yes to the question makes the opened template's full path the value of
    // CGenTemplate.
    host_.AnswerMessage(ui::kAnswerYes);
    app_->Dispatch(kIdOpenTemplateFromIndex);
    ASSERT_EQ(shell_.started.size(), 1u);
    EXPECT_EQ(shell_.started[0], (std::vector<std::string>{"xdg-open", htm}));
    EXPECT_EQ(ActivePath(), t);
    EXPECT_EQ(LastMessage(), "Make this the active template?");
    EXPECT_EQ(std::string(theVarMgr().GetVar("CGenTemplate")), t);
}

}  // namespace
