#pragma once

#include <cstdint>
#include <vector>

#include "foundation/astring.h"
#include "foundation/istr.h"
#include "foundation/ptrlist.h"
#include "foundation/strarray.h"
#include "template/tem_keywords.h"
#include "template/tem_strings.h"

struct DirectiveRow;
class VexoGenerationContext;

/// Base of every statement of a loaded template. Built once by the parsers;
/// read-only afterwards except for the execution-time fields named below.
class TemStmt {
public:
    TemStmt();
    TemStmt(const TemStmt&) = delete;
    TemStmt& operator=(const TemStmt&) = delete;
    virtual ~TemStmt();

    virtual void SetLine(int32_t lineNumber);
    virtual int32_t Line() const;
    virtual TemKind Kind() const;
    virtual void Execute(VexoGenerationContext& context) = 0;
    /// Builds the condition with remove-blanks on; null or "" leaves it empty.
    virtual void SetCondition(const char* text);
    /// True without a condition; otherwise the condition evaluated is "true".
    virtual bool IsConditionTrue(VexoGenerationContext& context);

    TemKind kind = TemKind::Unset;
    int32_t line = 0;
    TemComputedString condition;
};

/// A statement with a body; owns its children.
class TemCompoundStmt : public TemStmt {
public:
    ~TemCompoundStmt() override;
    /// Executes every statement of the body in template order.
    void ExecuteBody(VexoGenerationContext& context);

    TPtrList<TemStmt> body;
    /// Execution time: the body again, in order, made on its first run; walked for every object.
    std::vector<TemStmt*> bodyInOrder;
};

/// ".block" and ".if"; also the blocks of ".elsif", ".separator" and ".default".
class TemBlockStmt : public TemCompoundStmt {
public:
    TemBlockStmt();
    ~TemBlockStmt() override;
    void Execute(VexoGenerationContext& context) override;
    /// Also true whenever the else part is not empty.
    bool IsConditionTrue(VexoGenerationContext& context) override;

    /// The statements after ".else", or the one block of an ".elsif"; owned.
    TPtrList<TemStmt> elsePart;
    /// Execution time: the else part in order, as bodyInOrder.
    std::vector<TemStmt*> elseInOrder;
};

/// ".select": the body holds the cases.
class TemMultiblockStmt : public TemCompoundStmt {
public:
    TemMultiblockStmt();
    ~TemMultiblockStmt() override;
    void Execute(VexoGenerationContext& context) override;

    TemStmt* defaultBlock = nullptr;  // owned; null when absent
};

/// Base of every statement that can repeat its body, and of ".module".
class TemIterStmt : public TemCompoundStmt {
public:
    TemIterStmt();
    ~TemIterStmt() override;
    /// Builds the iterator arguments with remove-blanks on.
    virtual void SetIterArgs(const char* text);
    /// Stores the loop-variable name and its four derived names.
    void SetIterVarName(const AString& name);
    /// Installs the ".separator" block, deleting one installed before.
    void SetSeparator(TemStmt* block);

    int32_t separatorPending = 0;  // execution only
    TemStmt* separator = nullptr;  // owned
    TemComputedString iterArgs;
    AString varName;
    AString isOnlyName;   // varName + ".is_only"
    AString isFirstName;  // varName + ".is_1st"
    AString isNthName;    // varName + ".is_nth"
    AString lposName;     // varName + ".l_pos"
    /// The four names interned, renewed when a name changed (execution only).
    IStr loopKeys[4];
};

/// ".for_each": walks a collection (mode 1) or counts over a range (mode 0).
class TemForEachStmt : public TemIterStmt {
public:
    TemForEachStmt();
    void Execute(VexoGenerationContext& context) override;
    /// Builds the range bounds as text strings and sets mode 0.
    void SetRange(const char* start, const char* end);

    IStr loopVar;
    IStr sourcePrefix;
    IStr sourceKey;    // after the first '.' outside brackets, further dots included
    AString selector;  // after an apostrophe in the key ("first", "last(2)"); "" when none
    TemComputedString rangeStart;
    TemComputedString rangeEnd;
    int32_t mode = 1;
};

/// ".for": one element asked of a bound object by key and argument.
class TemForStmt : public TemIterStmt {
public:
    TemForStmt();
    void Execute(VexoGenerationContext& context) override;

    IStr loopVar;
    IStr sourcePrefix;
    IStr sourceKey;  // one key, or two joined by a dot
    TemComputedString argument;
};

/// ".while": the loop condition is the iterator arguments.
class TemWhileStmt : public TemIterStmt {
public:
    TemWhileStmt();
    void Execute(VexoGenerationContext& context) override;
};

/// ".module": run only through a module call.
class TemModuleStmt : public TemIterStmt {
public:
    TemModuleStmt();
    void Execute(VexoGenerationContext& context) override;

    AString moduleName;
    StrArray paramNames;  // in the order written
};

/// ".each_in_ref_closure".
class TemRefClosureIteratorStmt : public TemIterStmt {
public:
    TemRefClosureIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
    void SetName(const char* text);
    void SetRefName(const char* text);

    TemComputedString name;     // the reference the closure follows
    TemComputedString refName;  // the bound object it starts from; empty: the current object
};

/// ".each_pragma_value".
class TemPragmaIteratorStmt : public TemIterStmt {
public:
    TemPragmaIteratorStmt();
    void Execute(VexoGenerationContext& context) override;

