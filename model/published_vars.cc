#include "model/published_vars.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/dsm_model.h"
#include "model/model_state.h"

// An element keeps one published list per prefix it was asked under. `variables` holds the
// list of one prefix (the "home" prefix); lists of further prefixes live here. A template
// that visits the same element under two names at once (nested iterators) then keeps both
// scopes intact, and a list that is pushed is never cleared by a prefix switch.

struct DsmModelObj::PrefixedVariables {
    AString homePrefix;  // the prefix of the home list
    std::vector<std::pair<AString, std::unique_ptr<ANamedSymList>>> others;
    ANamedSymList* current = nullptr;  // the list of variablesPrefix
};

void DsmModelObj::PrefixedVariablesDeleter::operator()(PrefixedVariables* lists) const {
    delete lists;
}

HomeListTable::~HomeListTable() {
    ForEach([](const void*, ANamedSymList* list) { delete list; });
    Free();
}

namespace {

PtrTable<ANamedSymList*>& HomeLists() { return theModelState().homeLists; }

}  // namespace

ANamedSymList* DsmModelObj::HomeVariables() const {
    if (!hasHomeVariables) return nullptr;
    ANamedSymList* const* list = HomeLists().Find(this);
    return list ? *list : nullptr;
}

void DsmModelObj::SetHomeVariables(std::unique_ptr<ANamedSymList> list) {
    HomeLists().Put(this, list.release());
    hasHomeVariables = 1;
}

std::unique_ptr<ANamedSymList> DsmModelObj::TakeHomeVariables() {
    if (!hasHomeVariables) return nullptr;
    hasHomeVariables = 0;
    ANamedSymList* list = nullptr;
    HomeLists().Take(this, &list);
    return std::unique_ptr<ANamedSymList>(list);
}

namespace {

IStr RecentName(const char* text);

bool IsDot(const char* prefix) { return prefix[0] == '.' && prefix[1] == '\0'; }

bool IsFree(const ANamedSymList& list) { return list.IsEmpty() && list.UseCount() == 0; }

// The key tuples loop tails refer to, never freed: a template uses a few.
std::vector<LoopSymbolKeys>& AllKeys() {
    static auto* all = new std::vector<LoopSymbolKeys>;
    return *all;
}

const LoopSymbolKeys& KeysAt(uint32_t index) { return AllKeys()[index]; }

// Loop symbols of freed lists (see ReleaseKeepingLoopSymbols). A record exists only while
// its element's home list is released and no further prefix is in use; the element's
// hasLoopTail bit spares the lookup for the others.
LoopTailTable& LoopTails() { return theModelState().loopTails; }

bool HasLoopTail(const DsmModelObj& e) {
    return e.hasLoopTail && e.variablesReleased && LoopTails().Find(&e) != nullptr;
}

void DropLoopTail(DsmModelObj& e) {
    if (!e.hasLoopTail) return;
    e.hasLoopTail = 0;
    LoopTails().Take(&e);
}

/// The texts DefineLoopSymbols gives the four symbols.
struct LoopValues {
    LoopValues(bool first, bool last, int32_t position)
        : texts{BoolText(first && last), BoolText(first), BoolText(last), digits} {
        const auto end = std::to_chars(digits, digits + sizeof digits - 1, position).ptr;
        *end = '\0';
    }
    char digits[16];
    const char* texts[4];
};

/// Appends the remembered loop symbols to a list just filled again, as the walk had.
void RestoreLoopTail(DsmModelObj& e, ANamedSymList& list) {
    e.hasLoopTail = 0;
    LoopTail tail;
    if (!LoopTails().Take(&e, &tail)) return;
    const LoopValues values(tail.First(), tail.Last(), tail.position);
    const LoopSymbolKeys& keys = KeysAt(tail.Keys());
    for (int i = 0; i < 4; ++i) list.Append(new ANamedSym(keys.names[i], values.texts[i]));
}

// Home lists freed by a release, kept empty for the next element: a walk frees one list
// and makes one per element.
std::vector<std::unique_ptr<ANamedSymList>>& SpareLists() {
    thread_local std::vector<std::unique_ptr<ANamedSymList>> spare;
    return spare;
}

void FreeHomeList(DsmModelObj& e) {
    auto& spare = SpareLists();
    std::unique_ptr<ANamedSymList> list = e.TakeHomeVariables();
    if (spare.size() >= 16 || list->UseCount() != 0) return;
    list->Clear();
    list->MarkFilled(false);
    spare.push_back(std::move(list));
}

ANamedSymList& HomeList(DsmModelObj& e) {
    if (ANamedSymList* list = e.HomeVariables()) return *list;
    auto& spare = SpareLists();
    std::unique_ptr<ANamedSymList> list;
    if (spare.empty()) {
        list = std::make_unique<ANamedSymList>();
    } else {
        list = std::move(spare.back());
        spare.pop_back();
    }
    ANamedSymList& home = *list;
    e.SetHomeVariables(std::move(list));
    return home;
}

bool HomeIsFree(const DsmModelObj& e) {
    const ANamedSymList* list = e.HomeVariables();
    return !list || IsFree(*list);
}

ANamedSymList& CurrentList(DsmModelObj& e) {
    return e.Prefixed() ? *e.Prefixed()->current : HomeList(e);
}

/// Makes the list kept under the prefix the current one and remembers the prefix.
void SelectPrefix(DsmModelObj& e, const char* prefix) {
    if (!e.Prefixed()) {
        if (HomeIsFree(e)) {
            e.variablesPrefix = RecentName(prefix);
            return;
        }
        e.More().prefixedVariables.reset(new DsmModelObj::PrefixedVariables);
        e.Prefixed()->homePrefix = e.variablesPrefix.Str();
        e.Prefixed()->current = &HomeList(e);
    }
    auto& pv = *e.Prefixed();
    ANamedSymList* target = nullptr;
    if (pv.homePrefix.EqualsText(prefix)) {
        target = &HomeList(e);
    } else {
        for (auto& other : pv.others)
            if (other.first.EqualsText(prefix)) {
                target = other.second.get();
                break;
            }
    }
    if (!target) {
        // Reuse a list that is neither filled nor pushed before making a new one.
        if (HomeIsFree(e)) {
            pv.homePrefix.AssignText(prefix);
            target = &HomeList(e);
        } else {
            for (auto& other : pv.others)
                if (IsFree(*other.second)) {
                    other.first.AssignText(prefix);
                    target = other.second.get();
                    break;
                }
        }
        if (!target) {
            pv.others.emplace_back(AString(prefix), std::make_unique<ANamedSymList>());
            target = pv.others.back().second.get();
        }
    }
    pv.current = target;
    e.variablesPrefix = RecentName(prefix);
}

/// Calls fn(list, prefix) for every list the element keeps (a freed home list is skipped).
template <class Fn>
void ForEachList(DsmModelObj& e, Fn&& fn) {
    if (!e.Prefixed()) {
        if (ANamedSymList* home = e.HomeVariables()) fn(*home, e.variablesPrefix.Str());
        return;
    }
    auto& pv = *e.Prefixed();
    fn(HomeList(e), pv.homePrefix);
    for (auto& other : pv.others) fn(*other.second, other.first);
}

/// Fills a pushed list again at once (through GetVariables with "."), so that the scope
/// shows the element's present state.
void RebuildPushed(DsmModelObj& e, ANamedSymList& list, const AString& prefix) {
    if (!e.Prefixed()) {
        e.GetVariables(".");
        return;
    }
    auto& pv = *e.Prefixed();
    ANamedSymList* savedList = pv.current;
    IStr savedPrefix = e.variablesPrefix.Get();
    pv.current = &list;
    e.variablesPrefix = IStr(prefix);
    e.GetVariables(".");
    pv.current = savedList;
    e.variablesPrefix = savedPrefix;
}

/// Interns head + tail, for a tail that lives until the next sweep of the names (a literal or
/// the text of an interned string). Every element of a kind publishes the same few names, so each
/// pair is joined and interned once and then found by the two addresses alone.
struct JoinedNames {
    // Open addressing over a power-of-two table, half full at most.
    struct Entry {
        const void* head;
        const void* tail;
        IStr joined;
        int8_t wanted = -1;  // can the running template reach it? -1: not asked yet
    };
    std::vector<Entry> table = std::vector<Entry>(256, Entry{nullptr, nullptr, IStr()});
    size_t used = 0;

