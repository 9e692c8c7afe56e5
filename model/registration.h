#pragma once

#include "model/visitor.h"

/// Enters (or removes) a subtree of namespaces and objects in a model's name maps under
/// their present qualified names. Made on the stack for one walk; owns nothing.
class NameMapAgent : public DsmVisitor {
public:
    using DsmVisitor::Visit;
    void Visit(DsmNamespace* ns) override;
    void Visit(DsmClass* obj) override;
    void Visit(DsmObjectModel* root) override;

    /// The model whose maps change: the one given, or the current model when none is given.
    DsmObjectModel* model;

protected:
    NameMapAgent(DsmObjectModel* model, bool enter);

private:
    bool enter_;
};

/// Enters everything it visits.
class RegistrationAgent : public NameMapAgent {
public:
    explicit RegistrationAgent(DsmObjectModel* model = nullptr) : NameMapAgent(model, true) {}
};

/// Takes everything it visits out again; a name already absent stays absent.
class UnregistrationAgent : public NameMapAgent {
public:
    explicit UnregistrationAgent(DsmObjectModel* model = nullptr) : NameMapAgent(model, false) {}
};
