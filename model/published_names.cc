/*
 * Builds and caches published variable names. Each is a head name joined to a tail, interned once
 * and kept in a process-wide JoinedNames table keyed by addresses, with each entry's filter
 * verdict cached until ForgetWantedNames resets it. WordPlan slots, trails and triples are small
 * caches in front of that table for the repeated lookups of a template walk, and all of them are
 * dropped through a hook that the string pool calls while it sweeps. The file also classifies
 * elements by their dynamic type, and it keeps recent-name caches that spare pool lookups for
 * repeated prefix and type texts.
 */
#include "model/published_names.h"

#include <cstring>
#include <string_view>

#include "model/dsm_model.h"
#include "model/publish_filter.h"

// A name counts as published when it equals a model variable name, or when it ends with a
// published word longer than one character while being strictly longer than that word: for a word
// w, "p" + w matches but w alone does not.
bool IsPublishedPropertyName(std::string_view name) {
    for (const char* own : kModelVariableNames)
        if (name == own) return true;
    for (std::string_view word : kPublishedWords)
        if (word.size() > 1 && name.size() > word.size() && name.ends_with(word)) return true;
    return false;
}

// A word ending in '*' matches any word that starts with the rest of it: "has_*" holds "has_body"
// and "has_" but not "has". Every other word must be equal.
bool WordsHold(const char* words, std::string_view word) {
    bool held = false;
    ForEachWord(words, [&](std::string_view w) {
        held = held || (w.ends_with('*') ? word.starts_with(w.substr(0, w.size() - 1)) : word == w);
    });
    return held;
}

namespace {

template <class T>
bool Is(const DsmModelObj& e) {
    return dynamic_cast<const T*>(&e) != nullptr;
}

struct KindTest {
    bool (*is)(const DsmModelObj& e);
    ElementKind kind;
};

// The first test that passes decides the kind, so an element whose type derives from two listed
// types gets the kind of the earlier entry.
constexpr KindTest kKindTests[] = {
    {Is<DsmClass>, ElementKind::kObject},
    {Is<DsmNamespace>, ElementKind::kNamespace},
    {Is<DsmClassAttr>, ElementKind::kAttribute},
    {Is<DsmFunction>, ElementKind::kFunction},
    {Is<DsmFunctionReturnType>, ElementKind::kReturnType},
    {Is<DsmFunctionParam>, ElementKind::kParameter},
    {Is<DsmClassInstance>, ElementKind::kInstance},
    {Is<DsmState>, ElementKind::kState},
    {Is<DsmStateAction>, ElementKind::kStateAction},
    {Is<DsmStateTx>, ElementKind::kTransition},
    {Is<DsmProcess>, ElementKind::kProcess},
    {Is<DsmProcessFlow>, ElementKind::kFlow},
    {Is<DsmLiteralText>, ElementKind::kLiteral},
    {Is<DsmForeignDef>, ElementKind::kForeignType},
    {Is<DsmEvent>, ElementKind::kEvent},
};

}  // namespace

bool ElementKindOf(const DsmModelObj& element, ElementKind& kind) {
    // A parent link answers as its object: it is left out.
    for (const KindTest& t : kKindTests)
        if (t.is(element)) {
            kind = t.kind;
            return true;
        }
    return false;
}

// Returns the trail kept for this prefix; otherwise it takes the next slot round-robin and empties
// its steps. Reserving kSteps up front keeps later pushes from reallocating.
JoinedNames::Trail& JoinedNames::TrailOf(const IStr& prefix) {
    for (Trail& t : trails)
        if (t.prefix == prefix) return t;
    Trail& t = trails[nextTrail];
    nextTrail = (nextTrail + 1) % kTrails;
    t.prefix = prefix;
    t.steps.clear();
    t.steps.reserve(kSteps);
    return t;
}

// Keeps the trail prefixes and their capacity but empties the steps, the triples and the plan
// keys, so every cached verdict is asked of the filter again.
void JoinedNames::ForgetTrails() {
    for (Trail& t : trails) t.steps.clear();
    triples.Clear();
    for (WordPlan& p : plans) {
        p.key = nullptr;
        p.asked = 0;
        p.wanted = 0;
    }
}

namespace {

// Replaces the whole table, plans and trails included, with a default-constructed one.
void ClearJoined() { Joined() = JoinedNames(); }

/// Asks the filter once per pair while it is in force.
bool IsWanted(JoinedNames::Entry& entry) {
    // wanted has three states: -1 means not yet asked, and 0 or 1 is the filter's answer.
    if (entry.wanted < 0) entry.wanted = WantsPublished(entry.joined) ? 1 : 0;
    return entry.wanted != 0;
}

}  // namespace

JoinedNames& Joined() {
    static JoinedNames* names = [] {
        // Keyed by addresses: emptied inside every sweep, before a freed name's address
        // can come back for another name.
        theIStrPool().AddClearHook(ClearJoined);
        return new JoinedNames;
    }();
    return *names;
}

