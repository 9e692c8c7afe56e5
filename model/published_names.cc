#include "model/published_names.h"

#include <cstring>

#include "model/publish_filter.h"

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

void JoinedNames::ForgetTrails() {
    for (Trail& t : trails) t.steps.clear();
    for (Triple& t : triples) t = Triple{};
    for (WordPlan& p : plans) {
        p.key = nullptr;
        p.asked = 0;
        p.wanted = 0;
    }
}

size_t JoinedNames::SlotOf(const std::vector<Entry>& t, const void* h, const void* tl) {
    const size_t mask = t.size() - 1;
    const uint64_t mixed =
        (reinterpret_cast<uintptr_t>(h) ^ (reinterpret_cast<uintptr_t>(tl) * 0x9E3779B97F4A7C15u)) *
        0xBF58476D1CE4E5B9u;
    size_t i = static_cast<size_t>(mixed >> 32) & mask;
    while (t[i].head != nullptr && (t[i].head != h || t[i].tail != tl)) i = (i + 1) & mask;
    return i;
}

JoinedNames::Entry& JoinedNames::Add(size_t i, const IStr& head, NameTail tail) {
    AString full(head.Str());
    full.AppendText(tail.Text());
    const void* h = head.Handle();
    table[i] = Entry{h, tail.Key(), IStr(full)};
    if (++used * 2 > table.size()) {
        std::vector<Entry> bigger(table.size() * 2, Entry{nullptr, nullptr, IStr()});
        for (const Entry& e : table)
            if (e.head != nullptr) bigger[SlotOf(bigger, e.head, e.tail)] = e;
        table.swap(bigger);
        return table[SlotOf(table, h, tail.Key())];
    }
    return table[i];
}

namespace {

void ClearJoined() { Joined() = JoinedNames(); }

/// Asks the filter once per pair while it is in force.
bool IsWanted(JoinedNames::Entry& entry) {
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
    JoinedNames& names = Joined();
    const size_t i = JoinedNames::SlotOf(names.table, head.Handle(), tail.Key());
    if (names.table[i].head != nullptr) return names.table[i];
    return names.Add(i, head, tail);
}

IStr JoinStable(const IStr& head, NameTail tail) { return JoinedEntry(head, tail).joined; }

const IStr* WantedName(const IStr& head, NameTail tail) {
    JoinedNames::Entry& entry = JoinedEntry(head, tail);
    return IsWanted(entry) ? &entry.joined : nullptr;
}

void ForgetWantedNames() {
    for (JoinedNames::Entry& entry : Joined().table) entry.wanted = -1;
    Joined().ForgetTrails();
}

TrailCursor::Found TrailCursor::Miss(const IStr& head, NameTail tail) {
    JoinedNames::Entry& entry = JoinedEntry(head, tail);
    const bool wanted = IsWanted(entry);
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

const IStr* TripleMiss(JoinedNames::Triple& slot, const IStr& prefix, NameTail word,
                       const IStr& tail) {
    const IStr head = JoinStable(prefix, word);
    const IStr* name = WantedName(head, tail);
    slot.prefix = prefix.Handle();
    slot.word = word.Key();
    slot.tail = tail.Handle();
    slot.wanted = name != nullptr;
    if (name) slot.joined = *name;
    return name ? &slot.joined : nullptr;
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
            const unsigned i = (last_ + k) % kKept;
            const char* kept = recent_[i].Text();
            if (kept[0] == text[0] && std::strcmp(kept, text) == 0) {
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

}  // namespace

// Process-wide, not per thread: a client thread that ends must not drop names while
// another one runs the engine.
IStr RecentName(const char* text) {
    static auto* prefixes = new RecentNames<4>;
    return prefixes->Get(text);
}

IStr RecentTypeName(const char* text) {
    static auto* types = new RecentNames<8>;
    return types->Get(text);
}

void ReleaseUnusedNames() { theIStrPool().Sweep(); }
