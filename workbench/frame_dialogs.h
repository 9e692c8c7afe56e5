#pragma once
// The dialogs that the frame's option and catalog commands show. The frame
// hands them values and takes values back; which windows show them is
// decided here, behind one interface, which tests may replace.

#include <optional>
#include <string>

class QWidget;

namespace workbench {

struct DsmInputOptions {
    bool noAdaKeywords = false;
    bool noCxxKeywords = false;
    bool noJavaKeywords = false;
    bool useNamespaces = false;
};

struct CodegenOptions {
    std::string outDir;
    std::string templatePath;
    bool showFileNames = false;
    bool showGenSummary = false;
    bool stripReturns = false;
    bool traceTemLines = false;
    std::string dsmSearchPath;
    std::string temSearchPath;
};

enum class Catalog { Models, Templates, Projects };

class FrameDialogs {
public:
    virtual ~FrameDialogs() = default;
    /// Each returns true on OK, with the values changed.
    virtual bool DsmOptions(QWidget* owner, DsmInputOptions& options);
    /// Starts from the engine's variables.
    virtual bool CodegenOpts(QWidget* owner, CodegenOptions& options);
    virtual bool Tools(QWidget* owner, std::string& editor);
    /// The chosen file's path; nullopt on Cancel.
    virtual std::optional<std::string> SelectFromCatalog(QWidget* owner, Catalog catalog);
    virtual void ShortcutGeneration(QWidget* owner);
    /// Loads the template's characteristics into the modeless window; true
    /// when it has something to show (and shows it).
    virtual bool ShowCharacteristics(QWidget* owner, const std::string& templatePath);
};

}  // namespace workbench
