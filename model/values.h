#pragma once

#include <cstdint>

#include "foundation/compact_string.h"
#include "model/model_obj.h"

class ANamedSym;

/// A text value: a pragma value, and the base of named strings.
class DsmStringValue : public DsmModelObj {
public:
    explicit DsmStringValue(const char* text = "");
    ~DsmStringValue() override;

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    void Accept(DsmVisitor& visitor) override;

    CompactString value;
};

/// A name/value pair as an element: a characteristic handed out as an object, or an
/// assignment of an instance.
class DsmNamedString : public DsmStringValue {
public:
    DsmNamedString() = default;
    explicit DsmNamedString(const ANamedSym& sym);
    DsmNamedString(const char* nameText, const char* valueText);
    ~DsmNamedString() override;

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    void Accept(DsmVisitor& visitor) override;

    IStr name;
};

class DsmPragma : public DsmObjWithName {
public:
    DsmPragma();
    explicit DsmPragma(const IStr& name);
    ~DsmPragma() override;

    static TPtrList<DsmPragma>& All();

    /// Appends a new value (without owner).
    void AddValue(const char* text);
    TIterator<DsmStringValue> Values() const { return TIterator<DsmStringValue>(values); }

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    APtrList* GetCollection(const IStr& key) override;
    void Accept(DsmVisitor& visitor) override;

    TPtrList<DsmStringValue> values;  // owned
};

class DsmLiteralText : public DsmObjWithName {
public:
    DsmLiteralText();
    ~DsmLiteralText() override;

    static TPtrList<DsmLiteralText>& All();
    /// How often All() was asked for. Only a model's own lists and All() hand out literals,
    /// so a literal made after the last request and kept in no list is reachable from none.
    static uint64_t AllRequests();

    /// The text with "&#123;" and "&#125;" turned back into braces; drops the variables.
    void SetText(const char* text);

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    DsmModelObj* GetObject(const IStr& key, const char* name) override;
    ANamedSymList* GetVariables(const char* prefix) override;
    void Accept(DsmVisitor& visitor) override;

    CompactString text;
};

/// The text with every "&#123;" replaced by "{", then every "&#125;" by "}".
AString DecodeLiteralBraces(const char* text);

class DsmEvent : public DsmObjWithName {
public:
    DsmEvent();
    explicit DsmEvent(const IStr& name);
    ~DsmEvent() override;

    static TPtrList<DsmEvent>& All();

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    DsmModelObj* GetObject(const IStr& key, const char* name) override;
    void Accept(DsmVisitor& visitor) override;
};

/// A type defined outside the model; its declaration is the characteristic "type_decl".
class DsmForeignDef : public DsmObjWithName {
public:
    DsmForeignDef();
    DsmForeignDef(const IStr& name, const char* declaration);
    ~DsmForeignDef() override;

    static TPtrList<DsmForeignDef>& All();

    const char* GetProperty(const IStr& key) override;
    void SetProperty(const IStr& key, const char* text) override;
    ANamedSymList* GetVariables(const char* prefix) override;
    void Accept(DsmVisitor& visitor) override;
};
