#pragma once
// The changeable state of the model layer: one part of the engine's state
// (template/engine_state.h aggregates the parts of every layer).

#include <cstdint>
#include <vector>

#include "foundation/astring.h"
#include "foundation/ptr_table.h"
#include "model/compile_options.h"
#include "model/dsm_parser.h"
#include "model/live_lists.h"

/// The loop symbols an element had after a visit, for the next fill to bring back once
/// its published list was released.
class LoopTail {
public:
    LoopTail() = default;
    LoopTail(uint32_t keys, int32_t position, bool first, bool last)
        : position(position), packed_(keys << 2 | (first ? 2u : 0u) | (last ? 1u : 0u)) {}
    /// The index of the interned key tuple.
    uint32_t Keys() const { return packed_ >> 2; }
    bool First() const { return packed_ & 2u; }
    bool Last() const { return packed_ & 1u; }

    int32_t position = 0;

private:
    uint32_t packed_ = 0;
};

/// Loop tails by element, freed with the state.
struct LoopTailTable : PtrTable<LoopTail> {
    ~LoopTailTable() { Free(); }
};

class ANamedSymList;
class PublishFilter;

// The caches built from interned names (the loop-symbol key tuples and joined names of
// published_vars.cc, the element table of model_obj.cc, the property keys) stay
// process-wide instead: interned names outlive every reset, and so must they.
struct ModelState {
    /// The engine's live elements by class; declared first, so that every element of the
    /// model is freed while they still stand.
    LiveLists liveLists;
    /// Declared before the parser, so that they outlive the elements the parser's model frees.
    LoopTailTable loopTails;
    /// The parser and, in it, the current model (owned by the parser).
    DsmParser parser;
    /// The result of the last DsmFormatter::Format and its indentation level.
    AString formatterOutput;
    int formatterLevel = 0;
    /// What the last parse or compile came to (model/compile_options.h).
    ParseResult compileResult;
    /// The converted files of the last parse that hold notes, in the order read.
    std::vector<ConversionNotes> conversionNotes;
    /// The text published as the version of the generator.
    AString versionText{"VEXOB 3.8.75"};
    /// Counts changes of captured sections, so that a stale section index is rebuilt;
    /// starts above the count a new index holds, so that the first use builds it.
    uint64_t uidChanges = 1;
    /// How often the list of every literal text was asked for (DsmLiteralText::AllRequests).
    uint64_t literalListRequests = 0;
    /// The filter of published names in force (model/publish_filter.h) and the number its
    /// lists are marked with; 0 and null: every variable is built.
    PublishFilter* publishFilter = nullptr;
    uint32_t publishFilterId = 0;
    uint32_t publishFilterRuns = 0;
    /// The engine's slow-path option (model/publish_filter.h); a run reads it when it starts
    /// and a model load when it begins.
    bool slowPaths = false;
};

/// The model part of the current engine; in a program without an engine, a
/// part of its own, created on first use and never destroyed.
ModelState& theModelState();

/// Makes `state` (not owned) the part theModelState() reaches; null: the
/// program's own. The engine installs its part this way (template/engine_state.h).
void UseModelState(ModelState* state);

/// Drops the model of `state` and returns it to its start-up state; its
/// elements are freed through theModelState(), so `state` is the current part.
void ResetModelState(ModelState& state);
