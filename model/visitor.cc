/*
 * Provides the default visitor behaviour and the Accept side of double dispatch. Each VisitAll
 * restarts its iterator and passes every element to the Visit overload chosen by the iterator's
 * element type. Every default Visit does nothing. Each model class's Accept calls the overload for
 * its own class. A subclass overrides the Visit methods it needs and descends by calling VisitAll
 * on child lists.
 */
#include "model/visitor.h"

#include "model/dsm_model.h"

namespace {

// Visit is called through the iterator's static element type, never the dynamic one.
template <class T>
void VisitEach(DsmVisitor& v, TIterator<T>& it) {
    // First() restarts the walk, so a partly used iterator is walked again from the start. An
    // element of a subclass held in a TIterator<DsmModelObj> reaches Visit(DsmModelObj*), not its
    // own overload; to reach its own overload, call Accept on the element instead.
    for (T* e = it.First(); e; e = it.Next()) v.Visit(e);
}

}  // namespace

void DsmVisitor::VisitAll(TIterator<DsmNamespace>& it) { VisitEach(*this, it); }
void DsmVisitor::VisitAll(TIterator<DsmClass>& it) { VisitEach(*this, it); }
void DsmVisitor::VisitAll(TIterator<DsmClassParent>& it) { VisitEach(*this, it); }
void DsmVisitor::VisitAll(TIterator<DsmClassAttr>& it) { VisitEach(*this, it); }
void DsmVisitor::VisitAll(TIterator<DsmFunction>& it) { VisitEach(*this, it); }
void DsmVisitor::VisitAll(TIterator<DsmFunctionParam>& it) { VisitEach(*this, it); }
void DsmVisitor::VisitAll(TIterator<DsmLiteralText>& it) { VisitEach(*this, it); }
void DsmVisitor::VisitAll(TIterator<DsmModelObj>& it) { VisitEach(*this, it); }
void DsmVisitor::VisitAll(TIterator<DsmPragma>& it) { VisitEach(*this, it); }

// The empty bodies mean a visitor that overrides nothing walks nothing and produces nothing,
// whatever element it is handed.
void DsmVisitor::Visit(DsmModelObj*) {}
void DsmVisitor::Visit(DsmStringValue*) {}
void DsmVisitor::Visit(DsmProcessFlow*) {}
void DsmVisitor::Visit(DsmProcess*) {}
void DsmVisitor::Visit(DsmPragma*) {}
void DsmVisitor::Visit(DsmForeignDef*) {}
void DsmVisitor::Visit(DsmEvent*) {}
void DsmVisitor::Visit(DsmClassInstance*) {}
void DsmVisitor::Visit(DsmStateAction*) {}
void DsmVisitor::Visit(DsmStateTx*) {}
void DsmVisitor::Visit(DsmState*) {}
void DsmVisitor::Visit(DsmFunctionReturnType*) {}
void DsmVisitor::Visit(DsmFunctionParam*) {}
void DsmVisitor::Visit(DsmLiteralText*) {}
void DsmVisitor::Visit(DsmFunction*) {}
void DsmVisitor::Visit(DsmClassParent*) {}
void DsmVisitor::Visit(DsmClassAttr*) {}
void DsmVisitor::Visit(DsmNamespace*) {}
void DsmVisitor::Visit(DsmClass*) {}
void DsmVisitor::Visit(DsmObjectModel*) {}

// Double dispatch: each class reaches the Visit of its own class.
void DsmStringValue::Accept(DsmVisitor& v) { v.Visit(this); }
// DsmVisitor has no overload for DsmNamedString, so a named string is visited as a DsmStringValue;
// a visitor that must tell the two apart has to check the type itself.
void DsmNamedString::Accept(DsmVisitor& v) { v.Visit(static_cast<DsmStringValue*>(this)); }
void DsmPragma::Accept(DsmVisitor& v) { v.Visit(this); }
void DsmLiteralText::Accept(DsmVisitor& v) { v.Visit(this); }
void DsmEvent::Accept(DsmVisitor& v) { v.Visit(this); }
void DsmForeignDef::Accept(DsmVisitor& v) { v.Visit(this); }
void DsmClassAttr::Accept(DsmVisitor& v) { v.Visit(this); }
void DsmFunctionParam::Accept(DsmVisitor& v) { v.Visit(this); }
void DsmFunctionReturnType::Accept(DsmVisitor& v) { v.Visit(this); }
void DsmClassInstance::Accept(DsmVisitor& v) { v.Visit(this); }
void DsmFunction::Accept(DsmVisitor& v) { v.Visit(this); }
void DsmState::Accept(DsmVisitor& v) { v.Visit(this); }
void DsmStateTx::Accept(DsmVisitor& v) { v.Visit(this); }
void DsmStateAction::Accept(DsmVisitor& v) { v.Visit(this); }
void DsmProcess::Accept(DsmVisitor& v) { v.Visit(this); }
void DsmProcessFlow::Accept(DsmVisitor& v) { v.Visit(this); }
void DsmClass::Accept(DsmVisitor& v) { v.Visit(this); }
void DsmClassParent::Accept(DsmVisitor& v) { v.Visit(this); }
void DsmNamespace::Accept(DsmVisitor& v) { v.Visit(this); }
// The whole model enters the visitor here. Whether objects and namespaces are reached depends on
// the visitor's Visit(DsmObjectModel*).
void DsmObjectModel::Accept(DsmVisitor& v) { v.Visit(this); }
