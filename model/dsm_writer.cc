#include "model/dsm_writer.h"

#include <cstdio>
#include <cstring>

#include "foundation/engine_vars.h"
#include "model/dsm_model.h"
#include "model/dsm_scanner.h"
#include "platform/file_system.h"

namespace {

// `v` as it stands between "{{" and "}}". A "}}" ends the text, so a blank goes
// between two closing braces, except in the last run of them: a run that runs
// into the closing "}}" reads back whole. With `dropCr` CRs are left out, and a
// blank goes between two opening braces that a left-out CR put side by side, as
// such a pair would hold the following lines together.
std::string BracedText(std::string_view v, bool dropCr) {
    // lastRun is where the trailing run of '}' (and of CRs, with dropCr) begins, and braces from
    // there on are copied unchanged. Example: for "a}}b}}" lastRun is 4, so the pair at 1 and 2
    // becomes "} }" while the final pair stays, giving "a} }b}}".
    size_t lastRun = v.size();
    while (lastRun > 0 && (v[lastRun - 1] == '}' || (dropCr && v[lastRun - 1] == '\r'))) --lastRun;
    std::string text;
    text.reserve(v.size());
    // droppedCr is cleared by every byte written, so only a CR lying directly between two '{' adds
    // the blank: "{\r{" becomes "{ {".
    bool droppedCr = false;
    for (size_t i = 0; i < v.size(); ++i) {
        const char c = v[i];
        if (dropCr && c == '\r') {
            droppedCr = true;
            continue;
        }
        if (!text.empty() && text.back() == c &&
            ((c == '}' && i < lastRun) || (c == '{' && droppedCr)))
            text.push_back(' ');
        text.push_back(c);
        droppedCr = false;
    }
    return text;
}

}  // namespace

void ModelTextOut::Put(std::string_view text) {
    // Each '\n' becomes CR LF, and the bytes between line feeds and after the last one are copied
    // unchanged, so a text without '\n' is appended as it is.
    size_t from = 0;
    for (;;) {
        const size_t lf = text.find('\n', from);
        if (lf == std::string_view::npos) break;
        out_.append(text.data() + from, lf - from);
        out_.append("\r\n");
        from = lf + 1;
    }
    out_.append(text.data() + from, text.size() - from);
}

void ModelTextOut::Put(char c) {
    if (c == '\n')
        out_.append("\r\n");
    else
        out_.push_back(c);
}

void ModelTextOut::Indent(int level) {
    if (level > 0) out_.append(static_cast<size_t>(level) * 4, ' ');
}

bool WriteModelFile(const char* path, const std::string& bytes, os::FileSystem& fs) {
    // A null or empty path fails before the file system is called; otherwise the result is Ok() of
    // the single write call.
    if (!path || !*path) return false;
    return fs.WriteFile(path, bytes, os::ReadOnlyTarget::kRefuse).Ok();
}

namespace {

// A nested object is written under its own name, every other one under its qualified name.
bool IsNestedObject(const DsmClass* obj) { return obj->owner && obj->owner->IsClass(); }

}  // namespace

ModelWriterVisitor::ModelWriterVisitor(std::string& out) : out_(out) {
    // Type words are checked against the words that the parser of this run would refuse.
    wordScanner_ = std::make_unique<ScannerForDsmText>("", 1, evar::NoAdaKeywords() ? 0 : 1,
                                                       evar::NoCxxKeywords() ? 0 : 1,
                                                       evar::NoJavaKeywords() ? 0 : 1);
}

ModelWriterVisitor::~ModelWriterVisitor() = default;

void ModelWriterVisitor::PutQuoted(std::string_view text) {
    std::string& bytes = out_.Bytes();
    // Quotes and backslashes go straight into the bytes, and every other byte goes through Put,
    // which adds no CR because line feeds are already blanks. Example: a"b\c is written as
    // "a\"b\\c".
    bytes.push_back('"');
    // The scanner drops every backslash and keeps the byte after it. The loader
    // reads a quoted string on one line: a line feed is written as a blank.
    for (char c : text) {
        if (c == '"' || c == '\\') bytes.push_back('\\');
        out_.Put(c == '\n' ? ' ' : c);
    }
    bytes.push_back('"');
}

