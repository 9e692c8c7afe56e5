#pragma once

#include "foundation/compact_string.h"
#include "model/model_obj.h"

class DsmFunction;
class DsmNamedString;

/// An attribute of an object.
class DsmClassAttr : public DsmObjWithType {
public:
    DsmClassAttr();
    ~DsmClassAttr() override;

    static TPtrList<DsmClassAttr>& All();

    /// Renames and re-keys the attribute in the current model's attribute map.
    void Rename(const char* text);
    void SetInitValue(const char* text) { initValue.AssignText(text); }
    /// Appends this attribute's variables under the prefix to any list.
    void AddVariables(const char* prefix, ANamedSymList& target);

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    DsmModelObj* GetObject(const IStr& key, const char* name) override;
    ANamedSymList* GetVariables(const char* prefix) override;
    void Accept(DsmVisitor& visitor) override;
    /// Stores and resolves the kind; a resolved kind records the use on the object it names
    /// (skipped while the attribute has no owner).
    void SetKind(const char* text) override;

    CompactString initValue;
    DsmClassAttr* refdAttr = nullptr;
};

class DsmFunctionParam : public DsmObjWithType {
public:
    DsmFunctionParam();
    ~DsmFunctionParam() override;

    static TPtrList<DsmFunctionParam>& All();

    void SetDefaultValue(const char* text) { defaultValue.AssignText(text); }

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    DsmModelObj* GetObject(const IStr& key, const char* name) override;
    ANamedSymList* GetVariables(const char* prefix) override;
    void Accept(DsmVisitor& visitor) override;

    CompactString defaultValue;
};

/// The return type of a function; answers only keys that begin "rtype." (and "is_rtype").
class DsmFunctionReturnType : public DsmObjWithType {
public:
    DsmFunctionReturnType();
    ~DsmFunctionReturnType() override;

    static TPtrList<DsmFunctionReturnType>& All();

    /// The function, whose published variables show the return type's.
    DsmModelObj* Embedder() override;

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    DsmModelObj* GetObject(const IStr& key, const char* name) override;
    void Accept(DsmVisitor& visitor) override;

    DsmFunction* function = nullptr;  // set by DsmFunction::SetReturnType
};

class DsmClassInstance : public DsmObjWithType {
public:
    DsmClassInstance();
    ~DsmClassInstance() override;

    static TPtrList<DsmClassInstance>& All();

    TIterator<DsmNamedString> Assignments() const { return TIterator<DsmNamedString>(assignments); }

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    DsmModelObj* GetObject(const IStr& key, const char* name) override;
    APtrList* GetCollection(const IStr& key) override;
    ANamedSymList* GetVariables(const char* prefix) override;
    void Accept(DsmVisitor& visitor) override;

    TPtrList<DsmNamedString> assignments;  // owned
};

class DsmFunction : public DsmObjWithName {
public:
    DsmFunction();
    ~DsmFunction() override;

    static TPtrList<DsmFunction>& All();

    TIterator<DsmFunctionParam> Params() const { return TIterator<DsmFunctionParam>(params); }
    /// Deletes the present return type and installs the given one (null: none).
    void SetReturnType(DsmFunctionReturnType* rtype);
    void SetBody(const char* text) { body.AssignText(text); }
    /// Renames and re-keys the function in the current model's function map.
    void Rename(const char* text);
    /// Appends this function's variables under the prefix to any list.
    void AddVariables(const char* prefix, ANamedSymList& target);

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    DsmModelObj* GetObject(const IStr& key, const char* name) override;
    APtrList* GetCollection(const IStr& key) override;
    ANamedSymList* GetVariables(const char* prefix) override;
    void Accept(DsmVisitor& visitor) override;

    TPtrList<DsmFunctionParam> params;            // owned
    DsmFunctionReturnType* returnType = nullptr;  // owned
    CompactString body;
};
