#include "workbench/editor_chrome.h"

#include <Qsci/qscilexercustom.h>
#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/text_view.h"
#include "workbench/syntax_styles.h"

namespace workbench {

namespace {

using S = QsciScintillaBase;

struct StyleLook {
    const char* name;
    QRgb color;
};

constexpr StyleLook kDsmLooks[kDsmStyleCount] = {
    {"Default", 0x000000},       {"Keyword", 0x0000c0},     {"Comment", 0x008000},
    {"Quoted string", 0xa31515}, {"Braced text", 0x006080}, {"Characteristic", 0x800080},
};

constexpr StyleLook kTemLooks[kTemStyleCount] = {
    {"Default", 0x000000},   {"Comment", 0x008000},   {"Statement", 0x0000c0},
    {"Text line", 0x006080}, {"Reference", 0xa31515}, {"Directive", 0x800080},
};

// Lines longer than this get short style runs (see SplitRuns).
constexpr size_t kLongLine = 2000;

// Styles the lines that hold [start, end), from the state the line before
// left, as the editor asks for them: only what comes into sight.
class LineLexer : public QsciLexerCustom {
public:
    LineLexer(QObject* parent, Coloring coloring) : QsciLexerCustom(parent), coloring_(coloring) {}

    const char* language() const override {
        return coloring_ == Coloring::kModel ? "DSM" : "Template";
    }

    QString description(int style) const override {
        const StyleLook* look = Look(style);
        return look ? QString::fromLatin1(look->name) : QString();
    }

    QColor defaultColor(int style) const override {
        const StyleLook* look = Look(style);
        return QColor(look ? look->color : 0x000000);
    }

    void styleText(int start, int end) override {
        QsciScintilla* e = editor();
        if (!e || start >= end) return;
        long line = e->SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
        // The styles before the end of the styled text are right: the lexing
        // starts at the line's start, the sending there.
        const auto styled = static_cast<int>(e->SendScintilla(S::SCI_GETENDSTYLED));
        start = static_cast<int>(
            e->SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
        // Whole lines, so a CR LF is never cut.
        long last = e->SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(end - 1));
        long lines = e->SendScintilla(S::SCI_GETLINECOUNT);
        end = static_cast<int>(
            last + 1 < lines
                ? e->SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(last + 1))
                : e->SendScintilla(S::SCI_GETLENGTH));
        const auto* text = reinterpret_cast<const char*>(
            e->SendScintilla(S::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start),
                             static_cast<long>(end - start)));
        if (!text) return;
        std::string_view rest(text, static_cast<size_t>(end - start));
        int state = line > 0 ? static_cast<int>(e->SendScintilla(
                                   S::SCI_GETLINESTATE, static_cast<unsigned long>(line - 1)))
                             : 0;
        const int from = std::clamp(styled, start, end);
        skip_ = static_cast<size_t>(from - start);
        startStyling(from);
        // The style bytes go to the editor a block at a time: a view that
        // jumps to the end of a large file styles all of it once.
        styles_.clear();
        while (!rest.empty()) {
            auto length = static_cast<size_t>(LineLength(rest));
            std::string_view one = rest.substr(0, length);
            runs_.clear();
            if (coloring_ == Coloring::kModel) {
                state = StyleDsmLine(one, state, runs_);
                e->SendScintilla(S::SCI_SETLINESTATE, static_cast<unsigned long>(line),
                                 static_cast<long>(state));
            } else {
                StyleTemLine(one, runs_);
            }
            const size_t from = styles_.size();
            for (const StyleRun& run : runs_)
                styles_.append(static_cast<size_t>(run.length), static_cast<char>(run.style));
            if (one.size() > kLongLine) SplitRuns(one, from);
            if (styles_.size() >= kBlock) Flush();
            rest.remove_prefix(length);
            ++line;
        }
        Flush();
    }

private:
    // QScintilla lays a changed line out whole, measuring each run of one
    // style at a cost that grows with the square of its length. On a long
    // line the runs are cut at each blank and after kMaxRun bytes by taking
    // turns with a twin style that looks the same: short runs, most of them
    // found again in the editor's cache of measured runs.
    void SplitRuns(std::string_view line, size_t from) {
        bool twin = false;
        size_t run = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == ' ' || ++run >= kMaxRun) {
                twin = !twin;
                run = 0;
            }
            if (twin) styles_[from + i] = static_cast<char>(styles_[from + i] + kTwinStyle);
        }
    }

    const StyleLook* Look(int style) const {
        if (style >= kTwinStyle) style -= kTwinStyle;
        int count = coloring_ == Coloring::kModel ? int{kDsmStyleCount} : int{kTemStyleCount};
        if (style < 0 || style >= count) return nullptr;
        return coloring_ == Coloring::kModel ? &kDsmLooks[style] : &kTemLooks[style];
    }

    void Flush() {
        if (skip_ > 0) {
            const size_t n = std::min(skip_, styles_.size());
            styles_.erase(0, n);
            skip_ -= n;
        }
        if (styles_.empty()) return;
        editor()->SendScintilla(S::SCI_SETSTYLINGEX, static_cast<uintptr_t>(styles_.size()),
                                styles_.data());
        styles_.clear();
    }

    static constexpr size_t kBlock = 1 << 16;
    static constexpr size_t kMaxRun = 24;
    Coloring coloring_;
    std::vector<StyleRun> runs_;
    std::string styles_;
    size_t skip_ = 0;
};

