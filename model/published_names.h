#pragma once

// The interned names published lists are made of, and the caches that make them cheap:
// every element of a kind publishes the same few names, so each name is joined and interned
// once and then found by the addresses of its two halves. The caches key on those addresses,
// so the interning pool empties them at the start of each sweep, before an address can be
// reused (see IStrPool::AddClearHook).

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "foundation/address_map.h"
#include "foundation/astring.h"
#include "foundation/istr.h"

class DsmModelObj;

/// The words writers join to their prefixes, one table for all of them.
inline constexpr const char* kPublishedWords[] = {
    ".name",
    ".qname",
    ".kind",
    ".is_local",
    ".is_foreign",
    ".has_init",
    ".init_val",
    ".",
    ".has_default_val",
    ".default_val",
    ".has_params",
    ".has_return",
    ".has_body",
    ".body_text",
    ".value",
    ".has_action",
    ".is_terminal",
    ".event",
    ".target_state",
    ".is_default",
    ".has_flows",
    ".is_inflow",
    ".is_outflow",
    ".src_dest_name",
    ".text",
    ".has_states",
    ".has_objects",
    ".has_functions",
    ".has_attributes",
    ".has_children",
    ".has_literals",
    ".has_parent",
    ".has_parents",
    ".not_used",
    ".in_",
    ".has_namespaces",
};
inline constexpr size_t kPublishedWordCount = std::size(kPublishedWords);
static_assert(kPublishedWordCount <= 64, "a plan keeps one bit per word");

/// The names the model publishes for itself, beside its characteristics ("dsm." + c), its
/// literals and its pragmas, in the order its list holds them.
enum class ModelVariable {
    kVexoVersion,
    kVexoIsVer38,
    kDsmName,
    kDsmNameOld,
    kDsmPath,
    kOutPath,
    kHasForeigns,
    kHasSubstitutions,
    kHasPragmas,
    kHasNamespaces,
    kHasObjects,
    kHasStates,
    kHasInstances,
    kHasEvents,
    kHasFunctions,
    kHasProcesses,
    kHasBehavior,
    kHasInheritance,
    kHasMultInheritance,
    kHasLiterals,
    kYear,
    kYyyy,
    kMonth,
    kDay,
    kHour,
    kMinute,
    kSecond,
};
inline constexpr const char* kModelVariableNames[] = {
    "vexo.version",
    "vexo.is_ver_3.8",
    "dsm.name",
    "dsm_name",
    "dsm.path",
    "out.path",
    "dsm.has_foreigns",
    "dsm.has_substitutions",
    "dsm.has_pragmas",
    "dsm.has_namespaces",
    "dsm.has_objects",
    "dsm.has_states",
    "dsm.has_instances",
    "dsm.has_events",
    "dsm.has_functions",
    "dsm.has_processes",
    "dsm.has_behavior",
    "dsm.has_inheritance",
    "dsm.has_mult_inheritance",
    "dsm.has_literals",
    "date.year",
    "date.yyyy",
    "date.month",
    "date.day",
    "date.hour",
    "date.minute",
    "date.second",
};
static_assert(std::size(kModelVariableNames) == static_cast<size_t>(ModelVariable::kSecond) + 1,
              "one name per model variable, in the order of ModelVariable");
inline constexpr const char* ModelVariableName(ModelVariable v) {
    return kModelVariableNames[static_cast<size_t>(v)];
}

/// True for a name the engine publishes as a property rather than as a characteristic: one
/// of the model's own names, or a prefix followed by a word of kPublishedWords other than
/// "." ("param.has_default_val", "tx.event"). Case-sensitive.
bool IsPublishedPropertyName(std::string_view name);

