#pragma once

// The interned names published lists are made of, and the caches that make them cheap:
// every element of a kind publishes the same few names, so each name is joined and interned
// once and then found by the addresses of its two halves. The caches key on those addresses,
// so the interning pool empties them at the start of each sweep, before an address can be
// reused (see IStrPool::AddClearHook).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/astring.h"
#include "foundation/istr.h"

/// The tail of a joined name: a string literal, or the text of an interned name. Both keep
/// their address at least until the next sweep of the names, which is as long as a cache
/// keyed by it lives.
class NameTail {
public:
    template <size_t N>
    NameTail(const char (&literal)[N]) : text_(literal) {}
    NameTail(const IStr& name) : text_(name.Text()) {}

    const char* Text() const { return text_; }
    const void* Key() const { return text_; }

private:
    const char* text_;
};

/// The pairs joined so far, and the trails of the writers that ask for them.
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

    Trail& TrailOf(const IStr& prefix);
    void ForgetTrails();
    static size_t SlotOf(const std::vector<Entry>& t, const void* h, const void* tl);
    /// Joins, interns and enters a pair not seen before.
    Entry& Add(size_t i, const IStr& head, NameTail tail);
};

/// The one table of joined names.
JoinedNames& Joined();
/// The entry of head + tail; valid until the next pair is entered.
JoinedNames::Entry& JoinedEntry(const IStr& head, NameTail tail);

/// Interns head + tail.
IStr JoinStable(const IStr& head, NameTail tail);
/// The interned name of a literal.
IStr StableName(NameTail literal);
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