    // The pairs a writer asked for under one prefix, in the order it asked for them last:
    // the elements of a kind ask for the same names in the same order, so most are found by
    // comparing two addresses with the step the writer is at.
    struct Step {
        const void* head;
        const void* tail;
        IStr joined;
        bool wanted;
    };
    struct Trail {
        IStr prefix;  // held, so that its address stays its own
        std::vector<Step> steps;
    };
    static constexpr size_t kTrails = 8;
    static constexpr size_t kSteps = 64;
    Trail trails[kTrails];
    size_t nextTrail = 0;

    Trail& TrailOf(const IStr& prefix) {
        for (Trail& t : trails)
            if (t.prefix == prefix) return t;
        Trail& t = trails[nextTrail];
        nextTrail = (nextTrail + 1) % kTrails;
        t.prefix = prefix;
        t.steps.clear();
        t.steps.reserve(kSteps);
        return t;
    }
    void ForgetTrails() {
        for (Trail& t : trails) t.steps.clear();
    }

    static size_t SlotOf(const std::vector<Entry>& t, const void* h, const void* tl) {
        const size_t mask = t.size() - 1;
        const uint64_t mixed = (reinterpret_cast<uintptr_t>(h) ^
                                (reinterpret_cast<uintptr_t>(tl) * 0x9E3779B97F4A7C15u)) *
                               0xBF58476D1CE4E5B9u;
        size_t i = static_cast<size_t>(mixed >> 32) & mask;
        while (t[i].head != nullptr && (t[i].head != h || t[i].tail != tl)) i = (i + 1) & mask;
        return i;
    }
    /// Joins, interns and enters a pair not seen before.
    [[gnu::noinline]] Entry& Add(size_t i, const IStr& head, const char* stableTail) {
        AString full(head.Str());
        full.AppendText(stableTail);
        const void* h = head.Handle();
        table[i] = Entry{h, stableTail, IStr(full)};
        if (++used * 2 > table.size()) {
            std::vector<Entry> bigger(table.size() * 2, Entry{nullptr, nullptr, IStr()});
            for (const Entry& e : table)
                if (e.head != nullptr) bigger[SlotOf(bigger, e.head, e.tail)] = e;
            table.swap(bigger);
            return table[SlotOf(table, h, stableTail)];
        }
        return table[i];
    }
};

// Keyed by addresses, so emptied before a sweep can free a name and reuse its address.
JoinedNames& Joined() {
    static auto* names = new JoinedNames;
    return *names;
}

/// The entry of head + tail; valid until the next pair is entered.
JoinedNames::Entry& JoinedEntry(const IStr& head, const char* stableTail) {
    JoinedNames& names = Joined();
    const size_t i = JoinedNames::SlotOf(names.table, head.Handle(), stableTail);
    if (names.table[i].head != nullptr) return names.table[i];
    return names.Add(i, head, stableTail);
}

IStr JoinStable(const IStr& head, const char* stableTail) {
    return JoinedEntry(head, stableTail).joined;
}

/// head + tail when the running template can reach that name, else null; valid until the
/// next pair is entered. The answer is kept with the pair until the filter changes.
const IStr* WantedName(const IStr& head, const char* stableTail) {
    JoinedNames::Entry& entry = JoinedEntry(head, stableTail);
    if (entry.wanted < 0) entry.wanted = WantsPublished(entry.joined) ? 1 : 0;
    return entry.wanted != 0 ? &entry.joined : nullptr;
}

void ForgetWantedNames() {
    for (JoinedNames::Entry& entry : Joined().table) entry.wanted = -1;
    Joined().ForgetTrails();
}

/// The names one writer asks for, found through its prefix's trail.
class TrailCursor {
public:
    explicit TrailCursor(const IStr& prefix) : trail_(Joined().TrailOf(prefix)) {}

