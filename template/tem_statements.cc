/*
 * Constructors, destructors and setters of the loaded template's statement tree. Each constructor
 * fixes the statement's kind; each iterator also gets a default loop-variable name, from which
 * SetIterVarName builds four derived names. A compound statement owns its body and deletes it.
 * Blocks also own their else part, select statements their default block, and iterators their
 * separator. Conditions and iterator arguments become computed strings with blanks removed, except
 * for token, file and directory iterators, which keep their blanks.
 */
#include "template/tem_statements.h"

TemStmt::TemStmt() = default;
TemStmt::~TemStmt() = default;

void TemStmt::SetLine(int32_t lineNumber) { line = lineNumber; }
int32_t TemStmt::Line() const { return line; }
TemKind TemStmt::Kind() const { return kind; }

// removeBlanks has to be set before Build, because Build checks the flag for each constant
// character it collects; setting it afterwards would not touch parts already built.
void TemStmt::SetCondition(const char* text) {
    condition.removeBlanks = 1;
    condition.Build(text);
}

// Only body is deleted here; bodyInOrder holds the same pointers and is not walked, so each child
// is deleted once.
TemCompoundStmt::~TemCompoundStmt() {
    DeleteAll(body);
    body.Clear();
}

TemBlockStmt::TemBlockStmt() { kind = TemKind::Block; }

// Runs before the base destructor, so the else part is deleted before the body.
TemBlockStmt::~TemBlockStmt() {
    DeleteAll(elsePart);
    elsePart.Clear();
}

// True when the block's own condition holds, and also whenever an else part exists; for example,
// an ".if" with a false condition and an ".else" still reports true.
bool TemBlockStmt::IsConditionTrue(VexoGenerationContext& context) {
    if (TemStmt::IsConditionTrue(context)) return true;
    return !elsePart.IsEmpty();
}

TemMultiblockStmt::TemMultiblockStmt() { kind = TemKind::Select; }
// defaultBlock may be null, and deleting null does nothing.
TemMultiblockStmt::~TemMultiblockStmt() { delete defaultBlock; }

TemIterStmt::TemIterStmt() = default;
TemIterStmt::~TemIterStmt() { delete separator; }

// This is the default for every iterator; the token, file and directory iterators override it to
// keep blanks.
void TemIterStmt::SetIterArgs(const char* text) {
    iterArgs.removeBlanks = 1;
    iterArgs.Build(text);
}

// For example, "file" gives "file.is_only", "file.is_1st", "file.is_nth" and "file.l_pos";
// loopKeys is not renewed here.
void TemIterStmt::SetIterVarName(const AString& name) {
    varName = name;
    isOnlyName = name + ".is_only";
    isFirstName = name + ".is_1st";
    isNthName = name + ".is_nth";
    lposName = name + ".l_pos";
}

void TemIterStmt::SetSeparator(TemStmt* block) {
    // Without this guard, installing the current block again would delete it and leave separator
    // dangling; passing null deletes the current separator and clears it.
    if (block == separator) return;
    delete separator;
    separator = block;
}

// Both bounds start empty, and mode stays 1 (collection) until SetRange is called.
TemForEachStmt::TemForEachStmt() {
    kind = TemKind::ForEach;
    rangeStart.Build(nullptr);
    rangeEnd.Build(nullptr);
}

void TemForEachStmt::SetRange(const char* start, const char* end) {
    rangeStart.Build(start);
    rangeEnd.Build(end);
    // Any call to SetRange switches to counting; a statement never given a range keeps walking a
    // collection.
    mode = 0;
}

TemForStmt::TemForStmt() { kind = TemKind::For; }
TemWhileStmt::TemWhileStmt() { kind = TemKind::While; }
TemModuleStmt::TemModuleStmt() { kind = TemKind::Module; }

namespace {

// The iterator arguments of the token, file and directory iterators keep
// their blanks (patterns and paths).
void BuildKeepingBlanks(TemComputedString& args, const char* text) {
    // Cleared before Build for the same reason SetCondition sets it first: Build reads the flag
    // while it collects constants.
    args.removeBlanks = 0;
    args.Build(text);
}

}  // namespace

TemRefClosureIteratorStmt::TemRefClosureIteratorStmt() {
    kind = TemKind::EachInRefClosure;
    // SetIterVarName is called in every iterator constructor, so the four derived names exist
    // before the parser runs.
    SetIterVarName("refdobj");
}
void TemRefClosureIteratorStmt::SetName(const char* text) { name.Build(text); }
void TemRefClosureIteratorStmt::SetRefName(const char* text) { refName.Build(text); }

TemPragmaIteratorStmt::TemPragmaIteratorStmt() {
    kind = TemKind::EachPragmaValue;
    // The placeholder still yields derived names such as "not-used.is_only".
    SetIterVarName("not-used");
}

TemStrVarIteratorStmt::TemStrVarIteratorStmt() {
    kind = TemKind::EachVarItem;
    SetIterVarName("not-used");
}

