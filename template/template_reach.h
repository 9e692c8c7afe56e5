#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "foundation/astring.h"
#include "foundation/istr.h"
#include "model/publish_filter.h"
#include "template/tem_keywords.h"

class TemComputedString;
class TemStmt;

/// What one statement of a loaded template reads of the variables by name.
struct StmtReach {
    const TemStmt* stmt = nullptr;
    /// The full names of its plain references, in the order written.
    std::vector<IStr> names;
    /// It makes names at run time (a computed reference, a directive or module call whose
    /// arguments hold a reference, a dump of every symbol): every variable is wanted.
    bool computesNames = false;
};

/// The published names a loaded template can reach, found from its parsed statements: the
/// names of its plain references, and the words of the texts that directives, module calls
/// and iterator headers take names from. A statement that makes names at run time makes
/// the template build every variable.
class TemplateReach final : public PublishFilter {
public:
    /// Notes one statement of the tree and every statement it holds.
    void AddStatement(const TemStmt& stmt);

    bool BuildsAll() const override { return buildsAll_; }
    /// One record per statement, in the order the load met them.
    const std::vector<StmtReach>& Statements() const { return statements_; }

    /// The name is the variable of a loop that binds model elements: one the template
    /// names, or the name such a loop takes when it is given none.
    bool IsElementLoopName(std::string_view name) const;
    /// The name occurs in a text the template takes names from (a directive's or an
    /// iterator's arguments), so the template may set or bind it.
    bool MentionsName(std::string_view name) { return InNameTexts(name); }

protected:
    bool Reaches(const IStr& name) override;

private:
    class Noter;
    friend class Noter;
    void NoteOne(const TemStmt& stmt, std::vector<const TemStmt*>& held);
    bool InNameTexts(std::string_view name);
    void NoteLoopName(TemKind kind, const AString& name);

    std::vector<StmtReach> statements_;
    std::unordered_set<IStr> names_;
    std::unordered_set<std::string> elementLoopNames_;
    bool buildsAll_ = false;
    // The texts names can be taken from, each followed by a line feed, and every four bytes
    // of them with the position they end at (value << 32 | end), sorted; built on first use.
    std::string nameTexts_;
    std::vector<uint64_t> ends_;
    bool indexed_ = false;
};
