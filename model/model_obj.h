#pragma once

#include <cstdint>
#include <memory>

#include "foundation/astring.h"
#include "foundation/chunk_pool.h"
#include "foundation/compact_string.h"
#include "foundation/istr.h"
#include "foundation/ptrlist.h"
#include "foundation/symtab.h"
#include "model/property_keys.h"

class ASymTable;
class DsmVisitor;
class SharedNamedString;

/// An interned string kept as a number in a process-wide table of the strings of one use
/// (Tag): for fields of every element that take few distinct values.
template <class Index, class Tag>
class CompactIStr {
public:
    CompactIStr() = default;
    CompactIStr(const CompactIStr&) = delete;
    ~CompactIStr();

    /// Takes the other's string by its index: no lookup, for one string given to many.
    CompactIStr& operator=(const CompactIStr& other) {
        // Inline for a reference that had none, as every element the parser stamps.
        if (index_ != 0 || other.index_ == 0 || other.index_ == kAside) return Assign(other);
        index_ = other.index_;
        AddUse(index_);
        return *this;
    }
    CompactIStr& operator=(const IStr& text);
    /// The string; a default IStr when none was set.
    IStr Get() const;
    /// True when both hold the same string (a default IStr and IStr("") differ); without a
    /// lookup while both are in the table.
    bool Same(const CompactIStr& other) const {
        if (index_ != kAside && other.index_ != kAside) return index_ == other.index_;
        return Get() == other.Get();
    }
    const AString& Str() const { return Get().Str(); }
    const char* Text() const { return Str().Text(); }

private:
    // Past the table's size a string is kept aside, under the reference's address.
    static constexpr Index kAside = static_cast<Index>(~Index{0});
    CompactIStr& Assign(const CompactIStr& other);
    static void AddUse(Index i);
    Index index_ = 0;  // 0: none
};

struct SourceFilesTag;
struct VariablePrefixesTag;
/// The file an element was read from, in two bytes.
using SourceFileRef = CompactIStr<uint16_t, SourceFilesTag>;
/// The prefix an element's variables were last asked under: a template uses few, so a byte.
using PrefixRef = CompactIStr<uint8_t, VariablePrefixesTag>;
class DsmNamedString;
class DsmClass;
class DsmObjectModel;

/// Root of the model class tree. Every element answers properties, objects and
/// collections by interned key; a key that a class does not handle is a characteristic.
/// Texts answered stay valid while the element and the field they come from are unchanged.
class DsmModelObj {
public:
    /// A named, non-owning collection of elements kept by an element.
    struct NamedCollection {
        explicit NamedCollection(const IStr& k) : key(k) {}
        IStr key;
        TPtrList<DsmModelObj> members;
    };

    DsmModelObj();
    DsmModelObj(const DsmModelObj&) = delete;
    DsmModelObj& operator=(const DsmModelObj&) = delete;
    virtual ~DsmModelObj();
    // Elements live as long as their model; the virtual destructor passes the real size.
    static void* operator new(size_t size) { return PoolNew(size); }
    static void operator delete(void* p, size_t size) { PoolDelete(p, size); }

    virtual bool IsClass() const;
    /// "" for unnamed elements.
    virtual AString QualifiedName() const;
    /// The owner chain, nearest owner first; empty for a top-level element.
    virtual TPtrList<DsmModelObj>* Owners();
    /// Sets or appends a characteristic, then refreshes the published variables.
    virtual void SetNamedString(const IStr& name, const char* text);
    /// The published template variables under a prefix (built on demand, cached).
    virtual ANamedSymList* GetVariables(const char* prefix);
    /// A text or null.
    virtual const char* GetProperty(const IStr& key);
    virtual void SetProperty(const IStr& key, const char* text);
    /// An element or null; keys beginning "new_" create one where the class allows.
    virtual DsmModelObj* GetObject(const IStr& key, const char* name);
    /// A list owned by the element (elements are DsmModelObj), or null.
    virtual APtrList* GetCollection(const IStr& key);
    /// Appends to the named collection (made on first use); an element is a member once,
    /// adding it again moves it to the end.
    virtual void AddToCollection(const IStr& key, DsmModelObj* element);
    virtual void RemoveFromCollection(const IStr& key, DsmModelObj* element);
    /// Empties the named collection; the record stays, so it then reads as an empty list.
    virtual void ClearCollection(const IStr& key);
    /// The member list of the named collection, or null when it was never made.
    virtual APtrList* FindCollection(const IStr& key);
    /// Calls the visitor's Visit for the element's own class; the base visits nothing.
    virtual void Accept(DsmVisitor& visitor);