bool IsPlainDsmWord(ScannerForDsmText& scanner, std::string_view word) {
    const int length = static_cast<int>(word.size());
    // All four checks are needed: "my type" scans "my" with length 2 of 7, " x" starts at 1,
    // "object" scans as a keyword kind, and a word followed by more text leaves a token other than
    // Eof. Each of these is quoted.
    scanner.Reset(word.data(), length);
    return scanner.NextToken() == DsmToken::Identifier && scanner.TokenStart() == 0 &&
           scanner.TokenLength() == length && scanner.NextToken() == DsmToken::Eof;
}

void ModelWriterVisitor::PutTypeWord(const AString& type) {
    // "simple" writes nothing, not even the blank. An empty type skips the scanner and leaves just
    // the blank.
    if (type == "simple") return;
    const bool plain = type.IsEmpty() || IsPlainDsmWord(*wordScanner_, type.View());
    if (plain)
        out_.Put(type.View());
    else
        PutQuoted(type.View());
    out_.Put(' ');
}

void ModelWriterVisitor::PutCharacteristics(const DsmModelObj* element,
                                            const DsmModelObj* leftOut) {
    bool first = true;
    ANamedSymIterator it = element->NamedStrings();
    for (ANamedSym* c = it.First(); c; c = it.Next()) {
        const IStr& name = c->GetName();
        // "obj" is never written.
        if (std::strcmp(name.Text(), "obj") == 0) continue;
        // For attributes and parameters, names that the referenced class also carries are left
        // out.
        if (leftOut && leftOut->NamedString(name)) continue;
        if (!first) out_.Put(", ");
        first = false;
        out_.Put(name.Str().View());
        const AString& value = c->GetValue();
        // A "true" value is written as the bare name, so readonly=true comes out as readonly.
        if (value == "true") continue;
        // CRs are dropped because Put turns each '\n' into CR LF, so a value holding CR LF is
        // written with a single CR LF.
        if (value.View().find('\n') != std::string_view::npos) {
            out_.Put("={{");
            out_.Put(BracedText(value.View(), true));
            out_.Put("}}");
        } else {
            out_.Put('=');
            PutQuoted(value.View());
        }
    }
}

void ModelWriterVisitor::Visit(DsmPragma* pragma) {
    // Pragmas are written even when marked deleted.
    out_.LineEnd();
    out_.Put("pragma ");
    out_.Put(pragma->name.Str().View());
    out_.Put(" [");
    PutCharacteristics(pragma, nullptr);
    out_.Put("];");
    out_.LineEnd();
}

void ModelWriterVisitor::Visit(DsmFunctionReturnType* rtype) {
    if (rtype->deleted) return;
    // Visit(DsmFunction) calls this directly after the closing parenthesis; it is not reached
    // through a list.
    out_.Put(" : ");
    PutQuoted(rtype->kind.Str().View());
}

void ModelWriterVisitor::Visit(DsmFunctionParam* param) {
    if (param->deleted) return;
    if (listStarted) out_.Put(", ");
    PutQuoted(param->name.Str().View());
    out_.Put(" : ");
    PutTypeWord(param->type.Str());
    PutQuoted(param->kind.Str().View());
    out_.Put(" [");
    PutCharacteristics(param, param->refdClass);
    out_.Put(']');
    // listStarted is set only after a parameter is written, so deleted parameters leave no stray
    // comma.
    listStarted = 1;
}

void ModelWriterVisitor::Visit(DsmLiteralText* literal) {
    if (literal->deleted) return;
    out_.Indent(indent);
    out_.Put("literal ");
    out_.Put(literal->name.Str().View());
    out_.Put(" {{");
    std::string_view text = literal->text.View();
    std::string escaped;
    escaped.reserve(text.size());
    // Braces in a literal's text become the character references below, so the text can never hold
    // "}}" and end the braced text early.
    for (char c : text) {
        if (c == '{')
            escaped.append("&#123;");
        else if (c == '}')
            escaped.append("&#125;");
        else
            escaped.push_back(c);
    }
    out_.Put(escaped);
    out_.Put("}} ;");
    out_.LineEnd();
}

