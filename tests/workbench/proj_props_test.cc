// The Model and Template pages of a generation rule's property sheet: the
// catalog behind their title lists, choosing files and editing them; and where
// the Output page's folder chooser starts.

#include "workbench/proj_props.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "platform/ui/mdi_frame.h"
#include "project/proj_obj.h"
#include "tests/workbench/support/app_fixture.h"
#include "workbench/command_ids.h"
#include "workbench/proj_view.h"
#include "workbench/vexo_frame.h"

namespace {

using namespace workbench;

// Pages reuse the same object names, so the search covers only the current tab. If the control is
// missing, the expectation fails with its name and null is returned.
template <class W>
W* Get(QDialog& d, const char* id) {
    // Each page has its own controls; the visible tab holds the ones meant.
    auto& sheet = static_cast<ProjPropertySheet&>(d);
    W* w = sheet.Tabs()->currentWidget()->findChild<W*>(QString::fromLatin1(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}
// A field may be a line edit or a plain text edit. The line edit is looked up quietly, so a
// missing control is reported only by the fallback.
std::string Text(QDialog& d, const char* id) {
    if (auto* e = static_cast<ProjPropertySheet&>(d).Tabs()->currentWidget()->findChild<QLineEdit*>(
            QString::fromLatin1(id)))
        return e->text().toStdString();
    return Get<QPlainTextEdit>(d, id)->toPlainText().toStdString();
}
void ShowTab(QDialog& d, int i) { static_cast<ProjPropertySheet&>(d).Tabs()->setCurrentIndex(i); }

// a.dsm is written into bin before the application starts, so the catalog knows it under the title
// Alpha with the description "about alpha".
class GenSpecPageTest : public wbtest::AppTest {
protected:
    void SetUp() override {
        alpha_ = box_.dir().Write("bin/a.dsm", "-- Alpha\n-- about alpha\nobject A end;\n");
        StartApp({"ModelName", "ProjName"});
    }
    /// Opens the project and selects its rule.
    ProjObjGenRule* OpenRule(const std::string& bytes) {
        // The project goes into p/, and the rule is the first child of the first top-level item.
        // Returns null if the open fails or the active view is not a project view, so callers can
        // assert on the result.
        const std::string path = box_.dir().Write("p/p.spj", bytes);
        if (!app_->OpenDocumentFile(path)) return nullptr;
        view_ = dynamic_cast<CProjView*>(app_->MainFrame()->ActiveView());
        if (!view_) return nullptr;
        ruleItem_ = view_->Tree()->topLevelItem(0)->child(0);
        view_->Tree()->setCurrentItem(ruleItem_);
        return static_cast<ProjObjGenRule*>(CProjView::NodeOf(ruleItem_));
    }
    std::string alpha_;
    CProjView* view_ = nullptr;
    QTreeWidgetItem* ruleItem_ = nullptr;
};

// Swaps each stored path for an empty one. For example, "dsmPathLength=5 \r\ndsmPath=m.dsm\r\n"
// becomes "dsmPathLength=0 \r\n", where the first three characters supply the dsm or tem prefix.
// Both records must be present in the input.
std::string WithoutPaths(std::string project) {
    for (const char* from :
         {"dsmPathLength=5 \r\ndsmPath=m.dsm\r\n", "temPathLength=5 \r\ntemPath=t.tem\r\n"}) {
        size_t at = project.find(from);
        project.replace(at, std::string(from).size(),
                        std::string(from).substr(0, 3) + "PathLength=0 \r\n");
    }
    return project;
}

// With no paths set, both pages show <Not Set> and nothing selected, and Apply stores nothing.
// Picking catalog entry 0 fills the path and description, and OK stores only the model path, shows
// it in the tree, and marks the document modified.
TEST_F(GenSpecPageTest, ANewRuleShowsNotSetAndACatalogChoiceFillsPathAndDescription) {
    ProjObjGenRule* rule = OpenRule(WithoutPaths(wbtest::kExampleProject));
    ASSERT_NE(rule, nullptr);
    host_.AnswerDialog([&](QDialog& d) {
        for (int tab : {1, 2}) {
            ShowTab(d, tab);
            EXPECT_EQ(Text(d, "182"), "<Not Set>");
            EXPECT_EQ(Text(d, "172"), "<Not Set>");
            EXPECT_EQ(Get<QComboBox>(d, "185")->currentIndex(), -1);
        }
        EXPECT_EQ(Get<QComboBox>(d, "185")->count(), 0);  // no templates catalogued
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply)->click();
        EXPECT_TRUE(rule->ModelPath().IsEmpty() && rule->TemplatePath().IsEmpty());

        ShowTab(d, 1);
        // The Apply before this left the sheet unchanged, so the following check shows that the
        // catalog choice alone sets Changed.
        EXPECT_FALSE(static_cast<ProjPropertySheet&>(d).Changed());
        Get<QComboBox>(d, "185")->setCurrentIndex(0);
        EXPECT_EQ(Text(d, "182"), alpha_);
        EXPECT_EQ(Text(d, "172"), "about alpha ");  // loads read titles untrimmed
        EXPECT_TRUE(static_cast<ProjPropertySheet&>(d).Changed());
        d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        // Clicking Ok has already accepted the dialog, so its result is returned as it stands.
        return d.result();
    });
    app_->Dispatch(kIdProperties);
    EXPECT_EQ(std::string(rule->ModelPath().View()), alpha_);
    EXPECT_TRUE(rule->TemplatePath().IsEmpty());
    EXPECT_EQ(ruleItem_->child(0)->text(0).toStdString(), alpha_);
    EXPECT_TRUE(view_->GetDocument()->IsModified());
}

// The stored m.dsm cannot be found, so it is catalogued under its own path. A file chosen with 184
// and a folder scanned with 183 add their titles, and these entries reach bin/dsms.tbl even though
// the dialog is cancelled and the rule stays unchanged.
TEST_F(GenSpecPageTest, FilesChosenDirectlyStayCataloguedAfterCancelAndOpenInTheEditor) {
    ProjObjGenRule* rule = OpenRule(wbtest::kExampleProject);
    ASSERT_NE(rule, nullptr);
    const std::string chosen = box_.dir().Write("x/new.dsm", "-- New one\n");
    const std::string more = box_.dir().Mkdir("more");
    box_.dir().Write("more/b.dsm", "-- Beta\n");
    host_.AnswerDialog([&](QDialog& d) {
        ShowTab(d, 1);
        EXPECT_EQ(Text(d, "182"), "m.dsm");  // not found, so catalogued under its path
        host_.AnswerFile(chosen);
        Get<QPushButton>(d, "184")->click();
        EXPECT_EQ(host_.prompts.back().caption, "Select Object Model...");
        EXPECT_EQ(host_.prompts.back().file.filter,
                  "VEXO Obj Model (*.dsm)|*.dsm|All Files (*.*)|*.*||");
        EXPECT_EQ(Text(d, "182"), chosen);
        EXPECT_EQ(Get<QComboBox>(d, "185")->currentText().toStdString(), "New one");

        host_.AnswerFolder(more);
        Get<QPushButton>(d, "183")->click();
        // The count of 4 adds Beta, from the scanned folder, to the three entries already listed.
        EXPECT_EQ(Get<QComboBox>(d, "185")->count(), 4);
        EXPECT_EQ(Get<QComboBox>(d, "185")->currentText().toStdString(), "New one");

        // A rebuild that is cancelled or finds nothing keeps every entry.
        host_.AnswerFolder(std::nullopt);
        Get<QPushButton>(d, "213")->click();
        host_.AnswerFolder(box_.dir().Mkdir("empty"));
        Get<QPushButton>(d, "213")->click();
        EXPECT_EQ(Get<QComboBox>(d, "185")->count(), 4);

        // A relative path is taken from the project's folder.
        Get<QLineEdit>(d, "182")->setText("m.dsm");
        theVarMgr().SetVar("Editor", "");
        Get<QPushButton>(d, "186")->click();
        // With Editor empty only a message appears. With sh set, the relative m.dsm is launched as
        // p/m.dsm under the project's folder.
        EXPECT_EQ(LastMessage(), "Need Tools->Editor to be set to allow editor launch...");
        theVarMgr().SetVar("Editor", "sh");
        Get<QPushButton>(d, "186")->click();
        return int(QDialog::Rejected);
    });
    app_->Dispatch(kIdProperties);
    ASSERT_EQ(shell_.started.size(), 1u);
    EXPECT_EQ(shell_.started[0], (std::vector<std::string>{"sh", box_.dir() / "p/m.dsm"}));
    EXPECT_EQ(std::string(rule->ModelPath().View()), "m.dsm");
    EXPECT_FALSE(view_->GetDocument()->IsModified());
    // Each catalog entry is stored on disk as path|title followed by CR LF.
    const std::string index = TempDir::Read(box_.dir() / "bin/dsms.tbl");
    EXPECT_NE(index.find(chosen + "|New one\r\n"), std::string::npos);
    // The catalog knows the rule's relative file by its full path.
    EXPECT_NE(index.find(box_.dir() / "p/m.dsm|"), std::string::npos) << index;
    EXPECT_NE(index.find(alpha_ + "|Alpha\r\n"), std::string::npos);
}

// Names that differ only in letter case are two files here, and two entries.
TEST_F(GenSpecPageTest, ARuleShowsItsOwnFileAmongNamesThatDifferInCase) {
    // A.dsm and a.dsm are both catalogued in advance. The stored path is switched to alpha_, and
    // the selected entry must then be Alpha rather than Upper.
    const std::string upper = box_.dir().Write("bin/A.dsm", "-- Upper\n-- about upper\n");
    box_.dir().Write("bin/dsms.tbl", upper + "|Upper\r\n.\r\n" + alpha_ + "|Alpha\r\n.\r\n");
    std::string project = wbtest::kExampleProject;
    const std::string stored = "dsmPathLength=5 \r\ndsmPath=m.dsm\r\n";
    project.replace(
        project.find(stored), stored.size(),
        "dsmPathLength=" + std::to_string(alpha_.size()) + " \r\ndsmPath=" + alpha_ + "\r\n");
    ProjObjGenRule* rule = OpenRule(project);
    ASSERT_NE(rule, nullptr);
    host_.AnswerDialog([&](QDialog& d) {
        ShowTab(d, 1);
        QComboBox* titles = Get<QComboBox>(d, "185");
        EXPECT_EQ(titles->count(), 2);
        EXPECT_EQ(titles->currentText().toStdString(), "Alpha");
        EXPECT_EQ(Text(d, "172"), "about alpha ");
        titles->setCurrentIndex(0);
        EXPECT_EQ(Text(d, "182"), upper);
        return int(QDialog::Rejected);
    });
    app_->Dispatch(kIdProperties);
}

// The output folder's chooser starts in the field's folder (a relative one lies in the
// project's folder), else in the project's folder.
TEST_F(GenSpecPageTest, TheOutputFolderChooserStartsInTheFieldsFolderElseTheProjects) {
    // Selecting the top-level project item opens a sheet whose Output tab is found by its text,
    // not by its position.
    ASSERT_NE(OpenRule(wbtest::kExampleProject), nullptr);
    const std::string projectFolder = box_.dir() / "p";
    const std::string gen = box_.dir().Mkdir("p/gen");
    const std::string elsewhere = box_.dir().Mkdir("elsewhere");
    view_->Tree()->setCurrentItem(view_->Tree()->topLevelItem(0));
    std::vector<std::string> starts;
    host_.AnswerDialog([&](QDialog& d) {
        QTabWidget* tabs = static_cast<ProjPropertySheet&>(d).Tabs();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("Output")) ShowTab(d, i);
        auto* field = Get<QLineEdit>(d, "173");
        // In order: a relative folder that exists, an absolute one, a relative one that does not
        // exist, and an empty field. The last two start in the project's folder.
        for (const std::string& text :
             {std::string("gen"), elsewhere, std::string("missing"), std::string()}) {
            field->setText(QString::fromStdString(text));
            host_.AnswerFolder(std::nullopt);
            Get<QPushButton>(d, "169")->click();
            // The prompt's fileName holds the folder the chooser starts in.
            starts.push_back(host_.prompts.back().file.fileName);
            EXPECT_EQ(field->text().toStdString(), text);  // a cancelled choice changes nothing
        }
        return static_cast<int>(QDialog::Rejected);
    });
    app_->Dispatch(kIdProperties);
    EXPECT_EQ(starts, (std::vector<std::string>{gen, elsewhere, projectFolder, projectFolder}));
}

}  // namespace
