// How the workbench looks: its own icons, the frame's first placement, and
// screenshots of the frame and of each dialog (build/artifacts/) to look at.

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QToolBar>
#include <QTreeWidget>

#include <filesystem>
#include <string>

#include "platform/ui/command.h"
#include "tests/workbench/support/app_fixture.h"
#include "tests/workbench/support/artifacts.h"
#include "workbench/app_icons.h"
#include "workbench/command_ids.h"
#include "workbench/message_dialogs.h"
#include "workbench/proj_view.h"
#include "workbench/vexo_app.h"
#include "workbench/vexo_frame.h"

namespace {

namespace fs = std::filesystem;
using namespace workbench;

// Holds the screenshots and pictures; each test creates the directory before it saves into it.
const fs::path kArtifacts = wbtest::ArtifactsDir();

// Converting to ARGB32 lets two icons be compared pixel by pixel, whatever format their pixmaps
// came in.
QImage Pixels(const QIcon& icon, int size) {
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

using wbtest::Shoot;

class LooksTest : public wbtest::AppTest {
protected:
    // Valid only after StartApp has created the app and its frame.
    CMainFrame& Frame() { return *app_->MainFrame(); }
    // Copies a file from the source tree into the sandbox and creates parent directories as
    // needed. copy_file throws if the target already exists, so each target can be copied only
    // once per test.
    std::string Copy(const std::string& from, const std::string& to) {
        fs::path target = box_.dir() / to;
        fs::create_directories(target.parent_path());
        fs::copy_file(fs::path(VEXO_SOURCE_DIR) / from, target);
        return target.string();
    }
};

// For every listed size, the centre pixel must be opaque and the corner pixel (0,0) transparent.
// The SVG text must carry its header, a 256-unit view box, a known polygon and the closing tag.
TEST(AppIconTest, IsDrawnAtEverySizeAndWrittenAsTheSameSvg) {
    for (int size : kAppIconSizes) {
        QImage image = AppIconImage(size);
        EXPECT_EQ(image.size(), QSize(size, size));
        // Opaque in the middle, clear in the corner outside the rounded square.
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << size;
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
    }
    std::string svg = AppIconSvg();
    // rfind starting at position 0 can only match at the very start, so this is a prefix test.
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos);
    EXPECT_NE(svg.find("<polygon points=\"92,132 128,132 150,188"), std::string::npos);
    // The last seven characters are "</svg>" and the newline.
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

// The frame takes four fifths of each dimension, rounded down, and is offset by half the remainder
// from the screen's origin. Example, third case: 1280*4/5 = 1024 and 1920+(1280-1024)/2 = 2048;
// 992*4/5 = 793.6 gives 793, and 32+(992-793)/2 = 32+99 = 131.
TEST(FramePlacementTest, FourFifthsOfTheScreenCentred) {
    struct Case {
        QRect screen, frame;
    } cases[] = {
        {{0, 0, 1920, 1080}, {192, 108, 1536, 864}},
        {{0, 0, 800, 600}, {80, 60, 640, 480}},
        {{1920, 32, 1280, 992}, {2048, 131, 1024, 793}},  // a second screen below a panel
    };
    // The screen's x value is printed to tell the cases apart.
    for (const Case& c : cases) EXPECT_EQ(DefaultFramePlacement(c.screen), c.frame) << c.screen.x();
}

TEST_F(LooksTest, FrameAndWindowsCarryOurIconsAndPlacement) {
    StartApp({"suppress_messages", "ModelName", "ProjName"});
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(Frame().geometry(), DefaultFramePlacement(screen));

    // Compares the app icon at 32 pixels with the frame's icon and with each MDI child's icon once
    // a model is open.
    const QImage ours = Pixels(AppIcon(), 32);
    EXPECT_EQ(Pixels(Frame().windowIcon(), 32), ours);
    ASSERT_NE(app_->OpenDocumentFile(Copy("examples/shop.dsm", "m/shop.dsm")), nullptr);
    for (QMdiSubWindow* child : Frame().MdiArea()->subWindowList())
        EXPECT_EQ(Pixels(child->windowIcon(), 32), ours);

    // Every toolbar button has a picture; the two of the generator are ours.
    int buttons = 0;
    for (QAction* a : Frame().ToolBar()->actions()) {
        if (a->isSeparator()) continue;
        ++buttons;
        EXPECT_FALSE(a->icon().isNull()) << a->toolTip().toStdString();
    }
    // Separators are skipped, so the 11 counts buttons only.
    EXPECT_EQ(buttons, 11);
    EXPECT_EQ(Pixels(Frame().Action(kIdFormatDsm)->icon(), 24),
              Pixels(ToolbarIcon(kIdFormatDsm), 24));
    // Generate Code's icon offers exactly 16 and 24 pixels, while Select All has no toolbar
    // picture, so its icon is null.
    EXPECT_EQ(ToolbarIcon(kIdGenerateCode).availableSizes(), (QList<QSize>{{16, 16}, {24, 24}}));
    EXPECT_TRUE(ToolbarIcon(ui::kIdEditSelectAll).isNull());
}

// Our own pictures, as a desktop without an icon theme shows them.
TEST(ToolbarIconTest, OwnPicturesAt16And24Pixels) {
    // A fallback theme that does not exist keeps theme icons from standing in for the program's
    // own pictures; the saved name is restored after drawing.
    QString fallback = QIcon::fallbackThemeName();
    QIcon::setFallbackThemeName(QStringLiteral("no-such-theme"));
    const int ids[] = {ui::kIdFileNew,   ui::kIdFileOpen,  ui::kIdFileSave,   ui::kIdEditCut,
                       ui::kIdEditCopy,  ui::kIdEditPaste, kIdFormatDsm,      kIdGenerateCode,
                       ui::kIdFilePrint, ui::kIdAppAbout,  ui::kIdContextHelp};
    // The strip has 12 cells of 30 pixels in each of two rows: 16-pixel icons at y=4 and 24-pixel
    // icons at y=30. The 11 icons start at x = 4, 34, … 304.
    QImage strip(12 * 30, 2 * 30, QImage::Format_ARGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    int x = 4;
    for (int id : ids) {
        QIcon icon = ToolbarIcon(id);
        EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}})) << id;
        p.drawPixmap(x, 4, icon.pixmap(16, 16));
        p.drawPixmap(x, 30, icon.pixmap(24, 24));
        x += 30;
    }
    // The painter must end before the image is saved.
    p.end();
    QIcon::setFallbackThemeName(fallback);
    fs::create_directories(kArtifacts);
    EXPECT_TRUE(
        strip.save(QString::fromStdString((kArtifacts / "toolbar-own-icons.png").string())));
}

