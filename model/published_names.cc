#include "model/published_names.h"

#include <cstring>
#include <string_view>

#include "model/dsm_model.h"
#include "model/publish_filter.h"

bool IsPublishedPropertyName(std::string_view name) {
    for (const char* own : kModelVariableNames)
        if (name == own) return true;
    for (std::string_view word : kPublishedWords)
        if (word.size() > 1 && name.size() > word.size() && name.ends_with(word)) return true;
    return false;
}

bool WordsHold(const char* words, std::string_view word) {
    for (std::string_view rest(words); !rest.empty();) {
        const size_t blank = rest.find(' ');
        const std::string_view w = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        if (w.ends_with('*') ? word.starts_with(w.substr(0, w.size() - 1)) : word == w)
            return true;
    }
    return false;
}

bool ElementKindOf(const DsmModelObj& element, ElementKind& kind) {
    using enum ElementKind;
    const DsmModelObj* e = &element;
    // Most derived first: a parent link answers as its object, so it is left out.
    if (dynamic_cast<const DsmClassParent*>(e)) return false;
    if (dynamic_cast<const DsmClass*>(e)) kind = kObject;
    else if (dynamic_cast<const DsmNamespace*>(e)) kind = kNamespace;
    else if (dynamic_cast<const DsmClassAttr*>(e)) kind = kAttribute;
    else if (dynamic_cast<const DsmFunction*>(e)) kind = kFunction;
    else if (dynamic_cast<const DsmFunctionReturnType*>(e)) kind = kReturnType;
    else if (dynamic_cast<const DsmFunctionParam*>(e)) kind = kParameter;
    else if (dynamic_cast<const DsmClassInstance*>(e)) kind = kInstance;
    else if (dynamic_cast<const DsmState*>(e)) kind = kState;
    else if (dynamic_cast<const DsmStateAction*>(e)) kind = kStateAction;
    else if (dynamic_cast<const DsmStateTx*>(e)) kind = kTransition;
    else if (dynamic_cast<const DsmProcess*>(e)) kind = kProcess;
    else if (dynamic_cast<const DsmProcessFlow*>(e)) kind = kFlow;
    else if (dynamic_cast<const DsmLiteralText*>(e)) kind = kLiteral;
    else if (dynamic_cast<const DsmForeignDef*>(e)) kind = kForeignType;
    else if (dynamic_cast<const DsmEvent*>(e)) kind = kEvent;
    else return false;
    return true;
}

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
    triples.Clear();
    for (WordPlan& p : plans) {
        p.key = nullptr;
        p.asked = 0;
        p.wanted = 0;
    }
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
    bool added = false;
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
    Joined().table.ForEach([](JoinedNames::Entry& entry) { entry.wanted = -1; });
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
