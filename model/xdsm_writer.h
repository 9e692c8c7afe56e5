#pragma once

#include <string>

#include "foundation/astring.h"
#include "model/dsm_writer.h"
#include "model/visitor.h"

class DsmModelObj;

/// A new string with "&", ">", "<" and '"' replaced by their entities, in that order;
/// nothing else is escaped.
AString XmlEscape(const char* text);

/// Writes the objects of a model as an .xdsm document.
class XdsmWriterVisitor : public DsmVisitor {
public:
    explicit XdsmWriterVisitor(std::string& out) : out_(out) {}

    using DsmVisitor::Visit;
    using DsmVisitor::VisitAll;

    void Visit(DsmFunctionReturnType* rtype) override;
    void Visit(DsmFunctionParam* param) override;
    void Visit(DsmFunction* function) override;
    void Visit(DsmClassParent* link) override;
    void Visit(DsmClassAttr* attr) override;
    void Visit(DsmNamespace* ns) override;
    void Visit(DsmClass* obj) override;
    void Visit(DsmObjectModel* model) override;

    int indent = 0;

private:
    /// A blank, the name, "=", and the escaped value in quotes.
    void PutAttribute(const char* name, const char* value);
    /// The characteristics block of the element at the current level, leaving out "obj"
    /// and the names that `leftOut` (may be null) also carries.
    void PutCharacteristics(const DsmModelObj* element, const DsmModelObj* leftOut);
    /// An empty element when the list has nothing, else the open tag, the items one
    /// level deeper and the close tag.
    template <class T>
    void PutList(const char* tag, TIterator<T> items, bool empty);

    ModelTextOut out_;
};

/// Writes the model as .xdsm to the path; nothing for a null model, nothing written
/// or reported when the file cannot be created. True when written.
bool WriteXdsmFile(DsmObjectModel* model, const char* path, os::FileSystem& fs);

/// The .xdsm text of the model, as WriteXdsmFile writes it.
std::string XdsmModelText(DsmObjectModel* model);

/// Saves a model as .xdsm (the "$$SAVEXDSM" directive).
class DsmXdsmWriter {
public:
    DsmXdsmWriter() = default;
    virtual ~DsmXdsmWriter();

    bool Write(const char* path, os::FileSystem& fs) { return WriteXdsmFile(model, path, fs); }

    DsmObjectModel* model = nullptr;  // not owned
};
