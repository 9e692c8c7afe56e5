// The model editor on a large model: open the file in the workbench, run
// "DSM Correctness", and type into the text. Offscreen Qt, scripted prompts.
//
// usage: editor_bench MODEL.dsm [KEYSTROKES] [open|line]
//        editor_bench MODEL.dsm gen TEMPLATE.tem OUTDIR
// prints: "open_s check_s keystroke_us status", CPU seconds of this process;
// with "open" only the opening is timed; with "line" the keys go into the
// middle of the file's first line, no check runs, and a Ctrl+S sent right
// after the last key must save the file. The model shows coloured, or the
// bench fails. With "gen" the model's window runs Code Generation with the
// template into OUTDIR, the generation log showing every file, and prints
// "gen_s boxes": each message box is a real one, answered with OK after
// 50 ms, as a user would.

#include <Qsci/qsciscintillabase.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "foundation/engine_vars.h"
#include "model/compile_options.h"
#include "platform/ui/shell.h"
#include "platform/ui/ui_host.h"
#include "workbench/command_ids.h"
#include "workbench/editor_docs.h"
#include "workbench/editor_views.h"
#include "workbench/message_dialogs.h"
#include "workbench/vexo_app.h"
#include "workbench/vexo_frame.h"

// Qt's own key path for a shortcut, as its test library presses keys.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods,
                                               const QString& text = QString(),
                                               bool autorep = false, ushort count = 1);

namespace {

// Process CPU time: the machine may be busy with other work.
double Now() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Prompts as the scripted host answers them, but message boxes are real
// modal boxes that a timer answers with OK: the box's event loop runs as it
// does for a user.
class BoxHost : public ui::ScriptedUiHost {
public:
    int MessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                   ui::Buttons buttons, ui::Icon icon) override {
        ScriptedUiHost::MessageBox(owner, text, caption, buttons, icon);
        QTimer::singleShot(50, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) ok->click();
        });
        return real_.MessageBox(owner, text, caption, buttons, icon);
    }

private:
    ui::QtUiHost real_;
};

// The model's window generates with the template into the folder.
int Generate(workbench::CVexoApp& app, const ui::ScriptedUiHost& host, const std::string& model,
             const std::string& tem, const std::string& out) {
    if (!app.OpenDocumentFile(model)) return 1;
    QApplication::processEvents();
    evar::SetTemplatePath(tem.c_str());
    evar::SetOutPath(nullptr);
    evar::SetOutputDirectory(out.c_str());
    evar::SetShowFileNames(true);
    evar::SetShowGenSummary(false);
    double t0 = Now();
    app.Dispatch(workbench::kIdGenerateCode);
    QApplication::processEvents();
    double gen = Now() - t0;
    auto* log = app.MainFrame()->GenerationLog();
    if (!log || log->Count() == 0) {
        std::fprintf(stderr, "the generation logged no file\n");
        return 1;
    }
    std::printf("%.3f %zu\n", gen, host.prompts.size());
    app.CloseAllDocuments();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: editor_bench MODEL.dsm [KEYSTROKES] [open]\n"
                     "       editor_bench MODEL.dsm gen TEMPLATE.tem OUTDIR\n");
        return 2;
    }
    std::string model = argv[1];
    const bool gen = argc > 2 && std::string(argv[2]) == "gen";
    if (gen && argc != 5) {
        std::fprintf(stderr, "usage: editor_bench MODEL.dsm gen TEMPLATE.tem OUTDIR\n");
        return 2;
    }
    int keys = argc > 2 ? std::atoi(argv[2]) : 200;
    bool openOnly = argc > 3 && std::string(argv[3]) == "open";
    bool oneLine = argc > 3 && std::string(argv[3]) == "line";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);

    std::unique_ptr<ui::ScriptedUiHost> host =
        gen ? std::make_unique<BoxHost>() : std::make_unique<ui::ScriptedUiHost>();
    ui::RecordingShell shell;
    workbench::CVexoApp app;
    app.SetHost(host.get());
    app.SetShell(&shell);
    app.SetProgramPath(argv[0]);
    app.SetCommandLine("-e");
    if (!app.InitInstance()) return 1;
    QApplication::processEvents();  // the frame laid out, as a user finds it
    if (gen) return Generate(app, *host, model, argv[3], argv[4]);

    double t0 = Now();
    if (!app.OpenDocumentFile(model)) return 1;
    QApplication::processEvents();
    double open = (Now() - t0);
    auto* view = dynamic_cast<workbench::EditorView*>(app.MainFrame()->ActiveView());
    if (!view) return 1;
    // The times hold the colouring of what is shown.
    auto* edit = static_cast<QsciScintillaBase*>(view->Editor());
    if (edit->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED) == 0) {
        std::fprintf(stderr, "the opened model was not coloured\n");
        return 1;
    }
    if (openOnly) {
        std::printf("%.3f 0 0 -\n", open);
        return 0;
    }

    double check = 0;
    const char* status = "-";
    if (!oneLine) {
        t0 = Now();
        app.Dispatch(workbench::kIdCheckDsmSyntax);
        check = (Now() - t0);
        status = CompileStatusText(LastCompileStatus());
    }

    // Typing in the middle of the text, each key through the editor's key
    // handling: an edit and its change signal. Home every 40 keys keeps the
    // caret in sight, as the keys a user types do.
    std::string_view text = view->Text();
    size_t middle = text.find('\n', text.size() / 2);
    if (oneLine) {
        size_t end = text.find('\n');
        middle = (end == std::string_view::npos ? text.size() : end) / 2 - 1;
    }
    view->SetCaret(middle == std::string_view::npos ? 0 : static_cast<int>(middle) + 1);
    QApplication::processEvents();
    t0 = Now();
    for (int i = 0; i < keys; ++i) {
        bool home = i % 40 == 39;
        QKeyEvent key(QEvent::KeyPress, home ? Qt::Key_Home : Qt::Key_X, Qt::NoModifier,
                      home ? QString() : QStringLiteral("x"));
        QApplication::sendEvent(edit, &key);
        QApplication::processEvents();
    }
    double perKey = keys > 0 ? (Now() - t0) / keys * 1e6 : 0;
    if (oneLine) {
        // Right after the last key, with no idle time between, as a user who
        // saves at once: the key takes Qt's shortcut path first.
        if (!qt_sendShortcutOverrideEvent(edit, 0, Qt::Key_S, Qt::ControlModifier)) {
            QKeyEvent save(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
            QApplication::sendEvent(edit, &save);
        }
        QApplication::processEvents();
        if (view->GetDocument()->IsModified()) {
            std::fprintf(stderr, "Ctrl+S right after typing did not save\n");
            return 1;
        }
    }
    std::printf("%.3f %.3f %.1f %s\n", open, check, perKey, status ? status : "-");
    app.CloseAllDocuments();
    return 0;
}