/// What a template reads of each kind of element, by the word after the element's prefix:
/// the names its writer publishes and the keys its GetProperty answers, blank-separated; a
/// word ending in '*' stands for every word it begins. Characteristics, the type words
/// (P.TYPE) and kElementWordsOfAll are not listed.
struct ElementVocabulary {
    const char* kind;  // as messages name it
    const char* words;
};
inline constexpr ElementVocabulary kElementVocabularies[] = {
    {"an object",
     "name qname has_states has_objects has_functions has_attributes has_children has_literals "
     "has_parent has_parents has_processes has_pragmas not_used in_* consumes_*"},
    {"a namespace", "name qname has_namespaces has_objects"},
    {"an attribute",
     "name qname kind* is_local is_foreign has_init init_val has_refd_obj "
     "has_refd_attr"},
    {"a function", "name qname has_params has_return has_body body_text rtype.*"},
    {"a return type", "rtype.*"},
    {"a parameter", "name qname kind* is_local is_foreign has_default_val default_val"},
    {"an instance", "name qname kind* is_local is_foreign"},
    // Inside .each_state a state with an action publishes the action's variables too.
    {"a state", "name has_action is_terminal consumes_* has_body body_text"},
    {"a state's action", "name has_body body_text body"},
    {"a transition", "event target_state is_default"},
    {"a process", "name has_flows"},
    {"a flow", "name is_inflow is_outflow src_dest_name"},
    {"a literal", "name qname text"},
    {"a foreign type", "name value"},
    {"an event", "name"},
};
/// The index of each kind in kElementVocabularies.
enum class ElementKind {
    kObject,
    kNamespace,
    kAttribute,
    kFunction,
    kReturnType,
    kParameter,
    kInstance,
    kState,
    kStateAction,
    kTransition,
    kProcess,
    kFlow,
    kLiteral,
    kForeignType,
    kEvent,
};
static_assert(std::size(kElementVocabularies) == static_cast<size_t>(ElementKind::kEvent) + 1,
              "one vocabulary per element kind, in the order of ElementKind");
/// Words every kind answers or may be asked: the loop variables, the kind tests (false of
/// other kinds) and the characteristics of a fixed meaning.
inline constexpr const char* kElementWordsOfAll =
    "is_only is_1st is_nth l_pos is_self is_own_parent uid type type_decl is_event is_str "
    "is_pragma is_foreign_def is_attribute is_param is_rtype is_function is_tx is_action "
    "is_state is_process is_flow is_object is_class is_namespace is_instance is_literal is_model";
/// The keys of collections, which .for_each walks, and of elements, which .for binds.
inline constexpr const char* kCollectionWords =
    "ancestors assignments attributes characteristics children classes descendents events "
    "flows foreign_defs functions instances literals namespaces objects owners params parents "
    "pragmas processes rtypes state_txs state_actions states transitions used_by_attributes "
    "used_by_objects used_objects values";
inline constexpr const char* kElementKeyWords =
    "action owner refd_obj refd_attr model new_attribute new_function new_parameter "
    "new_namespace new_object";