TEST_F(LooksTest, ScreenshotsOfTheFrameAndItsDialogs) {
    StartApp({"suppress_messages", "ModelName", "ProjName"});
    Frame().resize(1100, 760);
    std::string tem = Copy("examples/shop.tem", "m/shop.tem");
    theVarMgr().SetVar("CGenTemplate", tem.c_str());
    ui::Document* model = app_->OpenDocumentFile(Copy("examples/shop.dsm", "m/shop.dsm"));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(app_->OpenDocumentFile(tem), nullptr);
    // The project's model and template are copied into p/ beside the project file before that file
    // is opened.
    for (const char* f : {"shop.dsm", "shop.tem"})
        Copy(std::string("tests/e2e/cases/proj_example/") + f, std::string("p/") + f);
    ui::Document* project =
        app_->OpenDocumentFile(Copy("tests/e2e/cases/proj_example/shop.spj", "p/shop.spj"));
    ASSERT_NE(project, nullptr);
    Shoot(Frame(), "frame");
    auto* projView = dynamic_cast<CProjView*>(project->Views().front());
    ASSERT_NE(projView, nullptr);
    projView->Tree()->setCurrentItem(projView->Tree()->topLevelItem(0));

    // Each command that shows a dialog, in the window it needs (none: the
    // frame's); the script takes the dialog's picture.
    struct Shot {
        ui::Document* window;
        int command;
        const char* name;
    } shots[] = {
        {nullptr, ui::kIdAppAbout, "about"},
        {nullptr, kIdDsmInputOptions, "dsm-input-options"},
        {nullptr, kIdAdvancedOptions, "advanced-generation-options"},
        {nullptr, kIdExternalEditor, "external-editor"},
        {nullptr, kIdShortcutGeneration, "shortcut-generation"},
        {nullptr, kIdOpenDsmFromIndex, "select-dsm"},
        {nullptr, kIdOpenTemplateFromIndex, "select-template"},
        {nullptr, kIdOpenProjectFromIndex, "select-project"},
        {project, kIdProperties, "project-properties"},
        {model, kIdGoToLine, "go-to-line"},
        {model, kIdAdvancedFind, "advanced-find"},
        {model, kIdPopulateFromDbSchema, "choose-data-source"},
    };
    for (const Shot& s : shots) {
        // Entries without a window leave active whichever view the previous entry activated.
        if (s.window) Frame().ActivateView(s.window->Views().front());
        bool shown = false;
        // The handler is set before Dispatch. It takes the picture, marks the dialog as shown and
        // rejects it to close it.
        host_.AnswerDialog([&](QDialog& d) {
            Shoot(d, s.name);
            shown = true;
            return int(QDialog::Rejected);
        });
        app_->Dispatch(s.command);
        // A command that shows no dialog leaves shown false, and the failure names the shot.
        EXPECT_TRUE(shown) << s.name;
        // Lets pending events run between shots.
        QApplication::processEvents();
    }
    host_.AnswerDialog([](QDialog& d) {
        Shoot(d, "message-with-list");
        return int(QDialog::Accepted);
    });
    // Called through the class name, with its dialog answered by the handler set just above.
    CMainFrame::ShowMessageWithList("Files not found", "a.dsm\nb.tem\n");

    // "-NEW-" starts a log; the two files traced after it become its rows before the picture is
    // taken.
    Frame().LogGeneratedFile("-NEW-");
    Frame().LogGeneratedFile(box_.dir() / "out/Order.cpp");
    Frame().LogGeneratedFile(box_.dir() / "out/Order.h");
    ASSERT_NE(Frame().GenerationLog(), nullptr);
    Shoot(*Frame().GenerationLog(), "generation-log");
    // Shoot writes name.png into the artifacts directory; three of the pictures are checked for
    // existence.
    for (const char* name : {"frame", "about", "generation-log"})
        EXPECT_TRUE(fs::is_regular_file(kArtifacts / (std::string(name) + ".png"))) << name;
}

}  // namespace
