// Execution operations of the statement classes and template strings, not
// built yet: each does nothing. Replaced as execution is built.

#include "foundation/astring.h"
#include "template/tem_statements.h"
#include "template/tem_strings.h"
#include "template/references.h"

// The directive dispatcher's entry points, until it is built: every line is
// written as text and no module runs.
void ExecuteDirective(VexoGenerationContext&, const AString&, int32_t& write) { write = 1; }
void CallModule(VexoGenerationContext&, const AString&, int32_t) {}
AString ApplySetvarArithmetic(const AString&, const AString& value) { return value; }

void TemForEachStmt::Execute(VexoGenerationContext&) {}
void TemRefClosureIteratorStmt::Execute(VexoGenerationContext&) {}
void TemPragmaIteratorStmt::Execute(VexoGenerationContext&) {}
void TemStrVarIteratorStmt::Execute(VexoGenerationContext&) {}
void TemTokenIteratorStmt::Execute(VexoGenerationContext&) {}
void TemFileIteratorStmt::Execute(VexoGenerationContext&) {}
void TemDirIteratorStmt::Execute(VexoGenerationContext&) {}
void TemGetObjStmt::Execute(VexoGenerationContext&) {}
void TemGetAttrStmt::Execute(VexoGenerationContext&) {}
void TemGetFtnStmt::Execute(VexoGenerationContext&) {}
void TemGetNamespaceStmt::Execute(VexoGenerationContext&) {}
void TemNamespaceIteratorStmt::Execute(VexoGenerationContext&) {}
void TemModelObjIteratorStmt::Execute(VexoGenerationContext&) {}
void TemObjIteratorStmt::Execute(VexoGenerationContext&) {}
void TemParentIteratorStmt::Execute(VexoGenerationContext&) {}
void TemAncestorIteratorStmt::Execute(VexoGenerationContext&) {}
void TemChildIteratorStmt::Execute(VexoGenerationContext&) {}
void TemDescendentIteratorStmt::Execute(VexoGenerationContext&) {}
void TemUsedObjIteratorStmt::Execute(VexoGenerationContext&) {}
void TemAttrIteratorStmt::Execute(VexoGenerationContext&) {}
void TemUsingAttrIteratorStmt::Execute(VexoGenerationContext&) {}
void TemFtnIteratorStmt::Execute(VexoGenerationContext&) {}
void TemParamIteratorStmt::Execute(VexoGenerationContext&) {}
void TemStateIteratorStmt::Execute(VexoGenerationContext&) {}
void TemStateTXIteratorStmt::Execute(VexoGenerationContext&) {}
void TemEventIteratorStmt::Execute(VexoGenerationContext&) {}
void TemSubsIteratorStmt::Execute(VexoGenerationContext&) {}
void TemInstIteratorStmt::Execute(VexoGenerationContext&) {}
void TemAssignIteratorStmt::Execute(VexoGenerationContext&) {}
void TemLitIteratorStmt::Execute(VexoGenerationContext&) {}
void TemProcessIteratorStmt::Execute(VexoGenerationContext&) {}
void TemFlowIteratorStmt::Execute(VexoGenerationContext&) {}
void TemRefdObjStmt::Execute(VexoGenerationContext&) {}
void TemRefdAttrStmt::Execute(VexoGenerationContext&) {}
void TemCticIteratorStmt::Execute(VexoGenerationContext&) {}
