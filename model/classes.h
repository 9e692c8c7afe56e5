#pragma once

#include <memory>
#include <unordered_set>

#include "foundation/strarray.h"
#include "model/model_obj.h"
#include "model/qname_map.h"

class DsmClassParent;
class DsmClassAttr;
class DsmState;
class DsmFunction;
class DsmProcess;
class DsmPragma;
class DsmLiteralText;
class DsmEvent;
class DsmNamespace;

/// An object of the model ("object" or "class" in the model text).
class DsmClass : public DsmObjWithName {
public:
    DsmClass();
    explicit DsmClass(const IStr& name);
    ~DsmClass() override;

    static TPtrList<DsmClass>& All();

    TIterator<DsmClass> Objects() const { return TIterator<DsmClass>(objects); }
    TIterator<DsmClassParent> Parents() const { return TIterator<DsmClassParent>(parents); }
    TIterator<DsmClassAttr> Attributes() const { return TIterator<DsmClassAttr>(attributes); }
    TIterator<DsmState> States() const { return TIterator<DsmState>(states); }
    TIterator<DsmFunction> Functions() const { return TIterator<DsmFunction>(functions); }
    TIterator<DsmProcess> Processes() const { return Over(&Relations::processes); }
    TIterator<DsmPragma> Pragmas() const { return Over(&Relations::pragmas); }
    TIterator<DsmLiteralText> Literals() const { return Over(&Relations::literals); }
    TIterator<DsmEvent> Events() const { return Over(&Relations::events); }
    TIterator<DsmClass> Children() const { return Over(&Relations::children); }
    /// Over the ancestor cache, filled first when empty: farthest ancestors first.
    TIterator<DsmClass> Ancestors();
    /// Over the descendent cache, filled first when empty: deepest descendents first.
    TIterator<DsmClass> Descendents();
    static void CollectAncestors(DsmClass* c, TPtrList<DsmClass>& result,
                                 TPtrList<DsmClass>& visited);
    static void CollectDescendents(DsmClass* c, TPtrList<DsmClass>& result,
                                   TPtrList<DsmClass>& visited);

    /// Nests the object (depth + 1, owner) and registers it in the current model.
    void AddObject(DsmClass* obj);
    /// Appends the attribute and becomes its owner (no map entry).
    void AddAttribute(DsmClassAttr* attr);
    /// Renames the object, re-entering it and everything nested in the current model's maps.
    void Rename(const char* text);

    // Relations.
    /// True when a direct parent link names the object's name.
    bool HasParent(const DsmClass* other) const;
    /// Records the role and moves the user to the end of usedByObjects.
    void AddUser(DsmClass* user, const char* name, const char* role);
    void CollectRefClosure(TPtrList<DsmClass>& result, const char* refName);
    static void FollowRefAttribute(DsmClassAttr* attr, TPtrList<DsmClass>& result,
                                   const char* refName);
    /// True when one of the object's states consumes the event.
    bool ConsumesEvent(const char* eventName) const;
    /// Appends this object's variables under the prefix to any list.
    void AddVariables(const char* prefix, ANamedSymList& target);

    bool IsClass() const override;
    AString QualifiedName() const override;
    void SetNamedString(const IStr& name, const char* text) override;
    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    DsmModelObj* GetObject(const IStr& key, const char* name) override;
    APtrList* GetCollection(const IStr& key) override;
    /// "parents" with an object makes a resolved parent link to it; otherwise the base.
    void AddToCollection(const IStr& key, DsmModelObj* element) override;
    ANamedSymList* GetVariables(const char* prefix) override;
    void Accept(DsmVisitor& visitor) override;

    TPtrList<DsmClass> objects;         // owned
    TPtrList<DsmClassParent> parents;   // owned
    TPtrList<DsmClassAttr> attributes;  // owned
    TPtrList<DsmState> states;          // owned
    TPtrList<DsmFunction> functions;    // owned
    int depth = 0;

    /// The lists that an ordinary object leaves empty, made on first use.
    struct Relations {
        static void* operator new(size_t size) { return PoolNew(size); }
        static void operator delete(void* p, size_t size) { PoolDelete(p, size); }
        TPtrList<DsmProcess> processes;     // owned
        TPtrList<DsmPragma> pragmas;        // owned
        TPtrList<DsmLiteralText> literals;  // owned
        TPtrList<DsmEvent> events;          // owned
        TPtrList<DsmClass> children;        // objects naming this one as parent
        TPtrList<DsmClass> descendentsCache;
        TPtrList<DsmClass> ancestorsCache;
        TPtrList<DsmClass> usedObjects;
        TPtrList<DsmClass> usedByObjects;
        TPtrList<DsmClassAttr> usedByAttributes;
        StrSet useRoles;
        /// Members of usedByObjects, so that AddUser stays constant-time for a new user of an
        /// object that many objects use; rebuilt when the list grew behind its back.
        std::unique_ptr<std::unordered_set<const DsmClass*>> usersIndex;
    };
    /// The relation lists, made now when missing.
    Relations& Links() {
        if (!links_) links_ = std::make_unique<Relations>();
        return *links_;
    }
    /// The relation lists, or null while none was needed.
    const Relations* FindLinks() const { return links_.get(); }
    /// One relation list for reading; an empty one while the lists were never made.
    template <class List>
    const List& Linked(List Relations::*member) const {
        // An object without the lists reads an empty one of the thread's own.
        thread_local const List none;
        return links_ ? links_.get()->*member : none;
    }

private:
    template <class T>
    TIterator<T> Over(TPtrList<T> Relations::*member) const {
        return TIterator<T>(Linked(member));
    }

    std::unique_ptr<Relations> links_;
};

/// One parent link of an object; once resolved it answers everything as its parent.
class DsmClassParent : public DsmObjWithName {
public:
    DsmClassParent() = default;
    explicit DsmClassParent(const IStr& name) : DsmObjWithName(name) {}
    ~DsmClassParent() override;

    AString QualifiedName() const override;
    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    APtrList* GetCollection(const IStr& key) override;
    ANamedSymList* GetVariables(const char* prefix) override;
    void Accept(DsmVisitor& visitor) override;

    DsmClass* parentClass = nullptr;
};

class DsmNamespace : public DsmObjWithName {
public:
    DsmNamespace();
    explicit DsmNamespace(const IStr& name);
    ~DsmNamespace() override;

    static TPtrList<DsmNamespace>& All();

    TIterator<DsmNamespace> Namespaces() const { return TIterator<DsmNamespace>(namespaces); }
    TIterator<DsmClass> Objects() const { return TIterator<DsmClass>(objects); }
    /// Nests the namespace and enters it (alone) in the current model's namespace map.
    void AddNamespace(DsmNamespace* ns);
    /// Appends the object (depth unchanged) and registers it in the current model.
    void AddObject(DsmClass* obj);
    /// Renames the namespace, re-entering it and everything in it in the current model's maps.
    void Rename(const char* text);
    /// Appends this namespace's variables under the prefix to any list.
    void AddVariables(const char* prefix, ANamedSymList& target);

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    DsmModelObj* GetObject(const IStr& key, const char* name) override;
    APtrList* GetCollection(const IStr& key) override;
    ANamedSymList* GetVariables(const char* prefix) override;
    void Accept(DsmVisitor& visitor) override;

    TPtrList<DsmNamespace> namespaces;  // owned
    TPtrList<DsmClass> objects;         // owned
    /// The key it was last entered under: the keys of nested namespaces and their
    /// objects extend it, so a deep nesting is not spelled out once per level.
    QNameMap::KeyRef mapKey;
};