    struct Found {
        const IStr* joined;  // valid until the next call
        bool wanted;         // can the running template reach it?
    };
    Found At(const IStr& head, const char* stableTail) {
        std::vector<JoinedNames::Step>& steps = trail_.steps;
        if (step_ < steps.size() && steps[step_].head == head.Handle() &&
            steps[step_].tail == stableTail) {
            const JoinedNames::Step& s = steps[step_++];
            return Found{&s.joined, s.wanted};
        }
        return Miss(head, stableTail);
    }
    const IStr* Wanted(const IStr& head, const char* stableTail) {
        const Found f = At(head, stableTail);
        return f.wanted ? f.joined : nullptr;
    }

private:
    [[gnu::noinline]] Found Miss(const IStr& head, const char* stableTail) {
        JoinedNames::Entry& entry = JoinedEntry(head, stableTail);
        if (entry.wanted < 0) entry.wanted = WantsPublished(entry.joined) ? 1 : 0;
        const bool wanted = entry.wanted != 0;
        std::vector<JoinedNames::Step>& steps = trail_.steps;
        if (step_ < steps.size()) {
            JoinedNames::Step& s = steps[step_++];
            s.head = entry.head;
            s.tail = entry.tail;
            s.joined = entry.joined;
            s.wanted = wanted;
        } else if (step_ == steps.size() && step_ < JoinedNames::kSteps) {
            steps.push_back(JoinedNames::Step{entry.head, entry.tail, entry.joined, wanted});
            ++step_;
        }
        return Found{&entry.joined, wanted};
    }

