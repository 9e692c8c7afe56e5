#include "template/template_reach.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/charset.h"
#include "foundation/ptrlist.h"
#include "template/directives.h"
#include "template/references.h"
#include "template/tem_keywords.h"
#include "template/tem_statements.h"
#include "template/tem_strings.h"

namespace {

std::string_view FirstWord(std::string_view text) {
    size_t end = 0;
    while (end < text.size() && !WhiteSpaceSet().Contains(text[end])) ++end;
    return text.substr(0, end);
}

const TemStringPartConstant* AsConstant(const TemStringPart& part) {
    return part.IsConstant() ? static_cast<const TemStringPartConstant*>(&part) : nullptr;
}

// The first constant part of a string, which opens a directive when it begins with '$' or
// '*': the parts before it are references or tab stops, and any that expand to nothing
// leave the line beginning with the template's own text.
const TemStringPartConstant* FirstConstant(const TemComputedString& text) {
    TIterator<TemStringPart> it(text.parts);
    for (TemStringPart* part = it.First(); part; part = it.Next())
        if (const TemStringPartConstant* c = AsConstant(*part)) return c;
    return nullptr;
}

bool OpensDirective(const TemStringPartConstant* first) {
    if (first == nullptr || first->text.IsEmpty()) return false;
    const char c = first->text.Text()[0];
    return c == '$' || c == '*';
}

// A directive whose variable's name is written out before the first reference: the
// references give only the value, so they make no name.
bool NamesItsVariableFirst(std::string_view directive) {
    const size_t word = FirstWord(directive).size();
    size_t name = word;
    while (name < directive.size() && (directive[name] == ' ' || directive[name] == '\t')) ++name;
    if (name == word || name == directive.size()) return false;
    return directive.find_first_of(" \t=", name) != std::string_view::npos;
}

// The loops whose variable names a model element: they publish its variables under that
// name or bind it. Text loops, ".while", ".module" and the pragma and string-array loops
// name values, not elements.
bool BindsElements(TemKind kind) {
    switch (kind) {
    case TemKind::Module:
    case TemKind::While:
    case TemKind::EachToken:
    case TemKind::EachTokenSplit:
    case TemKind::EachFile:
    case TemKind::EachDir:
    case TemKind::EachPragmaValue:
    case TemKind::EachVarItem: return false;
    default: return true;
    }
}

// The names the element loops take when the template gives them none.
const std::unordered_set<std::string>& DefaultElementLoopNames() {
    static const auto* names = [] {
        auto* set = new std::unordered_set<std::string>;
        for (int32_t k = 0; k <= static_cast<int32_t>(TemKind::EndOfFile); ++k) {
            const auto kind = static_cast<TemKind>(k);
            const TemKeyword* row = IteratorKeyword(kind);
            if (row == nullptr || !BindsElements(kind)) continue;
            const std::unique_ptr<TemIterStmt> stmt(row->iterator.make());
            set->emplace(stmt->varName.View());
        }
        return set;
    }();
    return *names;
}

uint32_t FourBytes(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

// Notes what the strings of one statement read.
class TemplateReach::Noter {
public:
    Noter(TemplateReach& reach, StmtReach& record) : reach_(reach), record_(record) {}

    /// A string that is only expanded: its references are read.
    void Expanded(const TemComputedString& text) { Parts(text, false); }
    /// A string whose expansion is taken as names (a directive's or iterator's arguments):
    /// its constant text can name variables too.
    void Naming(const TemComputedString& text) { Parts(text, true); }
    /// A text the statement builds into such a string when it runs.
    void NamingText(const char* text) {
        if (text == nullptr || *text == '\0') return;
        TemComputedString built;
        built.Build(text);
        Naming(built);
    }
    /// A text line: a directive when its first constant part opens one.
    void Line(const TemSimpleStmt& line) {
        const TemComputedString& text = line.text;
        const TemStringPartConstant* first = FirstConstant(text);
        if (!OpensDirective(first)) {
            Expanded(text);
            return;
        }
        const std::string_view directive = first->text.View();
        const DirectiveNames names =
            line.directive != nullptr ? line.directive->names : DirectiveNames::Arguments;
        if (names == DirectiveNames::Every) record_.computesNames = true;
        bool referenceInArguments = false;
        bool seenFirst = false;
        TIterator<TemStringPart> it(text.parts);
        for (TemStringPart* part = it.First(); part; part = it.Next()) {
            if (part == first) {
                seenFirst = true;
            } else if (seenFirst && !part->IsConstant() &&
                       dynamic_cast<TemStringPartTabstop*>(part) == nullptr) {
                referenceInArguments = true;
            }
        }
        // The expanded arguments are read as names wherever the directive stands on its line.
        if (referenceInArguments &&
            !(names == DirectiveNames::WrittenFirst && NamesItsVariableFirst(directive)))
            record_.computesNames = true;
        Naming(text);
    }

private:
    void Parts(const TemComputedString& text, bool naming) {
        TIterator<TemStringPart> it(text.parts);
        for (TemStringPart* part = it.First(); part; part = it.Next()) {
            if (const TemStringPartConstant* c = AsConstant(*part)) {
                if (naming) NameText(c->text.View());
            } else if (auto* ref = dynamic_cast<const TemStringPartVariable*>(part)) {
                Reference(*ref);
            } else if (dynamic_cast<const TemStringPartComputedVariable*>(part) != nullptr) {
                record_.computesNames = true;
            }
        }
    }

    void Reference(const TemStringPartVariable& ref) {
        IStr name(ReferenceFullName(ref.text));
        reach_.names_.insert(name);
        record_.names.push_back(std::move(name));
        // A module call's arguments are names of the caller's variables.
        const char* t = ref.text.Text();
        while (*t == '!' || *t == '@') ++t;
        if (t[0] == '$' && t[1] == '$') NameText(ref.text.View());
    }

    void NameText(std::string_view text) {
        reach_.nameTexts_.append(text);
        reach_.nameTexts_.push_back('\n');
    }

    TemplateReach& reach_;
    StmtReach& record_;
};

void TemplateReach::AddStatement(const TemStmt& top) {
    // A work list rather than recursion: statements nest deeply (an ".elsif" chain nests
    // one level per line).
    std::vector<const TemStmt*> pending{&top};
    std::vector<const TemStmt*> held;
    while (!pending.empty()) {
        const TemStmt& stmt = *pending.back();
        pending.pop_back();
        held.clear();
        NoteOne(stmt, held);
        // Children in the order written.
        pending.insert(pending.end(), held.rbegin(), held.rend());
    }
    // Positions are kept in 32 bits; a larger text builds every variable.
    if (nameTexts_.size() > UINT32_MAX) buildsAll_ = true;
    indexed_ = false;
    ForgetAnswers();
}

void TemplateReach::NoteOne(const TemStmt& stmt, std::vector<const TemStmt*>& held) {
    statements_.push_back(StmtReach{&stmt, {}, false});
    StmtReach& record = statements_.back();
    Noter note(*this, record);
    note.Expanded(stmt.condition);
    auto iterator = [&](const TemIterStmt& s) {
        NoteLoopName(s.kind, s.varName);
        note.Naming(s.iterArgs);
        if (s.separator != nullptr) held.push_back(s.separator);
    };
    auto body = [&](const TemCompoundStmt& s) {
        TIterator<TemStmt> it(s.body);
        for (const TemStmt* child = it.First(); child; child = it.Next()) held.push_back(child);
    };
    switch (stmt.kind) {
    case TemKind::Text: note.Line(static_cast<const TemSimpleStmt&>(stmt)); break;
    case TemKind::File: note.Naming(static_cast<const TemFileStmt&>(stmt).fileName); break;
    case TemKind::SetReturnValue:
        note.Naming(static_cast<const TemReturnStmt&>(stmt).valueText);
        break;
    case TemKind::Block: {
        const auto& block = static_cast<const TemBlockStmt&>(stmt);
        body(block);
        TIterator<TemStmt> it(block.elsePart);
        for (const TemStmt* child = it.First(); child; child = it.Next()) held.push_back(child);
        break;
    }
    case TemKind::Select: {
        const auto& select = static_cast<const TemMultiblockStmt&>(stmt);
        body(select);
        if (select.defaultBlock != nullptr) held.push_back(select.defaultBlock);
        break;
    }
    case TemKind::Module:
    case TemKind::While:
    case TemKind::EachNamespace:
    case TemKind::EachModelObject:
    case TemKind::EachObject:
    case TemKind::EachParent:
    case TemKind::EachAncestor:
    case TemKind::EachChild:
    case TemKind::EachDescendent:
    case TemKind::EachUsedObject:
    case TemKind::EachAttribute:
    case TemKind::EachUsingAttr:
    case TemKind::EachFunction:
    case TemKind::EachParameter:
    case TemKind::EachState:
    case TemKind::EachTransition:
    case TemKind::EachEvent:
    case TemKind::EachSubstitution:
    case TemKind::EachInstance:
    case TemKind::EachAssignment:
    case TemKind::EachLiteral:
    case TemKind::EachProcess:
    case TemKind::EachFlow:
    case TemKind::EachToken:
    case TemKind::EachTokenSplit:
    case TemKind::EachFile:
    case TemKind::EachDir:
    case TemKind::RefdObj:
    case TemKind::RefdAttr:
    case TemKind::EachCharacteristic:
        iterator(static_cast<const TemIterStmt&>(stmt));
        body(static_cast<const TemCompoundStmt&>(stmt));
        break;
    case TemKind::For: {
        const auto& loop = static_cast<const TemForStmt&>(stmt);
        iterator(loop);
        body(loop);
        note.NamingText(loop.sourcePrefix.Text());
        note.Naming(loop.argument);
        break;
    }
    case TemKind::ForEach: {
        const auto& loop = static_cast<const TemForEachStmt&>(stmt);
        iterator(loop);
        body(loop);
        note.NamingText(loop.sourcePrefix.Text());
        note.NamingText(loop.sourceKey.Text());
        note.NamingText(loop.selector.Text());
        note.Naming(loop.rangeStart);
        note.Naming(loop.rangeEnd);
        break;
    }
    case TemKind::EachInRefClosure: {
        const auto& loop = static_cast<const TemRefClosureIteratorStmt&>(stmt);
        iterator(loop);
        body(loop);
        note.Naming(loop.name);
        note.Naming(loop.refName);
        break;
    }
    case TemKind::EachPragmaValue: {
        const auto& loop = static_cast<const TemPragmaIteratorStmt&>(stmt);
        iterator(loop);
        body(loop);
        note.NamingText(loop.pragmaName.Text());
        break;
    }
    case TemKind::EachVarItem: {
        const auto& loop = static_cast<const TemStrVarIteratorStmt&>(stmt);
        iterator(loop);
        body(loop);
        note.Naming(loop.arrayName);
        break;
    }
    case TemKind::GetObj: {
        const auto& get = static_cast<const TemGetObjStmt&>(stmt);
        iterator(get);
        body(get);
        note.Naming(get.name);
        break;
    }
    case TemKind::GetAttr: {
        const auto& get = static_cast<const TemGetAttrStmt&>(stmt);
        iterator(get);
        body(get);
        note.Naming(get.name);
        break;
    }
    case TemKind::GetFtn: {
        const auto& get = static_cast<const TemGetFtnStmt&>(stmt);
        iterator(get);
        body(get);
        note.Naming(get.name);
        break;
    }
    case TemKind::GetNamespace: {
        const auto& get = static_cast<const TemGetNamespaceStmt&>(stmt);
        iterator(get);
        body(get);
        note.Naming(get.name);
        break;
    }
    // Line kinds that make no statement of their own: their lines are parts of the
    // statements above, or refused by the load.
    case TemKind::Unknown:
    case TemKind::Unset:
    case TemKind::Else:
    case TemKind::Elsif:
    case TemKind::Default:
    case TemKind::Import:
    case TemKind::Separator:
    case TemKind::End:
    case TemKind::EndOfFile: break;
    }
    if (record.computesNames) buildsAll_ = true;
}

void TemplateReach::NoteLoopName(TemKind kind, const AString& name) {
    if (BindsElements(kind) && !name.IsEmpty()) elementLoopNames_.emplace(name.View());
}

bool TemplateReach::IsElementLoopName(std::string_view name) const {
    const std::string key(name);
    return elementLoopNames_.count(key) != 0 || DefaultElementLoopNames().count(key) != 0;
}

bool TemplateReach::Reaches(const IStr& name) {
    return names_.count(name) != 0 || InNameTexts(name.Str().View());
}

bool TemplateReach::InNameTexts(std::string_view name) {
    const size_t n = name.size();
    if (n < 4) return nameTexts_.find(name) != std::string::npos;
    if (!indexed_) {
        // Each name is looked for once; the index keeps that linear in the texts.
        ends_.clear();
        ends_.reserve(nameTexts_.size());
        for (size_t i = 3; i < nameTexts_.size(); ++i)
            ends_.push_back(uint64_t{FourBytes(nameTexts_.data() + i - 3)} << 32 | i);
        std::sort(ends_.begin(), ends_.end());
        indexed_ = true;
    }
    const uint64_t key = uint64_t{FourBytes(name.data() + n - 4)} << 32;
    for (auto it = std::lower_bound(ends_.begin(), ends_.end(), key);
         it != ends_.end() && (*it & ~uint64_t{0xFFFFFFFF}) == key; ++it) {
        const size_t end = static_cast<uint32_t>(*it);
        if (end + 1 >= n && std::memcmp(nameTexts_.data() + end + 1 - n, name.data(), n - 4) == 0)
            return true;
    }
    return false;
}