    // Characteristics (named strings), in the order their names were first set.
    /// Iterator over the characteristics, positioned before the first.
    ANamedSymIterator NamedStrings() const;
    /// The value of the characteristic of that name, or null.
    const char* NamedString(const IStr& name) const;
    /// The value of the characteristic whose name text equals name, or null.
    const char* NamedStringText(const char* name) const;
    /// Sets the value, or appends a new characteristic; no refresh of the variables.
    void PutNamedString(const IStr& name, const char* value);
    void PutNamedString(const IStr& name, const AString& value);
    /// As PutNamedString; a new characteristic reads the interned text in place.
    void PutNamedString(const IStr& name, const IStr& value);
    /// As PutNamedString of the group's name and value. An element without characteristics
    /// shares the group's one-symbol list instead of a copy, until it changes them.
    void PutNamedString(SharedNamedString& group);
    /// The number of characteristics.
    int NamedStringCount() const { return namedStrings_ ? namedStrings_->Count() : 0; }
    /// The characteristics as they are read (possibly shared with other elements); null
    /// when there are none.
    const ANamedSymList* NamedStringsRead() const { return namedStrings_.get(); }
    /// PutNamedString of each of the other element's characteristics, in its order.
    void CopyNamedStrings(const DsmModelObj& other);
    /// Copies this element's characteristics into every referrer and refreshes them.
    void CopyToReferrers();
    /// Removes every characteristic whose name the other element does not carry.
    void KeepCommonNamedStrings(const DsmModelObj& other);
    /// Appends prefix + name = value for each characteristic to the target list.
    void PublishNamedStrings(ANamedSymList& target, const char* prefix) const;
    /// Removes the first symbol named prefix + name for each characteristic.
    void WithdrawNamedStrings(ANamedSymList& target, const char* prefix) const;
    /// Defines prefix + name = value in the table's innermost scope for each characteristic.
    void DefineCharacteristics(ASymTable& table, const char* prefix) const;

    // Published variables.
    /// Drops the published variables after a change (rebuilt at once while pushed).
    void RefreshVariables();
    /// Empties the published variables so that the next request builds them again.
    void ClearVariables();
    /// Frees the lists that no scope holds and that are still as they were filled; the next
    /// request fills them again with the same content.
    void ReleaseVariables();
    /// Fills released lists again at once and keeps them, before a change that a filled list
    /// would not have shown (the change does not refresh it).
    void PinReleasedVariables();
    /// PinReleasedVariables on every element whose published variables show this one's data.
    void PinEmbedders();
    /// The element whose published variables include this one's data: the owner by default.
    virtual DsmModelObj* Embedder();

    /// The published list of the home prefix, or null. Freed on release while no other
    /// prefix is in use, since a released list is only refilled (see variablesReleased); so
    /// few elements hold one at a time, and the list shares the word of the extras.
    ANamedSymList* HomeVariables() const { return extras_.List(); }
    /// Gives the element its home list; it has none.
    void SetHomeVariables(std::unique_ptr<ANamedSymList> list) { extras_.SetList(list.release()); }
    /// Takes the home list back; null when there is none.
    std::unique_ptr<ANamedSymList> TakeHomeVariables() {
        return std::unique_ptr<ANamedSymList>(extras_.TakeList());
    }

    DsmModelObj* owner = nullptr;
    /// Published lists kept under further prefixes, so that switching prefixes never clears
    /// a list that is pushed as a scope.
    struct PrefixedVariables;
    struct PrefixedVariablesDeleter {
        void operator()(PrefixedVariables* lists) const;
    };

