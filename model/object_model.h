#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/istr.h"
#include "model/model_obj.h"
#include "model/preserved_sections.h"
#include "model/qname_map.h"

class AVarMgr;
class StrArray;
class DsmClass;
class DsmNamespace;
class DsmFunction;
class DsmState;
class DsmClassInstance;
class DsmEvent;
class DsmForeignDef;
class DsmPragma;
class DsmLiteralText;
class DsmProcess;
class DsmClassAttr;

/// Root of one loaded model: owns the top-level elements and the four name maps.
class DsmObjectModel : public DsmObjWithName {
public:
    DsmObjectModel();
    ~DsmObjectModel() override;

    /// Elements stored under exactly that qualified name, or null.
    DsmClass* FindClass(const char* qualifiedName) const;
    DsmClassAttr* FindAttribute(const char* qualifiedName) const;
    DsmFunction* FindFunction(const char* qualifiedName) const;
    DsmNamespace* FindNamespace(const char* qualifiedName) const;

    /// Enters the namespace in the namespace map under its qualified name (replacing).
    void RegisterNamespace(DsmNamespace* ns);
    /// The key of the namespace's qualified name, made anew from the keys of the
    /// namespaces around it (keyed first when they are not yet) and kept in it.
    const QNameMap::KeyRef& KeyNamespace(DsmNamespace* ns);
    /// Appends a top-level namespace (no owner) and enters it in the namespace map.
    void AddNamespace(DsmNamespace* ns);
    /// Enters (removes) the object, its attributes and functions, and its nested objects.
    void RegisterClass(DsmClass* obj);
    void UnregisterClass(DsmClass* obj);

    TIterator<DsmClass> Objects() const { return TIterator<DsmClass>(objects); }
    TIterator<DsmNamespace> Namespaces() const { return TIterator<DsmNamespace>(namespaces); }
    TIterator<DsmFunction> Functions() const { return TIterator<DsmFunction>(functions); }
    TIterator<DsmState> States() const { return TIterator<DsmState>(states); }
    TIterator<DsmClassInstance> Instances() const { return TIterator<DsmClassInstance>(instances); }
    TIterator<DsmEvent> Events() const { return TIterator<DsmEvent>(events); }
    TIterator<DsmForeignDef> ForeignDefs() const { return TIterator<DsmForeignDef>(foreignDefs); }
    TIterator<DsmPragma> Pragmas() const { return TIterator<DsmPragma>(pragmas); }
    TIterator<DsmLiteralText> Literals() const { return TIterator<DsmLiteralText>(literals); }
    TIterator<DsmLiteralText> OrphanLiterals() const {
        return TIterator<DsmLiteralText>(orphanLiterals);
    }
    TIterator<DsmProcess> Processes() const { return TIterator<DsmProcess>(processes); }

    // Model checks and reference pass.
    int CheckSemantics();
    void ResolveReferences();

    // Preserved sections.
    void CaptureUidSections(AVarMgr& sections, StrArray& uids);
    void CaptureObjectUidSections(TIterator<DsmClass>& objs, AVarMgr& sections, StrArray& uids);
    /// Withdraws the orphans' entries from the model's list, then the orphans themselves.
    void DiscardOrphanLiterals();
    /// Frees the orphan literals withdrawn during a generation run; the run calls it at its end.
    void FreeDiscardedOrphans();

    /// The current local date and time: year (0 .. 99), month, day, hour, minute, second.
    static void GetDateParts(int parts[6]);

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    /// "new_object" and "new_namespace" from a possibly dotted name; otherwise null.
    DsmModelObj* GetObject(const IStr& key, const char* name) override;
    APtrList* GetCollection(const IStr& key) override;
    ANamedSymList* GetVariables(const char* prefix) override;
    void Accept(DsmVisitor& visitor) override;

    TPtrList<DsmClass> objects;               // owned
    TPtrList<DsmNamespace> namespaces;        // owned
    TPtrList<DsmFunction> functions;          // owned
    TPtrList<DsmState> states;                // owned
    TPtrList<DsmClassInstance> instances;     // owned
    TPtrList<DsmEvent> events;                // owned
    TPtrList<DsmForeignDef> foreignDefs;      // owned
    TPtrList<DsmPragma> pragmas;              // owned
    TPtrList<DsmLiteralText> literals;        // owned
    TPtrList<DsmLiteralText> orphanLiterals;  // owned
    TPtrList<DsmProcess> processes;           // owned
    int hasBehavior = 0;
    int hasInheritance = 0;
    int hasMultInheritance = 0;
    int valid = 1;
    int bulkUpdate = 0;
    QNameMap classMap;
    QNameMap attributeMap;
    QNameMap functionMap;
    QNameMap namespaceMap;
    /// Orphan literals withdrawn but not yet freed (see FreeDiscardedOrphans).
    DiscardedOrphans discardedOrphans;
    /// The files the model was read from, as found: its main file, then its imports.
    std::vector<std::string> sourceFiles;

private:
    /// Takes the orphans out of orphanLiterals: freed at once when nothing can hold them,
    /// else kept in discardedOrphans.
    void WithdrawOrphans();
    /// DsmLiteralText::AllRequests() when the current orphans were made.
    uint64_t orphansMadeAt_ = 0;
    /// The index of the claimants of preserved sections, brought up to date.
    UidIndex& CurrentUidIndex();
    std::unique_ptr<UidIndex> uidIndex;
};

/// The engine's current model (the parser's model field), or null.
DsmObjectModel* CurrentDsmModel();