    JoinedNames::Trail& trail_;
    size_t step_ = 0;
};

/// The interned name of a literal.
IStr StableName(const char* literal) {
    static const IStr kNone;
    return JoinStable(kNone, literal);
}

/// The interned name of a prefix text. Prefixes come from few statements, so the last
/// few are kept and compared before the pool is asked.
/// The last few names interned through it, compared before the pool is asked.
template <unsigned kKept>
class RecentNames {
public:
    IStr Get(const char* text) {
        // Mostly the text of a name kept here: the prefix a list was filled under.
        if (text[0] != '\0')
            for (unsigned k = 0; k < kKept; ++k)
                if (recent_[k].Text() == text) return recent_[k];
        const size_t n = std::strlen(text);
        if (n == 0) return IStr(text);
        for (unsigned k = 0; k < kKept; ++k) {
            const unsigned i = (last_ + k) % kKept;
            const AString& kept = recent_[i].Str();
            if (static_cast<size_t>(kept.Length()) == n && std::memcmp(kept.Text(), text, n) == 0) {
                last_ = i;
                return recent_[i];
            }
        }
        last_ = (last_ + 1) % kKept;
        recent_[last_] = IStr(text);
        return recent_[last_];
    }

private:
    IStr recent_[kKept];
    unsigned last_ = 0;
};

/// Prefixes come from few statements.
// Process-wide, not per thread: a client thread that ends must not drop names while
// another one runs the engine.
IStr RecentName(const char* text) {
    static auto* prefixes = new RecentNames<4>;
    return prefixes->Get(text);
}

/// Type words come from few declarations.
IStr RecentTypeName(const char* text) {
    static auto* types = new RecentNames<8>;
    return types->Get(text);
}

enum class PrefixRule {
    Remembered,  // the remembered prefix, the default when it is empty or "."
    Argument,    // the prefix argument itself, the default when it is empty or "."
    Depth,       // "obj." per nesting level, then the remembered prefix or "obj"
};

/// The rule that every class's GetVariables shares: pick the list of the prefix; when it is
/// empty, fill it under the working prefix.
template <class Build>
ANamedSymList* PublishedList(DsmModelObj& e, const char* prefix, const char* defaultPrefix,
                             PrefixRule rule, Build&& build) {
    if (!prefix) prefix = "";
    if (!IsDot(prefix) && !e.variablesPrefix.Str().EqualsText(prefix)) {
        // Loop symbols kept for the released list belong to its prefix: fill it again, so
        // that another prefix gets a list of its own, as while the list was kept.
        if (HasLoopTail(e)) e.PinReleasedVariables();
        SelectPrefix(e, prefix);
    }
    const bool refill = e.variablesReleased;
    e.variablesReleased = false;
    ANamedSymList& list = CurrentList(e);
    const uint32_t filterId = theModelState().publishFilterId;
    if (!list.IsEmpty()) {
        // A list filled under another run's filter may lack what this run reaches.
        if (list.FilledFor() == 0 || list.FilledFor() == filterId) return &list;
        if (list.UseCount() == 0 && list.AsFilled()) list.Clear();
    }
    IStr working;
    const AString& remembered = e.variablesPrefix.Str();
    switch (rule) {
    case PrefixRule::Remembered:
        working = remembered.IsEmpty() || remembered.EqualsText(".") ? StableName(defaultPrefix)
                                                                     : e.variablesPrefix.Get();
        break;
    case PrefixRule::Argument:
        // Any other argument is the remembered prefix by now.
        working = prefix[0] == '\0' || IsDot(prefix) ? StableName(defaultPrefix)
                                                     : e.variablesPrefix.Get();
        break;
    case PrefixRule::Depth: {
        working = remembered.IsEmpty() ? StableName(defaultPrefix) : e.variablesPrefix.Get();
        static const IStr kObjDot("obj.");
        for (int depth = static_cast<DsmClass&>(e).depth; depth > 0; --depth)
            working = JoinStable(kObjDot, working.Text());
        break;
    }
    }
    if (!list.IsEmpty()) {
        // Edited since its fill: keep what it holds and add what the fill left out.
        ANamedSymList full;
        build(working, full);
        ANamedSymIterator it(full);
        for (ANamedSym* sym = it.First(); sym; sym = it.Next())
            if (!list.Find(sym->GetName()))
                list.Append(ANamedSym::MakeInline(sym->GetName(), sym->GetValue().View()));
        list.SetFilledFor(filterId);
        return &list;
    }
    build(working, list);
    list.SetFilledFor(filterId);
    // A list filled for a named prefix can be filled the same way again after a release.
    list.MarkFilled(!IsDot(prefix));
    if (refill && e.hasLoopTail) RestoreLoopTail(e, list);
    return &list;
}

/// One allocation: the symbol with a copy of the value's text.
void AppendCopy(ANamedSymList& out, const IStr& name, std::string_view value) {
    if (WantsPublished(name)) out.Append(ANamedSym::MakeInline(name, value));
}

/// The symbol reads the stable text in place.
void AppendBorrowing(ANamedSymList& out, const IStr& name, const char* stableText) {
    if (WantsPublished(name)) out.Append(ANamedSym::MakeBorrowing(name, stableText));
}

/// prefix + name = value for each characteristic; the names are interned, so the joined
/// names come from the cache.
void PublishCharacteristics(const DsmModelObj& e, ANamedSymList& out, const IStr& prefix) {
    if (e.NamedStringCount() == 0) return;
    ANamedSymIterator it = e.NamedStrings();
    for (ANamedSym* sym = it.First(); sym; sym = it.Next())
        if (const IStr* name = WantedName(prefix, sym->GetName().Text()))
            out.Append(ANamedSym::MakeInline(*name, sym->GetValue().View()));
}

/// Writes names made of a fixed prefix and a property word (a literal).
class VarWriter {
public:
    VarWriter(ANamedSymList& out, const IStr& prefix)
        : out_(out), prefix_(prefix), names_(prefix_) {}

    void Put(const char* word, const char* value) {
        if (const IStr* name = Wanted(word))
            out_.Append(ANamedSym::MakeInline(*name, value ? value : ""));
    }
    void Put(const char* word, const AString& value) {
        if (const IStr* name = Wanted(word))
            out_.Append(ANamedSym::MakeInline(*name, value.View()));
    }
    /// The variable reads the interned text in place and holds it.
    void Put(const char* word, const IStr& value) {
        if (const IStr* name = Wanted(word)) out_.Append(ANamedSym::MakeHolding(*name, value));
    }
    /// False when the running template cannot reach the variable: its value need not be made.
    bool Wants(const char* word) { return Wanted(word) != nullptr; }
    void Fixed(const char* word, const char* stableText) {
        if (const IStr* name = Wanted(word))
            out_.Append(ANamedSym::MakeBorrowing(*name, stableText));
    }
    /// prefix + word + tail = "true", e.g. attr.kind followed by the kind text.
    void TrueJoined(const char* word, const IStr& tail) {
        const IStr head = *names_.At(prefix_, word).joined;
        if (const IStr* name = names_.Wanted(head, tail.Text()))
            out_.Append(ANamedSym::MakeBorrowing(*name, "true"));
    }
    void TrueJoined(const char* word, const AString& tail) {
        TrueJoined(word, RecentTypeName(tail.Text()));
    }
    void Bool(const char* word, bool b) { Fixed(word, BoolText(b)); }
    void TrueIf(const char* word, bool b) {
        if (b) Fixed(word, "true");
    }
    void Characteristics(const DsmModelObj& e) {
        if (e.NamedStringCount() == 0) return;
        const IStr head = *names_.At(prefix_, ".").joined;
        ANamedSymIterator it = e.NamedStrings();
        for (ANamedSym* sym = it.First(); sym; sym = it.Next())
            if (const IStr* name = names_.Wanted(head, sym->GetName().Text()))
                out_.Append(ANamedSym::MakeInline(*name, sym->GetValue().View()));
    }

private:
    const IStr* Wanted(const char* word) { return names_.Wanted(prefix_, word); }