    /// Members that most elements never use, made on first use so that an element costs
    /// little until one of them is needed.
    struct Extras {
        static void* operator new(size_t size) { return PoolNew(size); }
        static void operator delete(void* p, size_t size) { PoolDelete(p, size); }
        /// The characteristics as model objects; stay valid as long as the element.
        TPtrList<DsmNamedString> characteristicObjects;
        /// Named strings once handed out and then dropped because characteristics were removed.
        TPtrList<DsmNamedString> retiredCharacteristicObjects;
        TPtrList<NamedCollection> collections;
        /// Elements bound to this one (kinds and parent links resolved to it); not owned.
        TPtrList<DsmModelObj> referrers;
        TPtrList<DsmModelObj> ownerChain;
        std::unique_ptr<PrefixedVariables, PrefixedVariablesDeleter> prefixedVariables;
        /// The qualified name last computed for "qname", so a text pointer can be answered.
        CompactString qnameCache;
        /// The home list of an element with extras (see HomeVariables).
        std::unique_ptr<ANamedSymList> homeList;
    };
    /// The rarely used members, made now when missing.
    Extras& More() { return extras_.Make(); }
    /// The rarely used members, or null while none was needed.
    Extras* FindMore() const { return extras_.get(); }

    TPtrList<DsmModelObj>& Referrers() { return More().referrers; }
    /// The lists of further prefixes, or null while one prefix was used.
    PrefixedVariables* Prefixed() const {
        return extras_ ? extras_->prefixedVariables.get() : nullptr;
    }

protected:
    /// The characteristics, or the owner chain, or the named collection of the key.
    APtrList* BaseCollection(const IStr& key);
    /// Brings characteristicObjects in step with the characteristics and answers it.
    TPtrList<DsmNamedString>* CharacteristicObjects();
    NamedCollection* FindCollectionRecord(const IStr& key) const;

private:
    /// The characteristics of an element: a list of its own, or a one-symbol list that it
    /// shares with other elements (see SharedNamedString). One pointer, the low bit telling
    /// a shared list.
    class NamedStringsHolder {
    public:
        NamedStringsHolder() = default;
        NamedStringsHolder(const NamedStringsHolder&) = delete;
        NamedStringsHolder& operator=(const NamedStringsHolder&) = delete;
        ~NamedStringsHolder() { Reset(); }

        ANamedSymList* get() const {
            return reinterpret_cast<ANamedSymList*>(bits_ & ~uintptr_t{1});
        }
        explicit operator bool() const { return bits_ != 0; }
        const ANamedSymList* operator->() const { return get(); }
        /// Edits go through the holder, so that a shared list is never edited.
        NamedStringsHolder* operator->() { return this; }
        bool Shared() const { return (bits_ & 1) != 0; }

        /// The element's own list: a shared list is copied first, a missing one made.
        ANamedSymList& Own();
        /// Shares the group's list in place of the present (empty or missing) one.
        void Share(SharedNamedString& group);
        /// Removes and deletes the symbol from the element's characteristics.
        void Remove(ASym* sym);
        void Reset();

    private:
        uintptr_t bits_ = 0;
    };

    /// The characteristics; made with the first one.
    ANamedSymList& NamedStringList() { return namedStrings_.Own(); }

    /// The extras, or while the element has none its home list: one word, the low bit
    /// telling a list. Most elements never need extras, and the few that hold a list at a
    /// time are the ones being visited, so the list costs them no lookup.
    class ExtrasHolder {
    public:
        ExtrasHolder() = default;
        ExtrasHolder(const ExtrasHolder&) = delete;
        ExtrasHolder& operator=(const ExtrasHolder&) = delete;
        ~ExtrasHolder();

        Extras* get() const { return bits_ & 1 ? nullptr : reinterpret_cast<Extras*>(bits_); }
        explicit operator bool() const { return get() != nullptr; }
        Extras* operator->() const { return get(); }
        /// The extras, made now when missing (a home list moves into them).
        Extras& Make() {
            if (Extras* x = get()) return *x;
            return MakeNew();
        }
        ANamedSymList* List() const {
            if (bits_ & 1) return reinterpret_cast<ANamedSymList*>(bits_ & ~uintptr_t{1});
            return bits_ ? get()->homeList.get() : nullptr;
        }
        /// Takes over the list; there is none yet.
        void SetList(ANamedSymList* list) {
            if (Extras* x = get())
                x->homeList.reset(list);
            else
                bits_ = reinterpret_cast<uintptr_t>(list) | 1;
        }
        /// Gives up the list; null when there is none.
        ANamedSymList* TakeList() {
            ANamedSymList* list = List();
            if (bits_ & 1)
                bits_ = 0;
            else if (bits_)
                get()->homeList.release();
            return list;
        }

