#include "workbench/char_check.h"

#include "foundation/file.h"
#include "foundation/messages.h"
#include "foundation/strarray.h"
#include "foundation/symtab.h"
#include "model/dsm_model.h"
#include "model/visitor.h"
#include "workbench/engine_link.h"

namespace workbench {

namespace {

// Names the engine publishes for every element of a kind.
constexpr std::string_view kBuiltinParts[] = {
    ".name",
    ".kind",
    ".in_",
    ".is_builtin",
    ".has_init",
    ".init_val",
    ".is_local",
    ".is_foreign",
    ".simple",
    ".is_nth",
    ".is_1st",
    ".is_only",
    ".l_pos",
    ".has_foreigns",
    ".has_substitutions",
    ".has_pragmas",
    ".has_objects",
    ".has_states",
    ".has_instances",
    ".has_events",
    ".has_functions",
    ".has_processes",
    ".has_behavior",
    ".has_inheritance",
    ".has_mult_inheritance",
    ".has_literals",
};

constexpr std::string_view kBuiltinNames[] = {
    "obj.qname",
    "obj.not_used",
    "obj.has_parent",
    "obj.has_parents",
    "obj.has_attributes",
    "attr.obj",
    "attr.qname",
    "ftn.obj",
    "ftn.has_body",
    "ftn.has_return",
    "ftn.has_params",
    "ftn.body_text",
    "param.default_val",
    "dsm.name",
    "dsm_name",
    "dsm.path",
    "dsm.has_behavior",
    "dsm.has_inheritance",
    "dsm.has_mult_inheritance",
    "dsm.has_instances",
    "flow.is_inflow",
    "flow.is_outflow",
    "vexo.version",
    "vexo.is_ver_3.8",
};

// Collects the published variables of the elements it visits; each element's
// names come before anything below it.
class SymbolCollector : public DsmVisitor {
public:
    explicit SymbolCollector(StrSet& result) : result_(result) {}

    void Visit(DsmObjectModel* m) override {
        AddNames(*m);
        TIterator<DsmPragma> pragmas = m->Pragmas();
        for (DsmPragma* p = pragmas.First(); p; p = pragmas.Next())
            if (p->NamedStringCount() > 0 || !p->values.IsEmpty()) RemoveName(p->name.Str());
        AcceptAll(m->Namespaces(), *this);
        AcceptAll(m->Objects(), *this);
        AcceptAll(m->Functions(), *this);
        AcceptAll(m->States(), *this);
        AcceptAll(m->Events(), *this);
        AcceptAll(m->Processes(), *this);
        AcceptAll(m->Instances(), *this);
        // An attribute characteristic named like an object's is the object's own.
        for (int i = 0; i < objectNames_.Count(); ++i) {
            AString attr = objectNames_.GetAt(i);
            attr.ReplaceAll("obj.", "attr.");
            RemoveName(attr);
        }
    }
    void Visit(DsmNamespace* ns) override {
        AddNames(*ns);
        AcceptAll(ns->Objects(), *this);
        AcceptAll(ns->Namespaces(), *this);
    }
    void Visit(DsmClass* c) override {
        ANamedSymList* names = AddNames(*c);
        if (names) Add(*names, objectNames_);
        AcceptAll(c->Attributes(), *this);
        AcceptAll(c->Functions(), *this);
        AcceptAll(c->States(), *this);
        AcceptAll(c->Processes(), *this);
    }
    void Visit(DsmState* s) override {
        AddNames(*s);
        AcceptAll(s->Transitions(), *this);
    }
    void Visit(DsmFunction* f) override {
        AddNames(*f);
        AcceptAll(f->Params(), *this);
    }
    void Visit(DsmProcess* e) override { AddNames(*e); }
    void Visit(DsmClassInstance* e) override { AddNames(*e); }
    void Visit(DsmStateTx* e) override { AddNames(*e); }
    void Visit(DsmFunctionParam* e) override { AddNames(*e); }
    void Visit(DsmClassAttr* e) override { AddNames(*e); }

private:
    // The element's variables under its default prefix (asked with "").
    ANamedSymList* AddNames(DsmModelObj& e) {
        ANamedSymList* names = e.GetVariables("");
        if (names) Add(*names, result_);
        return names;
    }
    static void Add(const ANamedSymList& names, StrSet& into) {
        ANamedSymIterator it(names);
        for (ANamedSym* s = it.First(); s; s = it.Next())
            if (!IsBuiltinCharacteristic(s->GetName().Str().View())) into.Add(s->GetName().Str());
    }
    void RemoveName(const AString& name) { result_.Remove(name); }

    StrSet& result_;
    StrSet objectNames_;
};

}  // namespace

bool IsBuiltinCharacteristic(std::string_view name) {
    for (std::string_view part : kBuiltinParts)
        if (name.find(part) != std::string_view::npos) return true;
    for (std::string_view exact : kBuiltinNames)
        if (name == exact) return true;
    return false;
}

void CollectModelCharacteristics(DsmModelObj& model, StrSet& result) {
    SymbolCollector collector(result);
    model.Accept(collector);
}

bool ScanFileForCharacteristics(const char* path, StrSet& result) {
    TextFile file{AString(path), WorkbenchFileSystem()};
    if (!file.Open(0)) {
        ReportError("Can't open '%s' to scan for characteristics.", AString(path));
        return false;
    }
    while (const char* text = file.ReadLine()) {
        std::string_view line(text, static_cast<size_t>(file.CurrentLineLength()));
        size_t open = line.find('<');
        while (open != std::string_view::npos) {
            size_t start = open + 1;
            if (start < line.size() && line[start] == '!') ++start;
            if (start < line.size() && line[start] == '@') ++start;
            size_t end = line.find_first_of(">|", start);
            // A reference left open ends the scan of its line.
            if (end == std::string_view::npos) break;
            std::string_view name = line.substr(start, end - start);
            if (!IsBuiltinCharacteristic(name))
                result.Add(name.empty() ? AString()
                                        : AString(name.data(), name.data() + name.size() - 1));
            open = line.find('<', end + 1);
        }
    }
    file.Close();
    return true;
}

void ReportUnusedCharacteristics(DsmModelObj& model, const std::string& templatePath) {
    StrSet modelNames;
    CollectModelCharacteristics(model, modelNames);
    if (templatePath.empty()) {
        ReportInfo("No template is currently set. To set one, use\nthe Options menu");
        return;
    }
    StrSet templateNames;
    // A template that cannot be read says nothing about which names it reads.
    if (!ScanFileForCharacteristics(templatePath.c_str(), templateNames)) return;
    StrSet unmatched = modelNames.Difference(templateNames);
    if (unmatched.Count() == 0) {
        ReportInfo("All characteristics in the model are recognized by\nthe active template");
        return;
    }
    AString list;
    for (int i = 0; i < unmatched.Count(); ++i) {
        list.AppendText("    ");
        list.Append(unmatched.GetAt(i));
        list.AppendText("\n");
    }
    ReportWarning("Characteristics defined in the model, but not\nused in the active template:\n%s",
                  list);
}

}  // namespace workbench