    ANamedSymList& out_;
    IStr prefix_;
    TrailCursor names_;
};

/// kind, kind + kind text, is_local, is_foreign: the resolution of a typed member.
void PutKind(VarWriter& w, const DsmObjWithType& m) {
    w.Put(".kind", m.kind);
    w.TrueJoined(".kind", m.kind);
    w.Bool(".is_local", m.isLocal == 1);
    w.Bool(".is_foreign", m.isLocal != 1);
}

}  // namespace

namespace {

// Names are built in one buffer kept for the thread.
IStr JoinedName(const AString& name, const char* suffix) {
    thread_local AString full;
    full.Assign(name);
    full.AppendText(suffix);
    return IStr(full);
}

}  // namespace

void ReleaseUnusedNames() {
    Joined() = JoinedNames();
    theIStrPool().Sweep();
}

void PublishVariable(ANamedSymList& out, const AString& name, const char* suffix,
                     const char* value) {
    // One allocation: the symbol with its value's text.
    out.Append(ANamedSym::MakeInline(JoinedName(name, suffix), value ? value : ""));
}

void PublishFixedVariable(ANamedSymList& out, const AString& name, const char* suffix,
                          const char* stableText) {
    out.Append(ANamedSym::MakeBorrowing(JoinedName(name, suffix), stableText));
}

void PublishLiteral(ANamedSymList& out, DsmLiteralText& literal) {
    static const IStr kLiteral("literal.");
    const IStr name = JoinStable(kLiteral, literal.name.Text());
    AppendCopy(out, name, literal.text.View());
    PublishCharacteristics(literal, out, JoinStable(name, "."));
}

void PublishPragma(ANamedSymList& out, DsmPragma& pragma) {
    AppendBorrowing(out, pragma.name, "true");
    PublishCharacteristics(pragma, out, JoinStable(pragma.name, "."));
    if (pragma.name.Str().EqualsText("options")) {
        static const IStr kOptions("options.");
        TIterator<DsmStringValue> values = pragma.Values();
        for (DsmStringValue* v = values.First(); v; v = values.Next())
            AppendBorrowing(out, JoinStable(kOptions, IStr(v->value).Text()), "true");
    }
}

