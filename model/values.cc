#include "model/values.h"

#include "model/live_lists.h"
#include "model/model_state.h"

// DsmStringValue

DsmStringValue::DsmStringValue(const char* text) : value(text) {}

DsmStringValue::~DsmStringValue() = default;

// The "is_str" flag answers the literal "true", so a query can tell a text value from other
// elements. Any other key, including "name" on a plain DsmStringValue, is read from the named
// strings.
const char* DsmStringValue::GetProperty(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::value: return value.Text();
    case DsmKey::is_str: return "true";
    default: return NamedString(key);
    }
}

// Only "value" rewrites the text. Every other key, "name" included, becomes a named string here;
// DsmNamedString intercepts "name" before it reaches this method.
void DsmStringValue::SetProperty(const IStr& key, const char* text) {
    if (KeyOf(key) == DsmKey::value)
        value.AssignText(text);
    else
        SetNamedString(key, text);
}

// DsmNamedString

DsmNamedString::DsmNamedString(const ANamedSym& sym)
    : DsmStringValue(sym.GetValue().Text()), name(sym.GetName()) {}

DsmNamedString::DsmNamedString(const char* nameText, const char* valueText)
    : DsmStringValue(valueText), name(nameText) {}

DsmNamedString::~DsmNamedString() = default;

// The name is checked before delegating, so "name" reads the field and never a named string called
// "name". Other keys fall back to DsmStringValue.
const char* DsmNamedString::GetProperty(const IStr& key) {
    if (KeyOf(key) == DsmKey::name) return name.Text();
    return DsmStringValue::GetProperty(key);
}

void DsmNamedString::SetProperty(const IStr& key, const char* text) {
    if (KeyOf(key) == DsmKey::name)
        name = IStr(text);
    else
        DsmStringValue::SetProperty(key, text);
}

// DsmPragma

TPtrList<DsmPragma>& DsmPragma::All() { return LiveElements<DsmPragma>(); }

DsmPragma::DsmPragma() { EnterLiveList(this); }

DsmPragma::DsmPragma(const IStr& n) : DsmObjWithName(n) { EnterLiveList(this); }

DsmPragma::~DsmPragma() {
    DeleteAll(values);
    values.Clear();
    LeaveLiveList(this);
}

// Each call appends a new owned value, even when the text repeats, so duplicates are kept; the
// destructor frees them all.
void DsmPragma::AddValue(const char* text) { values.Append(new DsmStringValue(text)); }

const char* DsmPragma::GetProperty(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::name: return name.Text();
    case DsmKey::is_pragma: return "true";
    default: return NamedString(key);
    }
}

void DsmPragma::SetProperty(const IStr& key, const char* text) {
    // When SetNameKey does not take the key, the text is stored as a named string.
    if (!SetNameKey(key, text)) SetNamedString(key, text);
}

// Returns the owned list itself, so anything the caller appends through it is freed by DeleteAll
// in the destructor. Other keys go to BaseCollection.
APtrList* DsmPragma::GetCollection(const IStr& key) {
    if (KeyOf(key) == DsmKey::values) return &values;
    return BaseCollection(key);
}

// DsmLiteralText

TPtrList<DsmLiteralText>& DsmLiteralText::All() {
    // The request is counted before the list is returned, even when the caller only reads it.
    ++theModelState().literalListRequests;
    return LiveElements<DsmLiteralText>();
}

uint64_t DsmLiteralText::AllRequests() { return theModelState().literalListRequests; }

DsmLiteralText::DsmLiteralText() { EnterLiveList(this); }

DsmLiteralText::~DsmLiteralText() { LeaveLiveList(this); }

// The replacements run in order, "&#123;" first and then "&#125;". For example, "f()&#123;x&#125;"
// becomes "f(){x}".
AString DecodeLiteralBraces(const char* text) {
    AString decoded(text);
    decoded.ReplaceAll("&#123;", "{");
    decoded.ReplaceAll("&#125;", "}");
    return decoded;
}

// Unlike SetProperty with the key "text", this also clears the variables.
void DsmLiteralText::SetText(const char* newText) {
    text = DecodeLiteralBraces(newText);
    ClearVariables();
}

const char* DsmLiteralText::GetProperty(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::name: return name.Text();
    case DsmKey::qname: return CachedQualifiedName();
    case DsmKey::text: return text.Text();
    case DsmKey::is_literal: return "true";
    default: return NamedString(key);
    }
}

void DsmLiteralText::SetProperty(const IStr& key, const char* newText) {
    switch (KeyOf(key)) {
    case DsmKey::name: SetNameKey(key, newText); break;
    // Decodes braces the same way as SetText but leaves the variables untouched.
    case DsmKey::text: text = DecodeLiteralBraces(newText); break;
    default: SetNamedString(key, newText); break;
    }
}

// Only "owner" yields an object; the name argument is ignored and any other key returns null.
DsmModelObj* DsmLiteralText::GetObject(const IStr& key, const char*) {
    return KeyOf(key) == DsmKey::owner ? owner : nullptr;
}

// DsmEvent

TPtrList<DsmEvent>& DsmEvent::All() { return LiveElements<DsmEvent>(); }

DsmEvent::DsmEvent() { EnterLiveList(this); }

DsmEvent::DsmEvent(const IStr& n) : DsmObjWithName(n) { EnterLiveList(this); }

DsmEvent::~DsmEvent() { LeaveLiveList(this); }

const char* DsmEvent::GetProperty(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::name: return name.Text();
    case DsmKey::is_event: return "true";
    default: return NamedString(key);
    }
}

void DsmEvent::SetProperty(const IStr& key, const char* text) {
    if (!SetNameKey(key, text)) SetNamedString(key, text);
}

DsmModelObj* DsmEvent::GetObject(const IStr& key, const char*) {
    return KeyOf(key) == DsmKey::owner ? owner : nullptr;
}

// DsmForeignDef

TPtrList<DsmForeignDef>& DsmForeignDef::All() { return LiveElements<DsmForeignDef>(); }

DsmForeignDef::DsmForeignDef() { EnterLiveList(this); }

// A null or empty declaration stores no "type_decl" characteristic, so reading that key falls
// through to whatever NamedString finds.
DsmForeignDef::DsmForeignDef(const IStr& n, const char* declaration) : DsmObjWithName(n) {
    if (declaration && *declaration) PutNamedString(Key(DsmKey::type_decl), declaration);
    EnterLiveList(this);
}

DsmForeignDef::~DsmForeignDef() { LeaveLiveList(this); }

const char* DsmForeignDef::GetProperty(const IStr& key) {
    switch (KeyOf(key)) {
    case DsmKey::name: return name.Text();
    case DsmKey::is_foreign_def: return "true";
    default: return NamedString(key);
    }
}

void DsmForeignDef::SetProperty(const IStr& key, const char* text) {
    if (!SetNameKey(key, text)) SetNamedString(key, text);
}