/// Calls f with each of the blank-separated words.
template <class F>
void ForEachWord(const char* words, F&& f) {
    for (std::string_view rest(words); !rest.empty();) {
        const size_t blank = rest.find(' ');
        f(rest.substr(0, blank));
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
}
/// True when the blank-separated words hold the word, or a lead ("in_*") it begins with.
bool WordsHold(const char* words, std::string_view word);
/// The kind of an element whose vocabulary is listed; false for any other element.
bool ElementKindOf(const DsmModelObj& element, ElementKind& kind);
inline const ElementVocabulary& VocabularyOf(ElementKind kind) {
    return kElementVocabularies[static_cast<size_t>(kind)];
}

/// A word of the table, by its place; a text that is not in the table does not compile.
class PublishedWord {
public:
    consteval PublishedWord(const char* text) : index_(Find(text)) {}

    unsigned Index() const { return index_; }
    const char* Text() const { return kPublishedWords[index_]; }

private:
    static consteval unsigned Find(const char* text) {
        for (size_t i = 0; i < kPublishedWordCount; ++i)
            if (std::string_view(kPublishedWords[i]) == text) return static_cast<unsigned>(i);
        throw "not a published word";
    }

    unsigned index_;
};

/// The tail of a joined name: an interned name, or a word of the table above. Both keep
/// their address at least until the next sweep of the names, which is as long as a cache
/// keyed by it lives.
class NameTail {
public:
    NameTail(const IStr& name) : text_(name.Text()) {}
    explicit NameTail(PublishedWord word) : text_(word.Text()) {}
    /// The word of the table at `index`.
    static NameTail Word(unsigned index) { return NameTail(kPublishedWords[index]); }

    const char* Text() const { return text_; }
    const void* Key() const { return text_; }

private:
    explicit NameTail(const char* text) : text_(text) {}

    const char* text_;
};

/// prefix + each word of the table, found by the word's place, so that a writer passes a
/// word the running template cannot reach with a bit test. A word is joined and asked of
/// the filter when a writer first puts it.
struct WordPlan {
    const void* key = nullptr;  // the prefix's Handle()
    IStr prefix;                // held, so that its address stays its own
    uint64_t asked = 0;
    uint64_t wanted = 0;
    IStr names[kPublishedWordCount];
};

/// The pairs joined so far, and the trails of the writers that ask for them.
struct JoinedNames {
    // By the addresses of the two halves.
    struct Entry {
        const void* head = nullptr;
        const void* tail = nullptr;
        IStr joined;
        int8_t wanted = -1;  // can the running template reach it? -1: not asked yet
    };
    AddressMap<Entry, 2> table;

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
    // prefix + word + tail, for the names a writer joins to a tail that varies between the
    // elements of a kind (attr.kind + the kind text): the trail would miss at that step on
    // every other element, so these are found by all three addresses, across elements.
    struct Triple {
        IStr joined;
        bool wanted = false;
    };
    AddressMap<Triple, 3> triples;

    static constexpr size_t kPlans = 16;
    std::vector<WordPlan> plans = std::vector<WordPlan>(kPlans);
    size_t nextPlan = 0;
    size_t lastPlan = 0;

    static constexpr size_t kTrails = 8;
    static constexpr size_t kSteps = 64;
    Trail trails[kTrails];
    size_t nextTrail = 0;

    Trail& TrailOf(const IStr& prefix);
    void ForgetTrails();
};

/// The one table of joined names.
JoinedNames& Joined();
/// The plan of a prefix; it stays the prefix's until a later call makes a plan for another.
WordPlan& PlanOf(const IStr& prefix);
/// Joins the word of a plan and asks the filter for it; the name when wanted, else null.
/// Either way the plan keeps the name, as names[word].
const IStr* LearnWord(WordPlan& plan, unsigned word);
/// The entry of head + tail; valid until the next pair is entered.
JoinedNames::Entry& JoinedEntry(const IStr& head, NameTail tail);

/// Interns head + tail.
IStr JoinStable(const IStr& head, NameTail tail);
/// head + tail when the running template can reach that name, else null; valid until the
/// next pair is entered. The answer is kept with the pair until the filter changes.
const IStr* WantedName(const IStr& head, NameTail tail);
/// Forgets the answers kept for the filter that was in force.
void ForgetWantedNames();

/// The interned name of a prefix text. Prefixes come from few statements, so the last
/// few are kept and compared before the pool is asked.
IStr RecentName(const char* text);
/// The same for type words, which come from few declarations.
IStr RecentTypeName(const char* text);

/// The names one writer asks for, found through its prefix's trail.
class TrailCursor {
public:
    explicit TrailCursor(const IStr& prefix) : trail_(Joined().TrailOf(prefix)) {}

    struct Found {
        const IStr* joined;  // valid until the next call
        bool wanted;         // can the running template reach it?
    };
    Found At(const IStr& head, NameTail tail) {
        std::vector<JoinedNames::Step>& steps = trail_.steps;
        if (step_ < steps.size() && steps[step_].head == head.Handle() &&
            steps[step_].tail == tail.Key()) {
            const JoinedNames::Step& s = steps[step_++];
            return Found{&s.joined, s.wanted};
        }
        return Miss(head, tail);
    }
    const IStr* Wanted(const IStr& head, NameTail tail) {
        const Found f = At(head, tail);
        return f.wanted ? f.joined : nullptr;
    }

private:
    Found Miss(const IStr& head, NameTail tail);

    JoinedNames::Trail& trail_;
    size_t step_ = 0;
};

const IStr* TripleMiss(JoinedNames& names, const IStr& prefix, NameTail word, const IStr& tail);

/// prefix + word + tail when the running template can reach it, else null; valid until the
/// next call.
inline const IStr* WantedTriple(JoinedNames& names, const IStr& prefix, NameTail word,
                                const IStr& tail) {
    if (const JoinedNames::Triple* t =
            names.triples.Find({prefix.Handle(), word.Key(), tail.Handle()}))
        return t->wanted ? &t->joined : nullptr;
    return TripleMiss(names, prefix, word, tail);
}
