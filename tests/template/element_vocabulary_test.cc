#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/symtab.h"
#include "model/dsm_model.h"
#include "model/property_keys.h"
#include "model/published_names.h"
#include "tests/template/support/tem_test_support.h"

namespace {

// Every kind of element the vocabularies list, each with all it can have.
constexpr const char* kModel = R"(object Motor
  speed : int = "3" [unit=rpm];
  start (level : int = "1") : bool {{ go(); }};
  state Idle
    go => Running;
    action : idleAct {{ idle(); }};
  end;
  state Running end;
  process Feed
    flow water from Tank;
  end;
  literal hdr {{// head}};
  pragma options(fast);
end;
object Pump parent Motor
  m : ref Motor;
end;
object Tank end;
T = "unsigned int";
events: go;
i1 : Motor (a = x);
namespace Plant
  object Valve end;
end;
)";

// The words of a vocabulary, its leads ("in_*") left out.
std::vector<std::string> Words(const char* words) {
    std::vector<std::string> out;
    ForEachWord(words, [&](std::string_view w) {
        if (!w.ends_with('*')) out.emplace_back(w);
    });
    return out;
}

// A word that an element may have besides its kind's vocabulary: a word of every kind, a
// characteristic, its type word.
bool Shared(DsmModelObj& e, std::string_view word) {
    if (WordsHold(kElementWordsOfAll, word)) return true;
    ANamedSymIterator it = e.NamedStrings();
    for (ANamedSym* c = it.First(); c; c = it.Next())
        if (word == c->GetName().Str().View()) return true;
    const char* type = e.GetProperty(DsmPropertyKeys::Key(DsmKey::type));
    return type != nullptr && word == type;
}

// What the element publishes under a prefix of its own or the ones its parts publish
// under, and what it answers when bound, is in its kind's vocabulary.
template <class T>
void CheckKind(ElementKind expected, const char* what) {
    int count = 0;
    int published = 0;
    TIterator<T> elements(T::All());
    for (T* e = elements.First(); e; e = elements.Next(), ++count) {
        ElementKind kind;
        ASSERT_TRUE(ElementKindOf(*e, kind)) << what;
        EXPECT_EQ(kind, expected) << what;
        const char* words = VocabularyOf(kind).words;
        ANamedSymIterator it(*e->GetVariables("e"));
        for (ANamedSym* sym = it.First(); sym; sym = it.Next()) {
            std::string_view name = sym->GetName().Str().View();
            bool own = false;
            for (std::string_view lead : {"e.", "state_action.", "subs."})
                if (name.starts_with(lead)) {
                    name.remove_prefix(lead.size());
                    own = true;
                    break;
                }
            if (!own) continue;  // the object's literals and pragmas
            ++published;
            EXPECT_TRUE(WordsHold(words, name) || Shared(*e, name))
                << what << " publishes " << sym->GetName().Text();
        }
        for (int k = 0; k < static_cast<int>(DsmKey::Count); ++k) {
            const IStr& key = DsmPropertyKeys::Key(static_cast<DsmKey>(k));
            if (e->GetProperty(key) == nullptr) continue;
            EXPECT_TRUE(WordsHold(words, key.Str().View()) || Shared(*e, key.Str().View()))
                << what << " answers " << key.Text();
        }
    }
    EXPECT_GT(count, 0) << what;
    // Return types and events publish through their function and their loop.
    EXPECT_TRUE(expected == ElementKind::kReturnType || expected == ElementKind::kEvent ||
                published > 0)
        << what;
}

class ElementVocabularyTest : public temtest::GenerationTest {
protected:
    void SetUp() override { LoadModel(kModel, 3, true); }

    std::string Run(const std::string& tem) { return temtest::RunTemplate(dir_, tem); }
};

// A word the vocabularies leave out would be warned about as another kind's when one
// element of a kind lacks it.
TEST_F(ElementVocabularyTest, EachKindsVocabularyHoldsWhatItsElementsPublishAndAnswer) {
    using enum ElementKind;
    CheckKind<DsmClass>(kObject, "an object");
    CheckKind<DsmNamespace>(kNamespace, "a namespace");
    CheckKind<DsmClassAttr>(kAttribute, "an attribute");
    CheckKind<DsmFunction>(kFunction, "a function");
    CheckKind<DsmFunctionReturnType>(kReturnType, "a return type");
    CheckKind<DsmFunctionParam>(kParameter, "a parameter");
    CheckKind<DsmClassInstance>(kInstance, "an instance");
    CheckKind<DsmState>(kState, "a state");
    CheckKind<DsmStateAction>(kStateAction, "an action");
    CheckKind<DsmStateTx>(kTransition, "a transition");
    CheckKind<DsmProcess>(kProcess, "a process");
    CheckKind<DsmProcessFlow>(kFlow, "a flow");
    CheckKind<DsmLiteralText>(kLiteral, "a literal");
    CheckKind<DsmForeignDef>(kForeignType, "a foreign type");
    CheckKind<DsmEvent>(kEvent, "an event");
}

// Every word of the vocabularies under an element of each kind, bound by .for_each: a word
// of its own kind reads silently, any other is warned about with the kinds that have it.
// Every word of the vocabularies under an element of each kind: a word of its own kind
// reads silently (also when this element lacks it), any other is warned about with the
// kinds that have it. The same for an element an iterator visits and one .for_each binds.
TEST_F(ElementVocabularyTest, AWordOfAnotherKindIsWarnedAboutWithTheKindsThatHaveIt) {
    struct Walk {
        ElementKind kind;
        const char* open;  // binds or visits one element of the kind as e
        const char* close;
    };
    constexpr Walk kWalks[] = {
        {ElementKind::kObject, ".for_each e in all.objects'first(1)\n", ".end\n"},
        {ElementKind::kObject, ".each_object e <e.is_1st>\n", ".end\n"},
        {ElementKind::kAttribute, ".for_each e in all.attributes'first(1)\n", ".end\n"},
        {ElementKind::kAttribute, ".each_object\n.each_attribute e <obj.is_1st>\n", ".end\n.end\n"},
        {ElementKind::kFunction, ".for_each e in all.functions\n", ".end\n"},
        {ElementKind::kFunction, ".each_object\n.each_function e\n", ".end\n.end\n"},
        {ElementKind::kParameter, ".for_each e in all.params\n", ".end\n"},
        {ElementKind::kParameter, ".each_object\n.each_function\n.each_parameter e\n",
         ".end\n.end\n.end\n"},
        {ElementKind::kState, ".for_each e in all.states\n", ".end\n"},
        {ElementKind::kState, ".each_object\n.each_state e\n", ".end\n.end\n"},
        {ElementKind::kStateAction, ".for_each e in all.state_actions\n", ".end\n"},
        {ElementKind::kTransition, ".for_each e in all.state_txs\n", ".end\n"},
        {ElementKind::kTransition, ".each_object\n.each_state\n.each_transition e\n",
         ".end\n.end\n.end\n"},
        {ElementKind::kLiteral, ".for_each e in all.literals\n", ".end\n"},
        {ElementKind::kForeignType, ".for_each e in all.foreign_defs'first(1)\n", ".end\n"},
        {ElementKind::kNamespace, ".for_each e in all.namespaces\n", ".end\n"},
        {ElementKind::kNamespace, ".each_namespace e\n", ".end\n"},
        {ElementKind::kProcess, ".for_each e in all.processes\n", ".end\n"},
        {ElementKind::kFlow, ".for_each e in all.flows\n", ".end\n"},
        {ElementKind::kInstance, ".for_each e in all.instances\n", ".end\n"},
        {ElementKind::kInstance, ".each_instance e\n", ".end\n"},
        {ElementKind::kEvent, ".for_each e in all.events\n", ".end\n"},
    };
    std::set<std::string> vocabulary;
    for (const ElementVocabulary& v : kElementVocabularies)
        for (const std::string& w : Words(v.words)) vocabulary.insert(w);
    for (const Walk& walk : kWalks) {
        const ElementVocabulary& own = VocabularyOf(walk.kind);
        std::string tem = walk.open;
        for (const std::string& w : vocabulary) tem += ":<e." + w + ">\n";
        tem += walk.close;
        messages_.lines.clear();
        Run(tem);
        const std::string warned = messages_.Joined();
        for (const std::string& w : vocabulary) {
            const std::string about = "'<e." + w + ">' names no variable of 'e'";
            if (WordsHold(own.words, w)) {
                EXPECT_EQ(warned.find(about), std::string::npos) << walk.open << w;
                continue;
            }
            const std::string why = about + ": '" + w + "' is a variable of ";
            const size_t at = warned.find(why);
            ASSERT_NE(at, std::string::npos) << walk.open << w << "\n" << warned;
            const std::string line = warned.substr(at, warned.find('\n', at) - at);
            EXPECT_NE(line.find(std::string(", not of ") + own.kind), std::string::npos) << line;
        }
    }
}

}  // namespace
