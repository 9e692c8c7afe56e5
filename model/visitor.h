#pragma once

template <class T>
class TIterator;

class DsmModelObj;
class DsmStringValue;
class DsmProcessFlow;
class DsmProcess;
class DsmPragma;
class DsmForeignDef;
class DsmEvent;
class DsmClassInstance;
class DsmStateAction;
class DsmStateTx;
class DsmState;
class DsmFunctionReturnType;
class DsmFunctionParam;
class DsmLiteralText;
class DsmFunction;
class DsmClassParent;
class DsmClassAttr;
class DsmNamespace;
class DsmClass;
class DsmObjectModel;

/// A walk over model elements. Each element's Accept calls the Visit of its own class;
/// the base visits do nothing and never descend, so a subclass decides how deep to go.
class DsmVisitor {
public:
    virtual ~DsmVisitor() = default;

    /// Restart the iterator and call the Visit of the iterator's element class (not of the
    /// element's dynamic class) on every element in list order.
    virtual void VisitAll(TIterator<DsmNamespace>& it);
    virtual void VisitAll(TIterator<DsmClass>& it);
    virtual void VisitAll(TIterator<DsmClassParent>& it);
    virtual void VisitAll(TIterator<DsmClassAttr>& it);
    virtual void VisitAll(TIterator<DsmFunction>& it);
    virtual void VisitAll(TIterator<DsmFunctionParam>& it);
    virtual void VisitAll(TIterator<DsmLiteralText>& it);
    virtual void VisitAll(TIterator<DsmModelObj>& it);
    virtual void VisitAll(TIterator<DsmPragma>& it);

    virtual void Visit(DsmModelObj* element);
    virtual void Visit(DsmStringValue* element);
    virtual void Visit(DsmProcessFlow* element);
    virtual void Visit(DsmProcess* element);
    virtual void Visit(DsmPragma* element);
    virtual void Visit(DsmForeignDef* element);
    virtual void Visit(DsmEvent* element);
    virtual void Visit(DsmClassInstance* element);
    virtual void Visit(DsmStateAction* element);
    virtual void Visit(DsmStateTx* element);
    virtual void Visit(DsmState* element);
    virtual void Visit(DsmFunctionReturnType* element);
    virtual void Visit(DsmFunctionParam* element);
    virtual void Visit(DsmLiteralText* element);
    virtual void Visit(DsmFunction* element);
    virtual void Visit(DsmClassParent* element);
    virtual void Visit(DsmClassAttr* element);
    virtual void Visit(DsmNamespace* element);
    virtual void Visit(DsmClass* element);
    virtual void Visit(DsmObjectModel* element);
};