    AString pragmaName;
};

/// ".each_var_item".
class TemStrVarIteratorStmt : public TemIterStmt {
public:
    TemStrVarIteratorStmt();
    void Execute(VexoGenerationContext& context) override;

    TemComputedString arrayName;
};

/// ".each_token" (mode 0) and ".each_token_split" (mode 1); arguments keep their blanks.
class TemTokenIteratorStmt : public TemIterStmt {
public:
    TemTokenIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
    void SetIterArgs(const char* text) override;
    void SetMode(int32_t m) { mode = m; }

    int32_t mode = 0;
};

/// ".each_file"; mode 1 recurses. Arguments keep their blanks.
class TemFileIteratorStmt : public TemIterStmt {
public:
    TemFileIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
    void SetIterArgs(const char* text) override;
    void SetMode(int32_t m) { mode = m; }

    int32_t mode = 0;
};

/// ".each_dir"; mode 1 recurses. Arguments keep their blanks.
class TemDirIteratorStmt : public TemIterStmt {
public:
    TemDirIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
    void SetIterArgs(const char* text) override;
    void SetMode(int32_t m) { mode = m; }

    int32_t mode = 0;
};

/// The named lookups ".get_obj", ".get_attr", ".get_ftn", ".get_namespace".
class TemGetObjStmt : public TemIterStmt {
public:
    TemGetObjStmt();
    void Execute(VexoGenerationContext& context) override;
    void SetName(const char* text);

    TemComputedString name;
};

class TemGetAttrStmt : public TemIterStmt {
public:
    TemGetAttrStmt();
    void Execute(VexoGenerationContext& context) override;
    void SetName(const char* text);

    TemComputedString name;
};

class TemGetFtnStmt : public TemIterStmt {
public:
    TemGetFtnStmt();
    void Execute(VexoGenerationContext& context) override;
    void SetName(const char* text);

    TemComputedString name;
};

class TemGetNamespaceStmt : public TemIterStmt {
public:
    TemGetNamespaceStmt();
    void Execute(VexoGenerationContext& context) override;
    void SetName(const char* text);

    TemComputedString name;
};

// The model iterators and reference lookups without fields of their own.
class TemNamespaceIteratorStmt : public TemIterStmt {
public:
    TemNamespaceIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemModelObjIteratorStmt : public TemIterStmt {
public:
    TemModelObjIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
/// Its four derived names are reset by each execution from the nesting depth.
class TemObjIteratorStmt : public TemIterStmt {
public:
    TemObjIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemParentIteratorStmt : public TemIterStmt {
public:
    TemParentIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemAncestorIteratorStmt : public TemIterStmt {
public:
    TemAncestorIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemChildIteratorStmt : public TemIterStmt {
public:
    TemChildIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemDescendentIteratorStmt : public TemIterStmt {
public:
    TemDescendentIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemUsedObjIteratorStmt : public TemIterStmt {
public:
    TemUsedObjIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemAttrIteratorStmt : public TemIterStmt {
public:
    TemAttrIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemUsingAttrIteratorStmt : public TemIterStmt {
public:
    TemUsingAttrIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemFtnIteratorStmt : public TemIterStmt {
public:
    TemFtnIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemParamIteratorStmt : public TemIterStmt {
public:
    TemParamIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemStateIteratorStmt : public TemIterStmt {
public:
    TemStateIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemStateTXIteratorStmt : public TemIterStmt {
public:
    TemStateTXIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemEventIteratorStmt : public TemIterStmt {
public:
    TemEventIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
/// ".each_substitution" and ".each_foreign_type".
class TemSubsIteratorStmt : public TemIterStmt {
public:
    TemSubsIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemInstIteratorStmt : public TemIterStmt {
public:
    TemInstIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemAssignIteratorStmt : public TemIterStmt {
public:
    TemAssignIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemLitIteratorStmt : public TemIterStmt {
public:
    TemLitIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemProcessIteratorStmt : public TemIterStmt {
public:
    TemProcessIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemFlowIteratorStmt : public TemIterStmt {
public:
    TemFlowIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemRefdObjStmt : public TemIterStmt {
public:
    TemRefdObjStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemRefdAttrStmt : public TemIterStmt {
public:
    TemRefdAttrStmt();
    void Execute(VexoGenerationContext& context) override;
};
class TemCticIteratorStmt : public TemIterStmt {
public:
    TemCticIteratorStmt();
    void Execute(VexoGenerationContext& context) override;
};

/// ".file".
class TemFileStmt : public TemStmt {
public:
    TemFileStmt();
    void Execute(VexoGenerationContext& context) override;

    TemComputedString fileName;
};

/// A text line; also every "$$" directive and "**" message line.
class TemSimpleStmt : public TemStmt {
public:
    TemSimpleStmt();
    void Execute(VexoGenerationContext& context) override;

    TemComputedString text;
    /// The directive named by the first word of the line's first constant text,
    /// found at load; null when it names none.
    const DirectiveRow* directive = nullptr;
    /// The expanded line always begins with that word: the run looks up nothing.
    bool directiveFixed = false;
    AString expandedText;  // execution work buffer
    int32_t endLine = 1;   // execution: 0 for a text that ends in a backslash
};

/// ".set_return_value".
class TemReturnStmt : public TemStmt {
public:
    TemReturnStmt();
    void Execute(VexoGenerationContext& context) override;

    TemComputedString valueText;
    AString value;  // execution
};
