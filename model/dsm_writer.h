#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundation/astring.h"
#include "model/visitor.h"

class DsmModelObj;
class ScannerForDsmText;
namespace os {
class FileSystem;
}

/// Output of the model writers: every line feed put is stored as CR LF, the bytes
/// that a text-mode stream wrote on Windows.
class ModelTextOut {
public:
    explicit ModelTextOut(std::string& out) : out_(out) {}

    void Put(std::string_view text);
    void Put(char c);
    void LineEnd() { out_.append("\r\n"); }
    /// 4 blanks per level; nothing for a level of 0 or less.
    void Indent(int level);
    std::string& Bytes() { return out_; }

private:
    std::string& out_;
};

/// True when the scanner, with its own keyword flags, reads the word back as
/// exactly one identifier; anything else has to be written between quotes.
bool IsPlainDsmWord(ScannerForDsmText& scanner, std::string_view word);

/// Writes the bytes to the path on `fs`, replacing any existing file as one step; false
/// when it cannot be created or written.
bool WriteModelFile(const char* path, const std::string& bytes, os::FileSystem& fs);

/// Writes the structural part of a model as DSM text that the parser reads back.
class ModelWriterVisitor : public DsmVisitor {
public:
    explicit ModelWriterVisitor(std::string& out);
    ~ModelWriterVisitor() override;

    using DsmVisitor::Visit;
    using DsmVisitor::VisitAll;

    void Visit(DsmPragma* pragma) override;
    void Visit(DsmFunctionReturnType* rtype) override;
    void Visit(DsmFunctionParam* param) override;
    void Visit(DsmLiteralText* literal) override;
    void Visit(DsmFunction* function) override;
    void Visit(DsmClassParent* link) override;
    void Visit(DsmClassAttr* attr) override;
    void Visit(DsmNamespace* ns) override;
    void Visit(DsmClass* obj) override;
    void Visit(DsmObjectModel* model) override;

    int indent = 0;
    int listStarted = 0;

private:
    /// The characteristics in list form, leaving out "obj" and the names that
    /// `leftOut` (may be null) also carries.
    void PutCharacteristics(const DsmModelObj* element, const DsmModelObj* leftOut);
    /// A quote, the text with '"' and '\' escaped by a backslash, a quote.
    void PutQuoted(std::string_view text);
    /// The type word and a blank, unless the type is "simple"; quoted when the scanner
    /// would not read it back as one identifier.
    void PutTypeWord(const AString& type);
    void PutNamespaceObjects(DsmNamespace* ns);

    ModelTextOut out_;
    std::unique_ptr<ScannerForDsmText> wordScanner_;
};

/// Writes the model's DSM text to the path; nothing for a null model, nothing
/// written or reported when the file cannot be created. True when written.
bool WriteDsmFile(DsmObjectModel* model, const char* path, os::FileSystem& fs);

/// The DSM text of the model, as WriteDsmFile writes it.
std::string DsmModelText(DsmObjectModel* model);

/// Saves a model as DSM text (the "$$SAVEMODEL" directive, the workbench).
class DsmModelWriter {
public:
    DsmModelWriter() = default;
    virtual ~DsmModelWriter();

    bool Write(const char* path, os::FileSystem& fs) { return WriteDsmFile(model, path, fs); }

    DsmObjectModel* model = nullptr;  // not owned
};
