// The model editor on a large model: open the file in the workbench, run
// "DSM Correctness", and type into the text. Offscreen Qt, scripted prompts.
//
// usage: editor_bench MODEL.dsm [KEYSTROKES] [open]
// prints: "open_s check_s keystroke_us status", CPU seconds of this process;
// with "open" only the opening is timed. The model shows coloured, or the
// bench fails.

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QKeyEvent>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "model/compile_options.h"
#include "platform/ui/shell.h"
#include "platform/ui/ui_host.h"
#include "workbench/command_ids.h"
#include "workbench/editor_docs.h"
#include "workbench/editor_views.h"
#include "workbench/vexo_app.h"
#include "workbench/vexo_frame.h"

namespace {

// Process CPU time: the machine may be busy with other work.
double Now() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: editor_bench MODEL.dsm [KEYSTROKES] [open]\n");
        return 2;
    }
    std::string model = argv[1];
    int keys = argc > 2 ? std::atoi(argv[2]) : 200;
    bool openOnly = argc > 3 && std::string(argv[3]) == "open";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);

    ui::ScriptedUiHost host;
    ui::RecordingShell shell;
    workbench::CVexoApp app;
    app.SetHost(&host);
    app.SetShell(&shell);
    app.SetProgramPath(argv[0]);
    app.SetCommandLine("-e");
    if (!app.InitInstance()) return 1;
    QApplication::processEvents();  // the frame laid out, as a user finds it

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

    t0 = Now();
    app.Dispatch(workbench::kIdCheckDsmSyntax);
    double check = (Now() - t0);
    const char* status = CompileStatusText(LastCompileStatus());

    // Typing in the middle of the text, each key through the editor's key
    // handling: an edit and its change signal. Home every 40 keys keeps the
    // caret in sight, as the keys a user types do.
    std::string_view text = view->Text();
    size_t middle = text.find('\n', text.size() / 2);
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

    std::printf("%.3f %.3f %.1f %s\n", open, check, perKey, status ? status : "-");
    app.CloseAllDocuments();
    return 0;
}
