#include "automation/core_sink.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "automation/class_table.h"
#include "automation/collection.h"
#include "automation/model_classes.h"
#include "automation/server_state.h"
#include "foundation/engine_vars.h"
#include "foundation/messages.h"
#include "importers/xmi_import.h"
#include "model/compile_options.h"
#include "model/object_model.h"
#include "template/directives.h"
#include "template/generation.h"
#include "template/output_file.h"
#include "template/process_cmd.h"

namespace vexo::automation {

namespace {

TextList& MessageList() { return theServerState().messages; }
TextList& FileList() { return theServerState().files; }

const char* SeverityPrefix(int level) {
    switch (level) {
    case kMsgError: return "**ERROR ";
    case kMsgWarning: return "**WARNING ";
    case kMsgInfo: return "**INFO ";
    default: return "";
    }
}

// Appends `text` with every line break as "\r\n", the one convention of
// the messages handed out, whichever the engine wrote.
void AppendLines(std::string& out, const char* text) {
    if (!text) return;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n' && (p == text || p[-1] != '\r')) out += '\r';
        out += *p;
    }
}

void AddResult(ClassId cls, std::string_view field, const std::string& text,
               com::IDispatch* collection);

// The messages collected so far that the live errors collection lacks.
void GiveMessagesNow() {
    ServerState& state = theServerState();
    if (!state.liveErrors) return;
    while (state.messagesGiven < state.messages.size())
        AddResult(ClassId::kVexoError, "ErrorText", state.messages[state.messagesGiven++],
                  state.liveErrors);
}

class VexoCoreMsgHandler final : public MsgHandler {
public:
    void Message(int level, const char* text) override {
        std::string message(SeverityPrefix(level));
        AppendLines(message, text);
        MessageList().push_back(std::move(message));
    }
    void TitledError(const char* title, const char* text) override {
        std::string message("**ERROR ");
        AppendLines(message, title);
        message += "\r\n";
        AppendLines(message, text);
        MessageList().push_back(std::move(message));
    }
    void FileCreated(const char* path) override { FileList().push_back(path ? path : ""); }
    // A command or a directory copy is no generated file.
    void CommandNotice(const char*) override {}
    // The client sees at once that its call waits, and why; nothing it does
    // ends the wait, which lasts while the other run holds the folder.
    bool FolderWait(const char* text, bool first) override {
        if (first) {
            Message(kMsgWarning, text);
            GiveMessagesNow();
        }
        return true;
    }
    void FileNotWritten(const char* path) override {
        TextList& files = FileList();
        const auto at = std::find(files.rbegin(), files.rend(), path ? path : "");
        if (at != files.rend()) files.erase(std::next(at).base());
    }
};

// Thrown where the engine would end the process: the server reports and
// ends only the generation run.
struct GenerationEnded {};

[[noreturn]] void EndGenerationRun() { throw GenerationEnded{}; }

void ApplyTemplateVars() {
    int n = 0;
    for (const auto& [name, value] : TemplateVarMap()) {
        evar::SetSetvar(++n, (name + " " + value).c_str());
    }
}

void ClearTemplateVars() {
    const int count = static_cast<int>(TemplateVarMap().size());
    for (int n = 1; n <= count; ++n) evar::SetSetvar(n, nullptr);
}

void AddResult(ClassId cls, std::string_view field, const std::string& text,
               com::IDispatch* collection) {
    if (!collection) return;
    void* p = nullptr;
    if (com::Failed(CreateServerObject(cls, com::IID_IDispatch, &p))) return;
    auto* item = static_cast<com::IDispatch*>(p);
    ModelObject* own = ModelObject::Own(item);
    own->SetText(own->RequireField(field), text);
    com::VARIANT v;
    v.vt = com::VT_DISPATCH;
    v.pdispVal = item;
    CollectionAdd(collection, v);
    item->Release();
}

void ReleaseLiveErrors() {
    ServerState& state = theServerState();
    state.messagesGiven = 0;
    if (state.liveErrors) std::exchange(state.liveErrors, nullptr)->Release();
}

}  // namespace

std::map<std::string, std::string>& TemplateVarMap() { return theServerState().templateVars; }

void InstallCoreMsgHandler(com::IDispatch* errors) {
    MessageList().clear();
    FileList().clear();
    ReleaseLiveErrors();
    if (errors) errors->AddRef();
    theServerState().liveErrors = errors;
    MsgHandler*& installed = theServerState().installedSink;
    delete installed;
    installed = new VexoCoreMsgHandler;
    SetMsgHandler(installed);
    imp::XmiKeepFalse() = true;
    // No console here: children get /dev/null, and a fatal output error
    // ends the run instead of the client's process.
    SetShellCommandDetached(true);
    SetGenOutputFatalHandler(&EndGenerationRun);
}

void RemoveCoreMsgHandler() {
    MessageList().clear();
    FileList().clear();
    ReleaseLiveErrors();
    SetMsgHandler(nullptr);  // the engine's do-nothing sink
    MsgHandler*& installed = theServerState().installedSink;
    delete installed;
    installed = nullptr;
}

const TextList& CoreMessages() { return MessageList(); }

void RunGeneration(TextList& files, TextList& messages, const std::string& modelName) {
    if (MessageList().empty()) {
        evar::SetModelName(modelName.empty() ? "internal" : modelName.c_str());
        evar::SetUseNamespaces(true);
        if (std::string_view(evar::ModelName()) == "internal" && !CurrentDsmModel()) {
            ReportError("There is no current model to generate from.");
        } else {
            process_cmd("CompileObjDefs");
            const CompileStatus status = LastCompileStatus();
            // Without its directory the files would land in the client's
            // current folder; the batch generator refuses the same way.
            if (status == CompileStatus::kOk &&
                EnsureOutputDirectory(AString(evar::OutputDirectory()))) {
                ApplyTemplateVars();
                try {
                    process_cmd("GenerateCode");
                } catch (const GenerationEnded&) {
                    theGenOutputFile().Close();
                }
                ClearTemplateVars();
            } else if (status == CompileStatus::kSyntaxError) {
                ReportError("Syntax error in model %s (line %s)", LastCompileResult().file,
                            AString::FromInt(LastCompileResult().line));
            }
        }
        // A file written twice in the run is named once, where it came first.
        std::unordered_set<std::string_view> seen;
        files.clear();
        for (const std::string& path : FileList())
            if (seen.insert(path).second) files.push_back(path);
    }
    messages = MessageList();
}

void FillResultCollections(const TextList& files, const TextList& messages,
                           com::IDispatch* generated, com::IDispatch* errors,
                           com::HRESULT& result) {
    // The client's collection stays ours until its last item is in, whatever
    // its AddItem does with the client's own references.
    if (errors) errors->AddRef();
    for (const std::string& path : files)
        AddResult(ClassId::kVexoGeneratedFile, "Filename", path, generated);
    const ServerState& state = theServerState();
    const std::size_t given = errors && errors == state.liveErrors ? state.messagesGiven : 0;
    for (std::size_t i = given; i < messages.size(); ++i)
        AddResult(ClassId::kVexoError, "ErrorText", messages[i], errors);
    if (errors) errors->Release();
    if (!messages.empty()) result = com::S_FALSE;
}

}  // namespace vexo::automation