// Checks the last-used slot first, then scans the rest. On a miss it takes the next slot
// round-robin and zeroes its asked and wanted masks, because those bits described another prefix.
WordPlan& PlanOf(const IStr& prefix) {
    JoinedNames& names = Joined();
    const void* key = prefix.Handle();
    if (names.plans[names.lastPlan].key == key) return names.plans[names.lastPlan];
    for (size_t i = 0; i < JoinedNames::kPlans; ++i)
        if (names.plans[i].key == key) {
            names.lastPlan = i;
            return names.plans[i];
        }
    const size_t i = names.nextPlan;
    names.nextPlan = (i + 1) % JoinedNames::kPlans;
    names.lastPlan = i;
    WordPlan& plan = names.plans[i];
    plan.key = key;
    plan.prefix = prefix;
    plan.asked = 0;
    plan.wanted = 0;
    return plan;
}

// The shift needs word below 64. The asked bit records that the word was looked up, and the wanted
// bit is set only when the filter accepts the name.
const IStr* LearnWord(WordPlan& plan, unsigned word) {
    JoinedNames::Entry& entry = JoinedEntry(plan.prefix, NameTail::Word(word));
    const uint64_t bit = uint64_t{1} << word;
    plan.names[word] = entry.joined;
    plan.asked |= bit;
    if (!IsWanted(entry)) return nullptr;
    plan.wanted |= bit;
    return &plan.names[word];
}

JoinedNames::Entry& JoinedEntry(const IStr& head, NameTail tail) {
    bool added = false;
    // Only when At reports a new slot is the joined text built and interned, so head "obj." with a
    // tail text "name" makes "obj.name" once.
    JoinedNames::Entry& entry = Joined().table.At({head.Handle(), tail.Key()}, &added);
    if (added) {
        AString full(head.Str());
        full.AppendText(tail.Text());
        entry = JoinedNames::Entry{head.Handle(), tail.Key(), IStr(full)};
    }
    return entry;
}

IStr JoinStable(const IStr& head, NameTail tail) { return JoinedEntry(head, tail).joined; }

const IStr* WantedName(const IStr& head, NameTail tail) {
    JoinedNames::Entry& entry = JoinedEntry(head, tail);
    return IsWanted(entry) ? &entry.joined : nullptr;
}

void ForgetWantedNames() {
    // Resets every verdict to unasked, because another filter may answer differently;
    // ActivePublishFilter calls this both on install and on removal.
    Joined().table.ForEach([](JoinedNames::Entry& entry) { entry.wanted = -1; });
    Joined().ForgetTrails();
}

TrailCursor::Found TrailCursor::Miss(const IStr& head, NameTail tail) {
    JoinedNames::Entry& entry = JoinedEntry(head, tail);
    const bool wanted = IsWanted(entry);
    std::vector<JoinedNames::Step>& steps = trail_.steps;
    // Overwrites the step at the cursor when the trail already has one, and appends when the
    // cursor is at the end and below kSteps. Otherwise it records nothing but still returns the
    // answer.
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

// Joins in two stages: prefix+word is interned without consulting the filter, then head+tail is
// filtered. The verdict is cached in triples under all three addresses, and a rejected name leaves
// t.joined unchanged.
const IStr* TripleMiss(JoinedNames& names, const IStr& prefix, NameTail word, const IStr& tail) {
    const IStr head = JoinStable(prefix, word);
    const IStr* name = WantedName(head, tail);
    JoinedNames::Triple& t = names.triples.At({prefix.Handle(), word.Key(), tail.Handle()});
    t.wanted = name != nullptr;
    if (name) t.joined = *name;
    return name ? &t.joined : nullptr;
}

namespace {

/// The last few names interned through it, compared before the pool is asked. The names
/// are held, so a text at the address of a kept name's text is that name.
template <unsigned kKept>
class RecentNames {
public:
    IStr Get(const char* text) {
        // Mostly the text of a name kept here: the prefix a list was filled under.
        if (text[0] != '\0')
            for (unsigned k = 0; k < kKept; ++k)
                if (recent_[k].Text() == text) return recent_[k];
        if (text[0] == '\0') return IStr(text);
        // Else mostly a statement's own copy of a kept name: the first letters tell most apart.
        for (unsigned k = 0; k < kKept; ++k) {
            // Starts at the last hit, so a name repeated in a row is found at once; comparing
            // first characters before strcmp rules out most misses cheaply.
            const unsigned i = (last_ + k) % kKept;
            const char* kept = recent_[i].Text();
            if (kept[0] == text[0] && std::strcmp(kept, text) == 0) {
                last_ = i;
                return recent_[i];
            }
        }
        // On a miss, overwrites the slot after the last hit and drops the name that slot held.
        last_ = (last_ + 1) % kKept;
        recent_[last_] = IStr(text);
        return recent_[last_];
    }

private:
    IStr recent_[kKept];
    unsigned last_ = 0;
};

}  // namespace

// Process-wide, not per thread: a client thread that ends must not drop names while
// another one runs the engine.
IStr RecentName(const char* text) {
    // Made once and never destroyed; it holds four slots for prefixes, while RecentTypeName keeps
    // eight for type names.
    static auto* prefixes = new RecentNames<4>;
    return prefixes->Get(text);
}

IStr RecentTypeName(const char* text) {
    static auto* types = new RecentNames<8>;
    return types->Get(text);
}

// Once Joined has registered its hook, a sweep also runs ClearJoined, so every cached joined name
// and verdict goes with the freed names.
void ReleaseUnusedNames() { theIStrPool().Sweep(); }