namespace {

bool StartsWithFolded(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
}

bool ContainsFolded(std::string_view text, std::string_view word) {
    for (size_t i = 0; i + word.size() <= text.size(); ++i)
        if (StartsWithFolded(text.substr(i), word)) return true;
    return false;
}

uint32_t FourBytes(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

void PublishFilter::AddText(std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        NoteLine(text.substr(start, end - start));
        start = end + 1;
    }
    text_.append(text);
    text_.push_back('\n');
    // Positions are kept in 32 bits; a larger text builds every variable.
    if (text_.size() > UINT32_MAX) buildsAll_ = true;
    ends_.clear();
    indexed_ = false;
    known_.clear();
    knownCount_ = 0;
}

// Where a line can make a name at run time, every variable is built.
void PublishFilter::NoteLine(std::string_view line) {
    if (buildsAll_) return;
    if (ContainsFolded(line, "$$SYMDUMP")) {
        buildsAll_ = true;
        return;
    }
    // A reference inside a reference computes its name.
    int depth = 0;
    for (char c : line) {
        if (c == '<') {
            if (depth > 0) {
                buildsAll_ = true;
                return;
            }
            ++depth;
        } else if (c == '>' && depth > 0) {
            --depth;
        }
    }
    if (line.find('<') == std::string_view::npos) return;
    // A directive takes names from its expanded text; in "$$SETVAR name value" only the
    // first word is a name.
    const size_t i = line.find_first_not_of(" \t:");
    if (i == std::string_view::npos || (line[i] != '$' && line[i] != '*')) return;
    const std::string_view directive = line.substr(i);
    if (StartsWithFolded(directive, "$$SET")) {
        const size_t name = directive.find_first_not_of(" \t", directive.find_first_of(" \t"));
        const size_t nameEnd = directive.find_first_of(" \t=", name);
        if (nameEnd != std::string_view::npos && directive.find('<') > nameEnd) return;
    }
    buildsAll_ = true;
}

bool PublishFilter::Occurs(std::string_view name) const {
    const size_t n = name.size();
    if (n < 4) return text_.find(name) != std::string::npos;
    const uint64_t key = uint64_t{FourBytes(name.data() + n - 4)} << 32;
    for (auto it = std::lower_bound(ends_.begin(), ends_.end(), key);
         it != ends_.end() && (*it & ~uint64_t{0xFFFFFFFF}) == key; ++it) {
        const size_t end = static_cast<uint32_t>(*it);
        if (end + 1 >= n && std::memcmp(text_.data() + end + 1 - n, name.data(), n - 4) == 0)
            return true;
    }
    return false;
}

size_t PublishFilter::SlotOf(const std::vector<Answer>& table, const void* handle) {
    const size_t mask = table.size() - 1;
    size_t i =
        static_cast<size_t>((reinterpret_cast<uintptr_t>(handle) * 0x9E3779B97F4A7C15u) >> 32) &
        mask;
    while (table[i].key != nullptr && table[i].key != handle) i = (i + 1) & mask;
    return i;
}

bool PublishFilter::Learn(const IStr& name) {
    if (!indexed_) {
        // Each name is looked for once; the index keeps that linear in the text.
        ends_.reserve(text_.size());
        for (size_t i = 3; i < text_.size(); ++i)
            ends_.push_back(uint64_t{FourBytes(text_.data() + i - 3)} << 32 | i);
        std::sort(ends_.begin(), ends_.end());
        indexed_ = true;
    }
    const bool occurs = Occurs(name.Str().View());
    if ((knownCount_ + 1) * 2 > known_.size()) {
        std::vector<Answer> bigger(known_.empty() ? 64 : known_.size() * 2);
        for (Answer& a : known_)
            if (a.key != nullptr) bigger[SlotOf(bigger, a.key)] = std::move(a);
        known_.swap(bigger);
    }
    known_[SlotOf(known_, name.Handle())] = Answer{name.Handle(), name, occurs};
    ++knownCount_;
    return occurs;
}

ActivePublishFilter::ActivePublishFilter(PublishFilter& filter) {
    ForgetWantedNames();
    ModelState& state = theModelState();
    previous_ = state.publishFilter;
    previousId_ = state.publishFilterId;
    if (filter.BuildsAll()) {
        state.publishFilter = nullptr;
        state.publishFilterId = 0;
        return;
    }
    if (++state.publishFilterRuns == 0) ++state.publishFilterRuns;
    state.publishFilter = &filter;
    state.publishFilterId = state.publishFilterRuns;
}

ActivePublishFilter::~ActivePublishFilter() {
    ForgetWantedNames();
    ModelState& state = theModelState();
    state.publishFilter = previous_;
    state.publishFilterId = previousId_;
}

bool WantsPublished(const IStr& name) {
    PublishFilter* filter = theModelState().publishFilter;
    return filter == nullptr || filter->Holds(name);
}

namespace {
AString& VersionText() { return theModelState().versionText; }
}  // namespace

const AString& VexoVersionText() { return VersionText(); }
void SetVexoVersionText(const char* text) { VersionText().AssignText(text); }

ANamedSymList* DsmModelObj::GetVariables(const char*) { return &HomeList(*this); }

void DsmModelObj::PublishNamedStrings(ANamedSymList& target, const char* prefix) const {
    PublishCharacteristics(*this, target, IStr(prefix));
}

void DsmModelObj::WithdrawNamedStrings(ANamedSymList& target, const char* prefix) const {
    AString base(prefix);
    ANamedSymIterator it = NamedStrings();
    for (ANamedSym* sym = it.First(); sym; sym = it.Next()) {
        AString name = base + sym->GetName().Text();
        if (ANamedSym* found = target.FindText(name.Text())) target.Remove(found);
    }
}

void DsmModelObj::DefineCharacteristics(ASymTable& table, const char* prefix) const {
    AString base(prefix);
    ANamedSymIterator it = NamedStrings();
    for (ANamedSym* sym = it.First(); sym; sym = it.Next())
        table.DefineSymbol(base + sym->GetName().Text(), sym->GetValue(), 0);
}

void DsmModelObj::KeepCommonNamedStrings(const DsmModelObj& other) {
    if (&other == this) return;
    ANamedSymIterator it = NamedStrings();
    for (ANamedSym* sym = it.First(); sym; sym = it.Next())
        if (!other.NamedString(sym->GetName())) {
            if (sym->GetName() == Key(DsmKey::uid)) NoteUidChange();
            namedStrings_->Remove(sym);
        }
}

void DsmModelObj::RefreshVariables() {
    if (DsmObjectModel* model = CurrentDsmModel(); model && model->bulkUpdate) return;
    DropLoopTail(*this);
    variablesReleased = false;
    ForEachList(*this, [this](ANamedSymList& list, const AString& prefix) {
        list.ForgetRelease();
        if (list.IsEmpty()) return;
        list.Clear();
        if (list.UseCount() > 0) RebuildPushed(*this, list, prefix);
    });
}

void DsmModelObj::ReleaseVariables() {
    if (!Prefixed()) {
        // Alone, the home list can go: nothing outside a pushed scope keeps a pointer to it.
        const ANamedSymList* home = HomeVariables();
        if (home && home->UseCount() == 0 && !home->IsEmpty() && home->AsFilled()) {
            FreeHomeList(*this);
            variablesReleased = true;
        }
        return;
    }
    ForEachList(*this, [](ANamedSymList& list, const AString&) {
        if (list.UseCount() == 0 && !list.IsEmpty() && list.AsFilled()) list.Release();
    });
}

namespace {

uint32_t InternKeys(const LoopSymbolKeys& keys) {
    auto& all = AllKeys();
    for (size_t i = 0; i < all.size(); ++i)
        if (std::equal(std::begin(all[i].names), std::end(all[i].names), std::begin(keys.names)))
            return static_cast<uint32_t>(i);
    all.push_back(keys);
    return static_cast<uint32_t>(all.size() - 1);
}

/// The list holds what it was filled with and then exactly the loop symbols, with the values
/// the walk gave them.
bool IsFilledPlusLoopSymbols(const ANamedSymList& list, const LoopSymbolKeys& keys,
                             const LoopValues& values) {
    if (!list.AsFilledBut(4)) return false;
    int skip = list.Count() - 4;
    int i = 0;
    ANamedSymIterator it(list);
    for (ANamedSym* sym = it.First(); sym; sym = it.Next()) {
        if (skip > 0) {
            --skip;
            continue;
        }
        if (!(sym->GetName() == keys.names[i]) || !sym->GetValue().EqualsText(values.texts[i]))
            return false;
        ++i;
    }
    return i == 4;
}

}  // namespace

void ReleaseKeepingLoopSymbols(DsmModelObj& e, const LoopSymbolKeys& keys, bool first, bool last,
                               int32_t position) {
    ANamedSymList* list = e.HomeVariables();
    if (e.Prefixed() || !list || list->UseCount() != 0) {
        e.ReleaseVariables();
        return;
    }
    const LoopValues values(first, last, position);
    if (!IsFilledPlusLoopSymbols(*list, keys, values)) {
        e.ReleaseVariables();
        return;
    }
    FreeHomeList(e);
    e.variablesReleased = true;
    e.hasLoopTail = 1;
    LoopTails().Put(&e, LoopTail(InternKeys(keys), position, first, last));
}

void ForgetLoopSymbols(DsmModelObj& e) { DropLoopTail(e); }

void DsmModelObj::PinReleasedVariables() {
    if (variablesReleased && !HomeVariables() && !Prefixed()) {
        GetVariables(variablesPrefix.Text());
        HomeVariables()->MarkFilled(false);
        return;
    }
    ForEachList(*this, [this](ANamedSymList& list, const AString& prefix) {
        if (!list.Released()) return;
        // Filled under its own prefix, the way it was filled before it was released.
        ANamedSymList* savedList = Prefixed() ? Prefixed()->current : nullptr;
        IStr savedPrefix = variablesPrefix.Get();
        if (Prefixed()) Prefixed()->current = &list;
        variablesPrefix = IStr(prefix);
        GetVariables(prefix.Text());
        list.MarkFilled(false);
        if (Prefixed()) Prefixed()->current = savedList;
        variablesPrefix = savedPrefix;
    });
}

void DsmModelObj::PinEmbedders() {
    for (DsmModelObj* e = Embedder(); e; e = e->Embedder()) e->PinReleasedVariables();
}

DsmModelObj* DsmModelObj::Embedder() { return owner; }

void DsmModelObj::ClearVariables() {
    // A pushed scope is filled again at once rather than left empty under the template.
    DropLoopTail(*this);
    variablesReleased = false;
    ForEachList(*this, [this](ANamedSymList& list, const AString& prefix) {
        list.Clear();
        list.ForgetRelease();
        if (list.UseCount() > 0) RebuildPushed(*this, list, prefix);
    });
}

void DsmClass::AddVariables(const char* prefix, ANamedSymList& target) {
    const IStr p = RecentName(prefix);
    VarWriter w(target, p);
    w.Put(".name", name);
    if (w.Wants(".qname")) w.Put(".qname", QualifiedName());
    w.Characteristics(*this);
    w.TrueIf(".has_states", !states.IsEmpty());
    w.TrueIf(".has_objects", !objects.IsEmpty());
    w.TrueIf(".has_functions", !functions.IsEmpty());
    w.TrueIf(".has_attributes", !attributes.IsEmpty());
    w.TrueIf(".has_children", !Linked(&Relations::children).IsEmpty());
    w.TrueIf(".has_literals", !Linked(&Relations::literals).IsEmpty());
    w.TrueIf(".has_parent", !parents.IsEmpty());
    w.TrueIf(".has_parents", !parents.IsEmpty());
    const StrSet& useRoles = Linked(&Relations::useRoles);
    if (useRoles.Count() == 0) {
        w.Fixed(".not_used", "true");
    } else {
        for (int i = 0; i < useRoles.Count(); ++i) w.TrueJoined(".in_", useRoles.GetAt(i));
    }
    TIterator<DsmLiteralText> lits = Literals();
    for (DsmLiteralText* l = lits.First(); l; l = lits.Next()) PublishLiteral(target, *l);
    TIterator<DsmPragma> prags = Pragmas();
    for (DsmPragma* g = prags.First(); g; g = prags.Next()) PublishPragma(target, *g);
}

ANamedSymList* DsmClass::GetVariables(const char* prefix) {
    return PublishedList(
        *this, prefix, "obj", PrefixRule::Depth,
        [this](const IStr& p, ANamedSymList& out) { AddVariables(p.Text(), out); });
}

void DsmNamespace::AddVariables(const char* prefix, ANamedSymList& target) {
    const IStr p = RecentName(prefix);
    VarWriter w(target, p);
    w.Put(".name", name);
    if (w.Wants(".qname")) w.Put(".qname", QualifiedName());
    w.TrueIf(".has_namespaces", !namespaces.IsEmpty());
    w.TrueIf(".has_objects", !objects.IsEmpty());
    w.Characteristics(*this);
}

ANamedSymList* DsmNamespace::GetVariables(const char* prefix) {
    return PublishedList(
        *this, prefix, "ns", PrefixRule::Remembered,
        [this](const IStr& p, ANamedSymList& out) { AddVariables(p.Text(), out); });
}

ANamedSymList* DsmClassParent::GetVariables(const char* prefix) {
    return PublishedList(*this, prefix, "parent", PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             if (parentClass) {
                                 w.Put(".name", parentClass->name);
                                 if (w.Wants(".qname"))
                                     w.Put(".qname", parentClass->QualifiedName());
                             } else {
                                 w.Put(".name", name);
                             }
                             w.Characteristics(*this);
                         });
}

