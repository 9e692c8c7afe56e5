/*
 * Serializes an object model to XDSM XML text by walking it with XdsmWriterVisitor. The model
 * writes the root element. Namespaces only deepen the indent and visit their objects, then their
 * nested namespaces. Each object writes its parents, attributes and functions as lists, followed
 * by its characteristics. Elements marked deleted are skipped. The shared indent counter is raised
 * before children are written and lowered after, so the output's indentation tracks nesting depth.
 * Text is escaped in one pass, with attribute values also escaping line breaks and tabs.
 */
#include "model/xdsm_writer.h"

#include <cstring>

#include "model/dsm_model.h"

namespace {

// One pass gives the same text as the four replacements in turn: no entity
// holds a character that a later replacement looks for. In an attribute, line
// breaks and tabs go as character references: a reader turns them into blanks.
std::string Escaped(const char* text, bool inAttribute) {
    std::string escaped;
    // A null text gives an empty string, so a missing value is written as an empty attribute.
    if (!text) return escaped;
    for (const char* p = text; *p; ++p) {
        const char* ref = nullptr;
        switch (*p) {
        // Single quotes are left as they are, because PutAttribute always wraps values in double
        // quotes.
        case '&': ref = "&amp;"; break;
        case '>': ref = "&gt;"; break;
        case '<': ref = "&lt;"; break;
        case '"': ref = "&quot;"; break;
        // Outside attributes, carriage returns, line feeds and tabs pass through unchanged. Inside
        // an attribute, "a\nb" becomes "a&#10;b".
        case '\r': ref = inAttribute ? "&#13;" : nullptr; break;
        case '\n': ref = inAttribute ? "&#10;" : nullptr; break;
        case '\t': ref = inAttribute ? "&#9;" : nullptr; break;
        default: break;
        }
        if (ref)
            escaped.append(ref);
        else
            escaped.push_back(*p);
    }
    return escaped;
}

}  // namespace

// This is the element-text form: "a<b\n" becomes "a&lt;b\n", with the line break kept.
AString XmlEscape(const char* text) { return AString(Escaped(text, false).c_str()); }

// Writes ` name="value"` with a leading space, so calls can follow the tag name and each other
// directly. The name itself is not escaped.
void XdsmWriterVisitor::PutAttribute(const char* name, const char* value) {
    out_.Put(' ');
    out_.Put(name);
    out_.Put("=\"");
    out_.Put(Escaped(value, true));
    out_.Put('"');
}

void XdsmWriterVisitor::PutCharacteristics(const DsmModelObj* element, const DsmModelObj* leftOut) {
    out_.Indent(indent);
    ANamedSymIterator it = element->NamedStrings();
    ANamedSym* first = it.First();
    // An element whose only characteristic is "obj" gets the empty form, because "obj" is never
    // written. If every characteristic is skipped for other reasons, the open and close tags are
    // still written with nothing between them.
    if (!first || (!it.Next() && std::strcmp(first->GetName().Text(), "obj") == 0)) {
        out_.Put("<characteristics/>");
        out_.LineEnd();
        return;
    }
    out_.Put("<characteristics>");
    out_.LineEnd();
    ANamedSymIterator all = element->NamedStrings();
    for (ANamedSym* c = all.First(); c; c = all.Next()) {
        const IStr& name = c->GetName();
        if (std::strcmp(name.Text(), "obj") == 0) continue;
        // Skips any characteristic that leftOut also has by name. For parameters and attributes,
        // leftOut is the referenced class, so that class's characteristics are not repeated under
        // the member.
        if (leftOut && leftOut->NamedString(name)) continue;
        out_.Indent(indent + 1);
        out_.Put("<characteristic");
        PutAttribute("name", name.Text());
        PutAttribute("value", c->GetValue().Text());
        out_.Put("/>");
        out_.LineEnd();
    }
    out_.Indent(indent);
    out_.Put("</characteristics>");
    out_.LineEnd();
}

// When empty is true, only the self-closing tag is written and the items are never visited.
// Callers pass the list's IsEmpty(), so a list holding only deleted items still gets open and
// close tags with nothing inside.
template <class T>
void XdsmWriterVisitor::PutList(const char* tag, TIterator<T> items, bool empty) {
    out_.Indent(indent);
    out_.Put('<');
    out_.Put(tag);
    if (empty) {
        out_.Put("/>");
        out_.LineEnd();
        return;
    }
    out_.Put('>');
    out_.LineEnd();
    ++indent;
    VisitAll(items);
    --indent;
    out_.Indent(indent);
    out_.Put("</");
    out_.Put(tag);
    out_.Put('>');
    out_.LineEnd();
}

void XdsmWriterVisitor::Visit(DsmFunctionReturnType* rtype) {
    // Called while the <function tag is still open, so this writes an attribute, not an element. A
    // deleted return type writes rtype="".
    PutAttribute("rtype", rtype->deleted ? "" : rtype->kind.Text());
}