TemTokenIteratorStmt::TemTokenIteratorStmt() {
    kind = TemKind::EachToken;
    SetIterVarName("token");
}
// SetIterArgs is virtual, so parsers that call it through a TemIterStmt pointer reach this version
// and keep the blanks.
void TemTokenIteratorStmt::SetIterArgs(const char* text) { BuildKeepingBlanks(iterArgs, text); }

TemFileIteratorStmt::TemFileIteratorStmt() {
    kind = TemKind::EachFile;
    SetIterVarName("file");
}
void TemFileIteratorStmt::SetIterArgs(const char* text) { BuildKeepingBlanks(iterArgs, text); }

TemDirIteratorStmt::TemDirIteratorStmt() {
    kind = TemKind::EachDir;
    SetIterVarName("dir");
}
void TemDirIteratorStmt::SetIterArgs(const char* text) { BuildKeepingBlanks(iterArgs, text); }

TemGetObjStmt::TemGetObjStmt() {
    kind = TemKind::GetObj;
    SetIterVarName("namedobj");
}
void TemGetObjStmt::SetName(const char* text) { name.Build(text); }

TemGetAttrStmt::TemGetAttrStmt() {
    kind = TemKind::GetAttr;
    SetIterVarName("namedattr");
}
void TemGetAttrStmt::SetName(const char* text) { name.Build(text); }

TemGetFtnStmt::TemGetFtnStmt() {
    kind = TemKind::GetFtn;
    SetIterVarName("namedftn");
}
void TemGetFtnStmt::SetName(const char* text) { name.Build(text); }

TemGetNamespaceStmt::TemGetNamespaceStmt() {
    kind = TemKind::GetNamespace;
    SetIterVarName("namedns");
}
void TemGetNamespaceStmt::SetName(const char* text) { name.Build(text); }

// Used for iterators whose only setup is their kind and default loop-variable name.
#define VEXO_ITERATOR_CTOR(Class, Kind, DefaultName) \
    Class::Class() {                                 \
        kind = TemKind::Kind;                        \
        SetIterVarName(DefaultName);                 \
    }

VEXO_ITERATOR_CTOR(TemNamespaceIteratorStmt, EachNamespace, "ns")
VEXO_ITERATOR_CTOR(TemModelObjIteratorStmt, EachModelObject, "obj")
VEXO_ITERATOR_CTOR(TemObjIteratorStmt, EachObject, "obj")
VEXO_ITERATOR_CTOR(TemParentIteratorStmt, EachParent, "parent")
VEXO_ITERATOR_CTOR(TemAncestorIteratorStmt, EachAncestor, "ancestor")
VEXO_ITERATOR_CTOR(TemChildIteratorStmt, EachChild, "child")
VEXO_ITERATOR_CTOR(TemDescendentIteratorStmt, EachDescendent, "descendent")
VEXO_ITERATOR_CTOR(TemUsedObjIteratorStmt, EachUsedObject, "used_obj")
VEXO_ITERATOR_CTOR(TemAttrIteratorStmt, EachAttribute, "attr")
VEXO_ITERATOR_CTOR(TemUsingAttrIteratorStmt, EachUsingAttr, "attr")
VEXO_ITERATOR_CTOR(TemFtnIteratorStmt, EachFunction, "ftn")
VEXO_ITERATOR_CTOR(TemParamIteratorStmt, EachParameter, "param")
VEXO_ITERATOR_CTOR(TemStateIteratorStmt, EachState, "state")
VEXO_ITERATOR_CTOR(TemStateTXIteratorStmt, EachTransition, "tx")
VEXO_ITERATOR_CTOR(TemEventIteratorStmt, EachEvent, "event")
VEXO_ITERATOR_CTOR(TemSubsIteratorStmt, EachSubstitution, "foreign")
VEXO_ITERATOR_CTOR(TemInstIteratorStmt, EachInstance, "inst")
VEXO_ITERATOR_CTOR(TemAssignIteratorStmt, EachAssignment, "assign")
VEXO_ITERATOR_CTOR(TemLitIteratorStmt, EachLiteral, "literal")
VEXO_ITERATOR_CTOR(TemProcessIteratorStmt, EachProcess, "proc")
VEXO_ITERATOR_CTOR(TemFlowIteratorStmt, EachFlow, "flow")
VEXO_ITERATOR_CTOR(TemRefdObjStmt, RefdObj, "attrobj")
VEXO_ITERATOR_CTOR(TemRefdAttrStmt, RefdAttr, "refdattr")
VEXO_ITERATOR_CTOR(TemCticIteratorStmt, EachCharacteristic, "ctic")

#undef VEXO_ITERATOR_CTOR

TemFileStmt::TemFileStmt() { kind = TemKind::File; }
// Directive and message lines are also TemSimpleStmt, and they start out with the Text kind as
// well.
TemSimpleStmt::TemSimpleStmt() { kind = TemKind::Text; }
TemReturnStmt::TemReturnStmt() { kind = TemKind::SetReturnValue; }