void DsmClassAttr::AddVariables(const char* prefix, ANamedSymList& target) {
    const IStr p = RecentName(prefix);
    VarWriter w(target, p);
    w.Put(".name", name);
    if (w.Wants(".qname")) w.Put(".qname", QualifiedName());
    w.Characteristics(*this);
    PutKind(w, *this);
    w.Bool(".has_init", !initValue.IsEmpty());
    if (!initValue.IsEmpty()) w.Put(".init_val", initValue);
    w.TrueJoined(".", type);
}

ANamedSymList* DsmClassAttr::GetVariables(const char* prefix) {
    return PublishedList(
        *this, prefix, "attr", PrefixRule::Remembered,
        [this](const IStr& p, ANamedSymList& out) { AddVariables(p.Text(), out); });
}

ANamedSymList* DsmFunctionParam::GetVariables(const char* prefix) {
    return PublishedList(*this, prefix, "param", PrefixRule::Argument,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             w.Put(".name", name);
                             PutKind(w, *this);
                             w.Bool(".has_default_val", !defaultValue.IsEmpty());
                             if (!defaultValue.IsEmpty()) w.Put(".default_val", defaultValue);
                             w.TrueJoined(".", type);
                             w.Characteristics(*this);
                         });
}

void DsmFunction::AddVariables(const char* prefix, ANamedSymList& target) {
    const IStr p = RecentName(prefix);
    VarWriter w(target, p);
    w.Put(".name", name);
    w.Bool(".has_params", !params.IsEmpty());
    w.Bool(".has_return", returnType != nullptr);
    if (returnType) {
        const IStr r = p.Str().EqualsText("ftn") ? StableName("rtype") : JoinStable(p, ".rtype");
        VarWriter rw(target, r);
        PutKind(rw, *returnType);
        rw.TrueJoined(".", returnType->type);
        rw.Characteristics(*returnType);
    }
    w.Bool(".has_body", !body.IsEmpty());
    w.Put(".body_text", body.IsEmpty() ? " " : body.Text());
    w.Characteristics(*this);
}