    private:
        Extras& MakeNew();
        uintptr_t bits_ = 0;
    };

    NamedStringsHolder namedStrings_;
    ExtrasHolder extras_;

public:
    // Last, so that they share one word.
    int sourceLine = 0;
    /// The elements of one file share the interned path.
    SourceFileRef sourceFile;
    /// The prefix of the home list, remembered after a release.
    PrefixRef variablesPrefix;
    uint8_t deleted : 1 = 0;
    /// The home list was freed by a release and may be filled again as it was.
    uint8_t variablesReleased : 1 = 0;
    /// Loop symbols may be remembered for the released list (see ReleaseKeepingLoopSymbols).
    uint8_t hasLoopTail : 1 = 0;
    /// A typed member (DsmObjWithType) whose kind names an object of the model: kept in
    /// these spare bits, as a field of its own would cost every member a word.
    uint8_t isLocal : 1 = 0;
    // The rest of the byte, zeroed too: the constructor then writes the word whole rather
    // than reading it first from memory the element has never touched.
    uint8_t unusedBits_ : 4 = 0;
};

/// A characteristic that many elements carry with the same value (the owner's name on the
/// members of an object): they share one list holding just that symbol, so it costs them
/// nothing each. The list lives while the group or an element holds it.
class SharedNamedString {
public:
    SharedNamedString(const IStr& name, const IStr& value);
    SharedNamedString(const SharedNamedString&) = delete;
    SharedNamedString& operator=(const SharedNamedString&) = delete;
    ~SharedNamedString();

    const IStr& Name() const { return name_; }
    const IStr& Value() const { return value_; }

private:
    friend class DsmModelObj;
    class List;
    /// The list, made on first use.
    List* Take();
    static void Release(List* list);

    IStr name_;
    IStr value_;
    List* list_ = nullptr;
};

/// An element with an interned name and a qualified name.
class DsmObjWithName : public DsmModelObj {
public:
    DsmObjWithName() = default;
    explicit DsmObjWithName(const IStr& n) : name(n) {}
    ~DsmObjWithName() override;

    /// Owner's qualified name, ".", name; the name alone without owner.
    AString QualifiedName() const override;
    /// The characteristic "type_decl" when present, else the name.
    const char* DeclaredName() const;

    const IStr& Name() const { return name; }
    void SetName(const IStr& n) { name = n; }

    IStr name;

protected:
    /// Recomputes the qualified name into the cache and answers its text.
    const char* CachedQualifiedName();
    /// Sets the name (interned) when the key is "name"; answers whether it was.
    bool SetNameKey(const IStr& key, const char* text);
};

/// A typed member: kind (what it refers to) and type word.
class DsmObjWithType : public DsmObjWithName {
public:
    DsmObjWithType() = default;
    ~DsmObjWithType() override;

    /// Stores the kind and resolves it against the current model's objects.
    virtual void SetKind(const char* text);
    void SetType(const char* text) { type = IStr(text); }

    IStr kind;
    IStr type;
    // isLocal: in DsmModelObj.
    DsmClass* refdClass = nullptr;

protected:
    /// A key beginning "kind" (after the class's own keys): "true" when the rest is the kind
    /// text, "false" otherwise; null when the key does not begin "kind".
    const char* KindTest(const IStr& key) const;
    /// True when the key text equals the type text.
    bool TypeTest(const IStr& key) const;
    const char* IsLocalText() const { return isLocal == 1 ? "true" : "false"; }
    const char* IsForeignText() const { return isLocal == 1 ? "false" : "true"; }
};

/// Removes the element when present and appends it: listed once, the latest last.
template <class T>
void MoveToEnd(TPtrList<T>& list, T* element) {
    list.Remove(element);
    list.Append(element);
}

/// "true" or "false".
inline const char* BoolText(bool b) { return b ? "true" : "false"; }