// How many runs of text the editor keeps measured.
constexpr unsigned long kMeasuredRuns = 65536;

int Digits(long n) {
    int digits = 1;
    for (; n >= 10; n /= 10) ++digits;
    return digits;
}

}  // namespace

EditorChrome::EditorChrome(ui::TextView& view, Coloring coloring)
    : edit_(static_cast<QsciScintilla*>(view.Editor())), lexer_(new LineLexer(edit_, coloring)) {
    // The styles keep the editor's one fixed-pitch font; only colours differ.
    lexer_->setDefaultFont(edit_->font());
    lexer_->setFont(edit_->font(), -1);
    edit_->setLexer(lexer_);
    edit_->SendScintilla(S::SCI_SETPOSITIONCACHE, kMeasuredRuns);
    edit_->SendScintilla(S::SCI_SETMARGINTYPEN, 0UL, static_cast<long>(S::SC_MARGIN_NUMBER));
    FitMargin();
    // A change to a long line colours it at once, before the editor lays the
    // line out for the caret: coloured later, at the paint, its new styles
    // would make the editor lay the whole line out a second time.
    QObject::connect(
        edit_, &QsciScintillaBase::SCN_MODIFIED, &connections_,
        [this](int position, int type, const char*, int, int, int, int, int, int, int) {
            if (type & (S::SC_MOD_INSERTTEXT | S::SC_MOD_DELETETEXT)) ColorLongLine(position);
        });
    QObject::connect(edit_, &QsciScintillaBase::SCN_UPDATEUI, &connections_,
                     [this](int) { OnUpdateUi(); });
    if (ui::MainFrame* frame = ui::Application::Instance()->Frame()) {
        pane_ = CaretPane(*frame);
        mdi_ = frame->MdiArea();
        // After the pane's own handler, which hides it.
        QObject::connect(mdi_, &QMdiArea::subWindowActivated, &connections_,
                         [this](QMdiSubWindow*) { ShowCaret(); });
    }
}