void XdsmWriterVisitor::Visit(DsmFunctionParam* param) {
    if (param->deleted) return;
    out_.Indent(indent);
    out_.Put("<parameter");
    PutAttribute("name", param->name.Text());
    PutAttribute("kind", param->kind.Text());
    if (!param->defaultValue.IsEmpty()) PutAttribute("default", param->defaultValue.Text());
    // The type "simple" is written as stereotype "value" for parameters; attributes write it as
    // "property".
    PutAttribute("stereotype", param->type.Str() == "simple" ? "value" : param->type.Text());
    out_.Put('>');
    out_.LineEnd();
    ++indent;
    PutCharacteristics(param, param->refdClass);
    --indent;
    out_.Indent(indent);
    out_.Put("</parameter>");
    out_.LineEnd();
}

void XdsmWriterVisitor::Visit(DsmFunction* function) {
    if (function->deleted) return;
    out_.Indent(indent);
    out_.Put("<function");
    PutAttribute("name", function->name.Text());
    // A function without a return type still gets rtype="", so every function tag carries that
    // attribute.
    if (function->returnType)
        Visit(function->returnType);
    else
        PutAttribute("rtype", "");
    out_.Put('>');
    out_.LineEnd();
    ++indent;
    PutList("parameters", function->Params(), function->params.IsEmpty());
    PutCharacteristics(function, nullptr);
    --indent;
    out_.Indent(indent);
    out_.Put("</function>");
    out_.LineEnd();
}

void XdsmWriterVisitor::Visit(DsmClassParent* link) {
    if (link->deleted) return;
    out_.Indent(indent);
    out_.Put("<parent");
    PutAttribute("name", link->QualifiedName().Text());
    out_.Put('>');
    out_.LineEnd();
    ++indent;
    PutCharacteristics(link, nullptr);
    --indent;
    out_.Indent(indent);
    out_.Put("</parent>");
    out_.LineEnd();
}

void XdsmWriterVisitor::Visit(DsmClassAttr* attr) {
    if (attr->deleted) return;
    out_.Indent(indent);
    out_.Put("<attribute");
    PutAttribute("name", attr->name.Text());
    PutAttribute("kind", attr->kind.Text());
    if (!attr->initValue.IsEmpty()) PutAttribute("init", attr->initValue.Text());
    PutAttribute("stereotype", attr->type.Str() == "simple" ? "property" : attr->type.Text());
    out_.Put('>');
    out_.LineEnd();
    ++indent;
    PutCharacteristics(attr, attr->refdClass);
    --indent;
    out_.Indent(indent);
    out_.Put("</attribute>");
    out_.LineEnd();
}

// A namespace writes no element of its own. It only deepens the indent, so its objects appear as
// <object> elements named by qualified name, followed by its nested namespaces.
void XdsmWriterVisitor::Visit(DsmNamespace* ns) {
    if (ns->deleted) return;
    ++indent;
    TIterator<DsmClass> objects = ns->Objects();
    VisitAll(objects);
    TIterator<DsmNamespace> nested = ns->Namespaces();
    VisitAll(nested);
    --indent;
}

void XdsmWriterVisitor::Visit(DsmClass* obj) {
    if (obj->deleted) return;
    out_.Indent(indent);
    out_.Put("<object");
    PutAttribute("name", obj->QualifiedName().Text());
    out_.Put('>');
    out_.LineEnd();
    ++indent;
    PutList("parents", obj->Parents(), obj->parents.IsEmpty());
    PutList("attributes", obj->Attributes(), obj->attributes.IsEmpty());
    PutList("functions", obj->Functions(), obj->functions.IsEmpty());
    PutCharacteristics(obj, nullptr);
    --indent;
    out_.Indent(indent);
    out_.Put("</object>");
    out_.LineEnd();
}

// The root tags are written without calling Indent; objects are written before namespaces.
void XdsmWriterVisitor::Visit(DsmObjectModel* model) {
    out_.Put("<xdsm>");
    out_.LineEnd();
    ++indent;
    TIterator<DsmClass> objects = model->Objects();
    VisitAll(objects);
    TIterator<DsmNamespace> namespaces = model->Namespaces();
    VisitAll(namespaces);
    --indent;
    out_.Put("</xdsm>");
    out_.LineEnd();
}

// A null model yields an empty string. Otherwise the model's Accept reaches
// Visit(DsmObjectModel*), and the returned text is what the writer put into bytes.
std::string XdsmModelText(DsmObjectModel* model) {
    std::string bytes;
    if (model) {
        XdsmWriterVisitor writer(bytes);
        model->Accept(writer);
    }
    return bytes;
}

// A null model returns false without calling WriteModelFile; otherwise the result of the write is
// returned.
bool WriteXdsmFile(DsmObjectModel* model, const char* path, os::FileSystem& fs) {
    if (!model) return false;
    return WriteModelFile(path, XdsmModelText(model), fs);
}

DsmXdsmWriter::~DsmXdsmWriter() = default;
