// What the editors show beside the text, through the real frame on the
// offscreen platform: syntax colours, the line-number margin and the caret's
// place in the status bar; screenshots in build/artifacts/ to look at.

#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <filesystem>
#include <string>

#include "tests/workbench/support/app_fixture.h"
#include "tests/workbench/support/artifacts.h"
#include "workbench/command_ids.h"
#include "workbench/editor_docs.h"
#include "workbench/editor_views.h"
#include "workbench/syntax_styles.h"
#include "workbench/vexo_app.h"
#include "workbench/vexo_frame.h"

namespace {

namespace fs = std::filesystem;
using namespace workbench;
using S = QsciScintillaBase;
using namespace std::string_literals;

class EditorChromeTest : public wbtest::AppTest {
protected:
    void SetUp() override { StartApp({"suppress_messages", "ModelName", "CGenTemplate"}); }

    // Writes the file, opens it, paints the frame and returns the now-active editor. Each call
    // switches the active view.
    EditorView& Open(const std::string& name, const std::string& bytes) {
        std::string path = box_.dir().Write(name, bytes);
        EXPECT_NE(app_->OpenDocumentFile(path), nullptr) << path;
        Shown();
        return View();
    }
    EditorView& View() { return *dynamic_cast<EditorView*>(app_->MainFrame()->ActiveView()); }
    static QsciScintilla& Edit(EditorView& v) { return *static_cast<QsciScintilla*>(v.Editor()); }
    // Painted, as a user sees it: the editor styles what comes into sight.
    void Shown() {
        app_->MainFrame()->show();
        QApplication::processEvents();
        // Grabbing forces a paint, which makes the editor style the text in sight.
        app_->MainFrame()->grab();
    }
    // Looks up the first occurrence of `of` in the view's text and returns the style of the byte
    // `offset` past it.
    static int StyleAt(EditorView& v, const std::string& of, size_t offset = 0) {
        size_t at = v.Text().find(of);
        EXPECT_NE(at, std::string_view::npos) << of;
        return static_cast<int>(Edit(v).SendScintilla(S::SCI_GETSTYLEAT, at + offset));
    }
    // The caret pane is found by its object name in the status bar.
    QLabel* CaretPane() {
        return app_->MainFrame()->statusBar()->findChild<QLabel*>(QStringLiteral("CaretPane"));
    }
    void Shoot(const std::string& name) { wbtest::Shoot(*app_->MainFrame(), name); }
};

// The model uses CR LF lines and holds a comment, bracketed characteristics, a string with escaped
// quotes and a {{ }} braced block spanning lines.
const std::string kModel =
    "-- Shop model\r\n"
    "object Order\r\n"
    "    id : int [key, size = \"4\"];\r\n"
    "    note : string = \"say \\\"hi\\\"\";\r\n"
    "    total () : double {{\r\n"
    "        return sum;\r\n"
    "    }};\r\n"
    "end;\r\n";

// The template uses LF-only line ends.
const std::string kTemplate =
    "# one header per object\n"
    ".each_object\n"
    ".file <obj.name>.h\n"
    "$$SETVAR count 1\n"
    "<obj.has_attributes>:// <obj.name> has attributes\n"
    ":**INFO wrote <obj.name>\n"
    ".end\n";

TEST_F(EditorChromeTest, ModelsAndTemplatesAreColouredAndF9ColoursAgain) {
    EditorView& model = Open("shop.dsm", kModel);
    EXPECT_EQ(StyleAt(model, "-- Shop"), kDsmComment);
    EXPECT_EQ(StyleAt(model, "object"), kDsmKeyword);
    EXPECT_EQ(StyleAt(model, "Order"), kDsmDefault);
    EXPECT_EQ(StyleAt(model, "end;"), kDsmKeyword);
    EXPECT_EQ(StyleAt(model, "key"), kDsmCharacteristic);
    EXPECT_EQ(StyleAt(model, "size"), kDsmCharacteristic);
    EXPECT_EQ(StyleAt(model, "\"say"), kDsmString);
    // The escaped quote does not end the string, so the text after it is still string.
    EXPECT_EQ(StyleAt(model, "hi\\\""), kDsmString);
    EXPECT_EQ(StyleAt(model, "return sum"), kDsmBraced);  // a line inside braced text
    EXPECT_EQ(StyleAt(model, "}};"), kDsmBraced);
    Shoot("editor_model_colours");

    // Typing a quote restyles what follows it on screen.
    QsciScintilla& edit = Edit(model);
    // Puts the caret before "Order". The quote typed there opens a string that runs past the line
    // end, so "id :" on the next line turns into string too.
    model.SetCaret(static_cast<int>(model.Text().find("Order")));
    QKeyEvent quote(QEvent::KeyPress, Qt::Key_QuoteDbl, Qt::NoModifier, QStringLiteral("\""));
    QApplication::sendEvent(&edit, &quote);
    Shown();
    EXPECT_EQ(StyleAt(model, "Order"), kDsmString);
    EXPECT_EQ(StyleAt(model, "id :"), kDsmString);
    model.Undo();
    Shown();
    EXPECT_EQ(StyleAt(model, "id :"), kDsmDefault);

    // Styles lost are back after F9.
    long length = edit.SendScintilla(S::SCI_GETLENGTH);
    // Sets every byte to style 0, which the next assertion reads back as the default style.
    edit.SendScintilla(S::SCI_STARTSTYLING, 0UL);
    edit.SendScintilla(S::SCI_SETSTYLING, static_cast<unsigned long>(length), 0L);
    ASSERT_EQ(StyleAt(model, "object"), kDsmDefault);
    app_->Dispatch(kIdRefreshColoring);
    EXPECT_EQ(StyleAt(model, "object"), kDsmKeyword);
    EXPECT_EQ(StyleAt(model, "return sum"), kDsmBraced);

    EditorView& tem = Open("t.tem", kTemplate);
    EXPECT_EQ(StyleAt(tem, "# one"), kTemComment);
    EXPECT_EQ(StyleAt(tem, ".each_object"), kTemStatement);
    EXPECT_EQ(StyleAt(tem, ".file"), kTemStatement);
    EXPECT_EQ(StyleAt(tem, "<obj.name>.h"), kTemReference);
    EXPECT_EQ(StyleAt(tem, "$$SETVAR"), kTemDirective);
    EXPECT_EQ(StyleAt(tem, "<obj.has_attributes>"), kTemReference);
    EXPECT_EQ(StyleAt(tem, "// "), kTemText);
    EXPECT_EQ(StyleAt(tem, "**INFO"), kTemDirective);
    EXPECT_EQ(StyleAt(tem, ".end"), kTemStatement);
    // Maximized so that the screenshot shows the whole template.
    app_->MainFrame()->MdiArea()->activeSubWindow()->showMaximized();
    Shown();
    Shoot("editor_template_colours");
}

TEST_F(EditorChromeTest, ColouringChangesNoByte) {
    // CR LF, a lone CR, a NUL, bytes that are not UTF-8, and text left open.
    const std::string bytes =
        "object A\r\n-- c\rstill comment\nx \"q\xff\xfe\" [k = {{\0b}}]\nend;\r\n\x80\x81 \"open\r\n{{ t"s;
    EditorView& v = Open("odd.dsm", bytes);
    QsciScintilla& edit = Edit(v);
    // Styles the whole document at once, not just the part in sight.
    edit.SendScintilla(S::SCI_COLOURISE, 0UL, -1L);
    app_->Dispatch(kIdRefreshColoring);
    Shown();
    EXPECT_EQ(v.Bytes(), bytes);
    // "still" follows a lone CR, yet it stays comment.
    EXPECT_EQ(StyleAt(v, "still"), kDsmComment);
    EXPECT_EQ(StyleAt(v, "\"q"), kDsmString);
    // The braced text reaches past the NUL byte.
    EXPECT_EQ(StyleAt(v, "b}}"), kDsmBraced);
    EXPECT_EQ(StyleAt(v, "end;"), kDsmKeyword);
    EXPECT_FALSE(v.Doc()->IsModified());
    // Saving must write back exactly the bytes that were read.
    ASSERT_TRUE(v.Doc()->DoFileSave());
    EXPECT_EQ(TempDir::Read(v.Doc()->Path()), bytes);

    const std::string tem = ".file a<b>\r\n:x\0<y>\r\xe9:\x80\n"s;
    EditorView& t = Open("odd.tem", tem);
    Edit(t).SendScintilla(S::SCI_COLOURISE, 0UL, -1L);
    Shown();
    EXPECT_EQ(t.Bytes(), tem);
    EXPECT_FALSE(t.Doc()->IsModified());
}

TEST_F(EditorChromeTest, LineNumbersHaveRoomForTheLineCount) {
    EditorView& small = Open("small.dsm", kModel);
    QsciScintilla& edit = Edit(small);
    // Measures how wide the given digits are drawn in the line-number style.
    auto width = [&edit](const char* digits) {
        return edit.SendScintilla(S::SCI_TEXTWIDTH, static_cast<uintptr_t>(S::STYLE_LINENUMBER),
                                  digits);
    };
    EXPECT_EQ(edit.SendScintilla(S::SCI_GETMARGINTYPEN, 0UL), long{S::SC_MARGIN_NUMBER});
    long shown = edit.SendScintilla(S::SCI_GETMARGINWIDTHN, 0UL);
    // The eight-line model gets room for three digits, but less than five.
    EXPECT_GE(shown, width("999"));
    EXPECT_LT(shown, width("99999"));

    std::string many;
    // 12000 lines need five digits.
    for (int i = 0; i < 12000; ++i) many += "object O" + std::to_string(i) + " end;\n";
    EditorView& big = Open("big.dsm", many);
    EXPECT_GE(Edit(big).SendScintilla(S::SCI_GETMARGINWIDTHN, 0UL), width("99999"));

    // Typed lines widen the margin of a model that grows past 999 lines.
    std::string lines(998, '\n');
    EditorView& grows = Open("grows.dsm", lines);
    long before = Edit(grows).SendScintilla(S::SCI_GETMARGINWIDTHN, 0UL);
    grows.SetCaret(0);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(grows.Editor(), &enter);
    QApplication::sendEvent(grows.Editor(), &enter);
    Shown();
    EXPECT_GT(Edit(grows).SendScintilla(S::SCI_GETMARGINWIDTHN, 0UL), before);
}

TEST_F(EditorChromeTest, StatusBarShowsTheCaretLineAndColumn) {
    EditorView& model = Open("m.dsm", "object A\r\n\tid : int;\r\nend;\r\n");
    QLabel* pane = CaretPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->text().toStdString(), "Ln 1, Col 1");
    model.SetCaret(static_cast<int>(model.Text().find("id")) + 1);
    QApplication::processEvents();
    // A tab reaches to the next tab stop.
    int tab = static_cast<int>(Edit(model).SendScintilla(S::SCI_GETTABWIDTH));
    // A tab covers columns 1 to tab, "i" sits at tab+1, and the caret after it is at tab+2.
    EXPECT_EQ(pane->text().toStdString(), "Ln 2, Col " + std::to_string(tab + 2));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(model.Editor(), &down);
    QApplication::sendEvent(model.Editor(), &end);
    QApplication::processEvents();
    // Down then End puts the caret after "end;", at column 5.
    EXPECT_EQ(pane->text().toStdString(), "Ln 3, Col 5");