void EditorChrome::ColorLongLine(int position) {
    long line = edit_->SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    if (static_cast<size_t>(
            edit_->SendScintilla(S::SCI_LINELENGTH, static_cast<unsigned long>(line))) <= kLongLine)
        return;
    long end = edit_->SendScintilla(S::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    long before = edit_->SendScintilla(S::SCI_GETENDSTYLED);
    // From the end of the styled text: the editor marks all after the given
    // start as unstyled.
    edit_->SendScintilla(S::SCI_COLOURISE, static_cast<unsigned long>(std::min(before, end)), end);
}

void EditorChrome::OnUpdate() {
    const void* doc = reinterpret_cast<const void*>(edit_->SendScintilla(S::SCI_GETDOCPOINTER));
    if (doc != document_) {
        // The lexer belongs to the document: the one shown now styles
        // through this editor's lexer too.
        document_ = doc;
        edit_->SendScintilla(S::SCI_SETLEXER, static_cast<unsigned long>(S::SCLEX_CONTAINER));
    }
    FitMargin();
}

void EditorChrome::RefreshColoring() {
    // From the first line on screen: the lines above keep their styles and
    // their states, so a view at the end of a large file restyles one screen.
    long first = edit_->SendScintilla(
        S::SCI_DOCLINEFROMVISIBLE,
        static_cast<unsigned long>(edit_->SendScintilla(S::SCI_GETFIRSTVISIBLELINE)));
    long from = edit_->SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
    long styled = edit_->SendScintilla(S::SCI_GETENDSTYLED);
    from = std::min(from, styled);
    long screen = edit_->SendScintilla(S::SCI_LINESONSCREEN);
    long lastLine = first + screen + 1;
    long lines = edit_->SendScintilla(S::SCI_GETLINECOUNT);
    long to = lastLine < lines ? edit_->SendScintilla(S::SCI_POSITIONFROMLINE,
                                                      static_cast<unsigned long>(lastLine))
                               : edit_->SendScintilla(S::SCI_GETLENGTH);
    edit_->SendScintilla(S::SCI_STARTSTYLING, static_cast<unsigned long>(from), 0L);
    edit_->SendScintilla(S::SCI_COLOURISE, static_cast<unsigned long>(from), to);
    edit_->viewport()->update();
}

std::string EditorChrome::CaretText() const {
    long pos = edit_->SendScintilla(S::SCI_GETCURRENTPOS);
    long line = edit_->SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos));
    long start = edit_->SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // The editor's column walks the line a character at a time; on a line
    // of plain ASCII without tabs it is the byte offset, found at memory speed.
    const auto* text = reinterpret_cast<const unsigned char*>(edit_->SendScintilla(
        S::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), pos - start));
    long column = pos - start;
    if (!text ||
        std::any_of(text, text + column, [](unsigned char c) { return c == '\t' || c >= 0x80; }))
        column = edit_->SendScintilla(S::SCI_GETCOLUMN, static_cast<unsigned long>(pos));
    return "Ln " + std::to_string(line + 1) + ", Col " + std::to_string(column + 1);
}

void EditorChrome::OnUpdateUi() {
    // Change notices cost QScintilla a count of the characters up to the
    // change, so the editor sends them only while the caret is on a long
    // line, which they colour before the editor lays it out (see
    // ColorLongLine). While an assistive tool listens, it sends all.
    const auto all = static_cast<long>(S::SC_MODEVENTMASKALL);
    const long mask = edit_->SendScintilla(S::SCI_GETMODEVENTMASK);
    if (mask != all) {
        long line = edit_->SendScintilla(S::SCI_LINEFROMPOSITION,
                                         edit_->SendScintilla(S::SCI_GETCURRENTPOS));
        bool longLine = static_cast<size_t>(edit_->SendScintilla(
                            S::SCI_LINELENGTH, static_cast<unsigned long>(line))) > kLongLine;
        long want = longLine ? long{S::SC_MOD_INSERTTEXT | S::SC_MOD_DELETETEXT} : 0L;
        if (want != mask)
            edit_->SendScintilla(S::SCI_SETMODEVENTMASK, static_cast<unsigned long>(want));
    }
    FitMargin();
    ShowCaret();
}

void EditorChrome::FitMargin() {
    // Room for the line count's digits, and never fewer than three.
    int digits = std::max(3, Digits(edit_->SendScintilla(S::SCI_GETLINECOUNT)));
    if (digits == marginDigits_) return;
    marginDigits_ = digits;
    std::string nines(static_cast<size_t>(digits), '9');
    long width = edit_->SendScintilla(S::SCI_TEXTWIDTH, static_cast<uintptr_t>(S::STYLE_LINENUMBER),
                                      nines.c_str());
    edit_->SendScintilla(S::SCI_SETMARGINWIDTHN, 0UL, width + 8);
}

void EditorChrome::ShowCaret() const {
    if (!pane_ || !mdi_) return;
    QMdiSubWindow* active = mdi_->activeSubWindow();
    if (!active || active->widget() != edit_) return;
    QString text = QString::fromStdString(CaretText());
    if (pane_->text() != text) pane_->setText(text);
    if (pane_->isHidden()) pane_->show();
}

QLabel* CaretPane(ui::MainFrame& frame) {
    static const QString kName = QStringLiteral("CaretPane");
    if (auto* pane = frame.statusBar()->findChild<QLabel*>(kName)) return pane;
    auto* pane = new QLabel;
    pane->setObjectName(kName);
    pane->hide();
    // After the message pane and before the key-state panes, as code
    // editors place it.
    frame.statusBar()->insertPermanentWidget(1, pane);
    // A window without an editor shows no caret; the handler of the editor
    // that became active shows its caret again.
    QObject::connect(frame.MdiArea(), &QMdiArea::subWindowActivated, pane,
                     [pane] { pane->hide(); });
    return pane;
}

}  // namespace workbench
