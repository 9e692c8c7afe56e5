/*
 * Finds which user characteristics a compiled model defines and which ones a template reads, and
 * reports the model's names that the template never uses. SymbolCollector walks the model tree,
 * building for each element a CharacteristicNames from the names written on it. It keeps only
 * those entries of the element's published variable list that match one of those names and are not
 * engine built-ins. ScanFileForCharacteristics pulls names out of the angle-bracket references in
 * the template one line at a time. ReportUnusedCharacteristics compares the two sets, and
 * IsBuiltinCharacteristic filters both sides.
 */
#include "workbench/char_check.h"

#include <string>
#include <string_view>
#include <vector>

#include "foundation/file.h"
#include "foundation/messages.h"
#include "foundation/strarray.h"
#include "foundation/symtab.h"
#include "model/dsm_model.h"
#include "model/published_names.h"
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

// Matched exactly, unlike kBuiltinParts, whose entries match anywhere inside a name.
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

// The names under which an element's list holds characteristics written in the
// model: prefix + "." + c for its own, and the full names of those of the parts it
// publishes with it (a pragma's, a literal's). Anything else in the list is a
// property the engine gives every element of the kind, or a copy (the model's
// "dsm." names are the characteristics all its objects share).
class CharacteristicNames {
public:
    // Records "." + name as a suffix to match, so a characteristic "color" matches a published
    // "obj.color".
    void Own(const DsmModelObj& e) {
        ANamedSymIterator it = e.NamedStrings();
        for (ANamedSym* s = it.First(); s; s = it.Next())
            tails_.push_back(std::string(".") + s->GetName().Text());
    }
    // Records full names: a literal "red" with a characteristic "code" gives "literal.red.code".
    void Under(const char* head, const DsmModelObj& e) {
        ANamedSymIterator it = e.NamedStrings();
        for (ANamedSym* s = it.First(); s; s = it.Next())
            full_.push_back(std::string(head) + "." + s->GetName().Text());
    }
    void PragmasAndLiterals(TIterator<DsmPragma> pragmas, TIterator<DsmLiteralText> literals) {
        for (DsmPragma* p = pragmas.First(); p; p = pragmas.Next()) Under(p->name.Text(), *p);
        for (DsmLiteralText* l = literals.First(); l; l = literals.Next())
            Under((std::string("literal.") + l->name.Text()).c_str(), *l);
    }
    // A suffix must be strictly shorter than the name, so ".color" matches "obj.color" but not
    // ".color" on its own. Full names must match exactly.
    bool Holds(std::string_view name) const {
        for (const std::string& t : tails_)
            if (name.size() > t.size() && name.ends_with(t)) return true;
        for (const std::string& f : full_)
            if (name == f) return true;
        return false;
    }

private:
    std::vector<std::string> tails_;
    std::vector<std::string> full_;
};

// Collects the characteristics in the published variables of the elements it
// visits; each element's names come before anything below it.
class SymbolCollector : public DsmVisitor {
public:
    explicit SymbolCollector(StrSet& result) : result_(result) {}

    void Visit(DsmObjectModel* m) override {
        CharacteristicNames names;
        names.PragmasAndLiterals(m->Pragmas(), m->Literals());
        AddNames(*m, names);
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
        AddOwnNames(*ns);
        AcceptAll(ns->Objects(), *this);
        AcceptAll(ns->Namespaces(), *this);
    }
    void Visit(DsmClass* c) override {
        CharacteristicNames names;
        names.Own(*c);
        names.PragmasAndLiterals(c->Pragmas(), c->Literals());
        // Class names also go into objectNames_ for the attribute pass at the end of the model
        // visit.
        AddNames(*c, names, &objectNames_);
        AcceptAll(c->Attributes(), *this);
        AcceptAll(c->Functions(), *this);
        AcceptAll(c->States(), *this);
        AcceptAll(c->Processes(), *this);
    }
    void Visit(DsmState* s) override {
        CharacteristicNames names;
        names.Own(*s);
        // The names on a state's action count as the state's own characteristics.
        if (s->action) names.Own(*s->action);
        AddNames(*s, names);
        AcceptAll(s->Transitions(), *this);
    }
    void Visit(DsmFunction* f) override {
        CharacteristicNames names;
        names.Own(*f);
        // The names on the return type count as the function's own characteristics.
        if (f->returnType) names.Own(*f->returnType);
        AddNames(*f, names);
        AcceptAll(f->Params(), *this);
    }
    void Visit(DsmProcess* e) override { AddOwnNames(*e); }
    void Visit(DsmClassInstance* e) override { AddOwnNames(*e); }
    void Visit(DsmStateTx* e) override { AddOwnNames(*e); }
    void Visit(DsmFunctionParam* e) override { AddOwnNames(*e); }
    void Visit(DsmClassAttr* e) override { AddOwnNames(*e); }

private:
    void AddOwnNames(DsmModelObj& e) {
        CharacteristicNames names;
        names.Own(e);
        AddNames(e, names);
    }
    // The element's variables under its default prefix (asked with ""), in list
    // order, that are characteristics; also into `also` when given.
    void AddNames(DsmModelObj& e, const CharacteristicNames& names, StrSet* also = nullptr) {
        // An element with no variable list adds nothing.
        ANamedSymList* list = e.GetVariables("");
        if (!list) return;
        ANamedSymIterator it(*list);
        for (ANamedSym* s = it.First(); s; s = it.Next()) {
            std::string_view name = s->GetName().Str().View();
            // A name must match this element's characteristics and must also not be an engine
            // name; both tests are needed, because suffix matching alone would accept built-ins.
            if (!names.Holds(name) || IsBuiltinCharacteristic(name)) continue;
            result_.Add(s->GetName().Str());
            if (also) also->Add(s->GetName().Str());
        }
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
    // Whatever else the engine publishes of its own.
    return IsPublishedPropertyName(name);
}

void CollectModelCharacteristics(DsmModelObj& model, StrSet& result) {
    SymbolCollector collector(result);
    model.Accept(collector);
}

bool ScanFileForCharacteristics(const char* path, StrSet& result) {
    // The file is opened through the workbench file system, the same one the settings use.
    TextFile file{AString(path), WorkbenchFileSystem()};
    if (!file.Open(0)) {
        ReportError("Can't open '%s' to scan for characteristics.", AString(path));
        return false;
    }
    while (const char* text = file.ReadLine()) {
        // The line's length comes from the reader rather than from a terminator search.
        std::string_view line(text, static_cast<size_t>(file.CurrentLineLength()));
        size_t open = line.find('<');
        while (open != std::string_view::npos) {
            // Skips an optional '!' and then an optional '@', in that order. A name ends at the
            // first '>' or '|', so "<!@obj.color|x>" starts its name at "obj.color".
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
            // The next search starts after the terminator, so a '|' section is scanned for further
            // references.
            open = line.find('<', end + 1);
        }
    }
    file.Close();
    return true;
}

void ReportUnusedCharacteristics(DsmModelObj& model, const std::string& templatePath) {
    StrSet modelNames;
    // The model is walked before the template check, even when no template is set.
    CollectModelCharacteristics(model, modelNames);
    if (templatePath.empty()) {
        ReportInfo("No template is currently set. To set one, use\nthe Options menu");
        return;
    }
    StrSet templateNames;
    // A template that cannot be read says nothing about which names it reads.
    if (!ScanFileForCharacteristics(templatePath.c_str(), templateNames)) return;
    // Each name in the result goes into the warning on its own line, indented four spaces.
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