    // Each editor shows its own caret; windows without one show none.
    EditorView& tem = Open("t.tem", "# a\n:\xc3\xa9t\xc3\xa9\n");
    tem.SetCaret(static_cast<int>(tem.Text().find('t')) + 1);
    QApplication::processEvents();
    EXPECT_EQ(pane->text().toStdString(), "Ln 2, Col 4");  // é counts as one character
    app_->MainFrame()->ActivateView(&model);
    QApplication::processEvents();
    // The pane text comes from the view's own chrome, so reactivating the model must bring back
    // its caret text.
    EXPECT_EQ(pane->text().toStdString(), model.Chrome().CaretText());
    app_->CloseAllDocuments();
    QApplication::processEvents();
    // With no editor open, the pane is hidden.
    EXPECT_FALSE(pane->isVisible());
}

}  // namespace

namespace {

// On a long line the styles take turns with their twins, which look the
// same: what is shown keeps its colours.
TEST_F(EditorChromeTest, ALongLineShowsTheColoursOfAShortOne) {
    std::string line;
    while (line.size() < 6000) line += "object Order end [key=\"1\"]; ";
    EditorView& model = Open("long.dsm", "object Order end [key=\"1\"];\r\n" + line + "\r\n");
    QsciScintilla& e = Edit(model);
    const size_t second = model.Text().find("\r\n") + 2;
    // Returns the foreground colour and boldness of the style at a byte, which is what a user
    // sees, rather than the style number.
    auto look = [&](size_t at) {
        const auto style = static_cast<unsigned long>(e.SendScintilla(S::SCI_GETSTYLEAT, at));
        return std::pair{e.SendScintilla(S::SCI_STYLEGETFORE, style),
                         e.SendScintilla(S::SCI_STYLEGETBOLD, style)};
    };
    bool twins = false;
    const std::string_view first = model.Text().substr(0, second);
    for (size_t i = 0; i + 2 < first.size(); ++i) {
        const size_t at = second + i;
        EXPECT_EQ(look(at), look(i)) << i;
        twins |= e.SendScintilla(S::SCI_GETSTYLEAT, at) != e.SendScintilla(S::SCI_GETSTYLEAT, i);
    }
    // At least one byte must differ in style number while looking the same.
    EXPECT_TRUE(twins);
}

}  // namespace