void ModelWriterVisitor::Visit(DsmFunction* function) {
    if (function->deleted) return;
    out_.Indent(indent);
    // The line takes the form "f" ("x" : int "in" [...]) : "kind" [...] {{body}} ; where the
    // return type and the body appear only when present.
    PutQuoted(function->name.Str().View());
    out_.Put(" (");
    listStarted = 0;
    TIterator<DsmFunctionParam> params = function->Params();
    VisitAll(params);
    out_.Put(')');
    if (function->returnType) Visit(function->returnType);
    out_.Put(" [");
    PutCharacteristics(function, nullptr);
    out_.Put("] ");
    if (!function->body.IsEmpty()) {
        const std::string_view body = function->body.View();
        out_.Put("{{");
        // Unlike multi-line characteristic values, a body keeps its CRs.
        out_.Put(BracedText(body, false));
        out_.Put("}}");
    }
    out_.Put(" ;");
    out_.LineEnd();
}

void ModelWriterVisitor::Visit(DsmClassParent* link) {
    if (link->deleted) return;
    if (listStarted) out_.Put(", ");
    PutQuoted(link->QualifiedName().View());
    listStarted = 1;
}

void ModelWriterVisitor::Visit(DsmClassAttr* attr) {
    if (attr->deleted) return;
    out_.Indent(indent);
    PutQuoted(attr->name.Str().View());
    out_.Put(" : ");
    PutTypeWord(attr->type.Str());
    PutQuoted(attr->kind.Str().View());
    out_.Put(" [");
    PutCharacteristics(attr, attr->refdClass);
    out_.Put("] ;");
    out_.LineEnd();
}

void ModelWriterVisitor::Visit(DsmNamespace* ns) {
    // A namespace writes no line of its own. Its objects are not nested in a class, so
    // Visit(DsmClass) writes them under qualified names, and those names carry the namespace.
    if (ns->deleted) return;
    TIterator<DsmClass> objects = ns->Objects();
    VisitAll(objects);
    TIterator<DsmNamespace> nested = ns->Namespaces();
    VisitAll(nested);
}

void ModelWriterVisitor::Visit(DsmClass* obj) {
    if (obj->deleted) return;
    out_.Indent(indent);
    out_.Put("object ");
    if (IsNestedObject(obj))
        PutQuoted(obj->name.Str().View());
    else
        PutQuoted(obj->QualifiedName().View());

    // A " parent " with every link deleted would not read back.
    bool hasLinks = false;
    TIterator<DsmClassParent> links = obj->Parents();
    // The loop stops at the first link that is not deleted.
    for (DsmClassParent* l = links.First(); l && !hasLinks; l = links.Next())
        hasLinks = !l->deleted;
    if (hasLinks) {
        out_.Put(" parent ");
        // Parent links share listStarted with parameter lists, so it is reset here; VisitAll then
        // skips deleted links by their own check.
        listStarted = 0;
        VisitAll(links);
    }
    out_.LineEnd();

    // Members are written in this order: attributes, functions, nested objects, literals. Each
    // nested object raises indent again in its own visit.
    ++indent;
    TIterator<DsmClassAttr> attributes = obj->Attributes();
    VisitAll(attributes);
    TIterator<DsmFunction> functions = obj->Functions();
    VisitAll(functions);
    TIterator<DsmClass> nested = obj->Objects();
    VisitAll(nested);
    TIterator<DsmLiteralText> literals = obj->Literals();
    VisitAll(literals);
    --indent;

    out_.Indent(indent);
    out_.Put("end [");
    PutCharacteristics(obj, nullptr);
    out_.Put("] ;");
    out_.LineEnd();
    // The second LineEnd leaves a blank line after each object.
    out_.LineEnd();
}

void ModelWriterVisitor::Visit(DsmObjectModel* model) {
    TIterator<DsmClass> objects = model->Objects();
    VisitAll(objects);
    TIterator<DsmNamespace> namespaces = model->Namespaces();
    VisitAll(namespaces);
    TIterator<DsmPragma> pragmas = model->Pragmas();
    VisitAll(pragmas);
    TIterator<DsmLiteralText> literals = model->Literals();
    VisitAll(literals);
}

std::string DsmModelText(DsmObjectModel* model) {
    std::string bytes;
    // A null model gives an empty string, and each call starts a fresh writer at indent 0.
    if (model) {
        ModelWriterVisitor writer(bytes);
        model->Accept(writer);
    }
    return bytes;
}

bool WriteDsmFile(DsmObjectModel* model, const char* path, os::FileSystem& fs) {
    // A null model fails without touching the file.
    if (!model) return false;
    // The whole text is made first, so a failed open leaves any old file untouched.
    return WriteModelFile(path, DsmModelText(model), fs);
}

DsmModelWriter::~DsmModelWriter() = default;