ANamedSymList* DsmFunction::GetVariables(const char* prefix) {
    return PublishedList(
        *this, prefix, "ftn", PrefixRule::Remembered,
        [this](const IStr& p, ANamedSymList& out) { AddVariables(p.Text(), out); });
}

ANamedSymList* DsmClassInstance::GetVariables(const char* prefix) {
    return PublishedList(*this, prefix, "inst", PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             w.Put(".name", name);
                             PutKind(w, *this);
                             w.Characteristics(*this);
                         });
}

ANamedSymList* DsmForeignDef::GetVariables(const char* prefix) {
    return PublishedList(*this, prefix, "foreign", PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             const char* decl = NamedString(Key(DsmKey::type_decl));
                             const char* value = decl ? decl : name.Text();
                             VarWriter s(out, StableName("subs"));
                             s.Put(".name", name);
                             s.Put(".value", value);
                             s.Characteristics(*this);
                             VarWriter w(out, p);
                             w.Put(".name", name);
                             w.Put(".value", value);
                             w.Characteristics(*this);
                         });
}

ANamedSymList* DsmState::GetVariables(const char* prefix) {
    return PublishedList(*this, prefix, "state", PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             w.Put(".name", name);
                             w.Bool(".has_action", action != nullptr);
                             w.Bool(".is_terminal", transitions.IsEmpty());
                             w.Characteristics(*this);
                             if (action) {
                                 VarWriter aw(out, StableName("state_action"));
                                 aw.Put(".name", action->name);
                                 aw.Bool(".has_body", !action->body.IsEmpty());
                                 aw.Put(".body_text", action->body);
                                 aw.Characteristics(*action);
                             }
                         });
}

ANamedSymList* DsmStateAction::GetVariables(const char* prefix) {
    return PublishedList(*this, prefix, "state_action", PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             w.Put(".name", name);
                             w.Bool(".has_body", !body.IsEmpty());
                             w.Put(".body_text", body);
                             w.Characteristics(*this);
                         });
}

ANamedSymList* DsmStateTx::GetVariables(const char* prefix) {
    return PublishedList(*this, prefix, "tx", PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             w.Put(".event", event);
                             w.Put(".target_state", targetState);
                             w.Bool(".is_default", event.Str().EqualsText("any"));
                             w.Characteristics(*this);
                         });
}

ANamedSymList* DsmProcess::GetVariables(const char* prefix) {
    return PublishedList(*this, prefix, "proc", PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             w.Put(".name", name);
                             w.Bool(".has_flows", !flows.IsEmpty());
                             w.Characteristics(*this);
                         });
}

ANamedSymList* DsmProcessFlow::GetVariables(const char* prefix) {
    return PublishedList(*this, prefix, "flow", PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             w.Put(".name", name);
                             w.Bool(".is_inflow", direction == kInflow);
                             w.Bool(".is_outflow", direction == kOutflow);
                             w.Put(".src_dest_name", srcDestName);
                             w.Characteristics(*this);
                         });
}

ANamedSymList* DsmLiteralText::GetVariables(const char* prefix) {
    return PublishedList(*this, prefix, "literal", PrefixRule::Remembered,
                         [this](const IStr& p, ANamedSymList& out) {
                             VarWriter w(out, p);
                             w.Put(".name", name);
                             if (w.Wants(".qname")) w.Put(".qname", CachedQualifiedName());
                             w.Put(".text", text);
                             w.Characteristics(*this);
                         });
}