namespace {

// A long line is coloured at each change, from the change on: typing and
// deleting in its middle must leave the styles a fresh open of the same
// text gives, before and after the change.
TEST_F(EditorChromeTest, TypingIntoALongLineColoursItAsOpeningItDoes) {
    std::string line;
    while (line.size() < 6000) line += "object Order end [key=\"1\"]; ";
    const std::string text = "-- head\r\n" + line + "\r\nobject B end;\r\n";
    auto styles = [](EditorView& v) {
        std::string all;
        for (size_t i = 0; i < v.Text().size(); ++i)
            all += static_cast<char>(Edit(v).SendScintilla(S::SCI_GETSTYLEAT, i));
        return all;
    };
    EditorView& typed = Open("typed.dsm", text);
    // The first "Order" at or after byte 3000 lies within the long line.
    const int middle = static_cast<int>(text.find("Order", 3000));
    typed.SetCaret(middle);
    QApplication::processEvents();
    auto press = [&](Qt::Key key, const QString& chars) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, chars);
        QApplication::sendEvent(typed.Editor(), &e);
        Shown();
    };
    // An opened quote turns the rest of the line into a string.
    press(Qt::Key_QuoteDbl, QStringLiteral("\""));
    press(Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(CaretPane()->text().toStdString(), "Ln 2, Col " + std::to_string(middle - 9 + 3));
    const std::string after = styles(typed);
    const std::string edited(typed.Text());
    // Compares against a fresh open of the edited text. Open switches views, so the typed view is
    // activated again afterwards.
    EXPECT_EQ(after, styles(Open("edited.dsm", edited)));
    app_->MainFrame()->ActivateView(&typed);
    press(Qt::Key_Backspace, QString());
    press(Qt::Key_Backspace, QString());
    // The two backspaces remove the "x" and the quote, giving back the original text.
    EXPECT_EQ(typed.Text(), text);
    EXPECT_EQ(styles(typed), styles(Open("again.dsm", text)));
}

}  // namespace
