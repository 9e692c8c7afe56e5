#pragma once

#include <cstdint>

#include "foundation/address_map.h"
#include "foundation/istr.h"

/// The published names a running template can reach. A run that installs one builds no
/// published variable of a name the template cannot reach. The template decides what it
/// reaches; each name is asked of it once, and the answers are kept by the name.
class PublishFilter {
public:
    PublishFilter() = default;
    PublishFilter(const PublishFilter&) = delete;
    PublishFilter& operator=(const PublishFilter&) = delete;
    virtual ~PublishFilter();

    /// True when the template can make names at run time, so every variable is built.
    virtual bool BuildsAll() const = 0;
    /// True when the template can reach a variable of that name.
    bool Holds(const IStr& name) {
        if (const Answer* a = known_.Find({name.Handle()})) return a->occurs;
        return Learn(name);
    }

protected:
    /// The answer for a name not asked before.
    virtual bool Reaches(const IStr& name) = 0;
    /// Drops the answers kept, when what the template reaches grew.
    void ForgetAnswers();

private:
    // By the name's address; the IStr holds the name, so its address stays its own.
    struct Answer {
        IStr name;
        bool occurs = false;
    };
    bool Learn(const IStr& name);
    AddressMap<Answer> known_;
};

/// Installs a filter for the published lists filled while it lives (a generation run);
/// a filter that builds all installs none, and so does a run on the slow paths. Lists
/// filled under another filter are completed when they are asked for again.
class ActivePublishFilter {
public:
    /// `everyVariable`: install none, so that every variable is built.
    ActivePublishFilter(PublishFilter& filter, bool everyVariable);
    ~ActivePublishFilter();
    ActivePublishFilter(const ActivePublishFilter&) = delete;
    ActivePublishFilter& operator=(const ActivePublishFilter&) = delete;

private:
    PublishFilter* previous_;
    uint32_t previousId_;
};

/// False when the running template cannot reach a published variable of that name.
bool WantsPublished(const IStr& name);

/// The engine's slow-path option, for tests that compare a run with the fast one: a run
/// started while it is on builds every variable, sends every reference through every
/// lookup step and every text line through the output stream's write; a model load begun
/// while it is on scans every model line alone. Off unless a host or a test turns it on.
void SetTakesSlowPaths(bool on);
bool TakesSlowPaths();
