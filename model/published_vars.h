#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/astring.h"
#include "foundation/istr.h"

class ANamedSymList;
class DsmLiteralText;
class DsmModelObj;
class DsmPragma;

/// Appends name + suffix = value to a published-variables list.
void PublishVariable(ANamedSymList& out, const AString& name, const char* suffix,
                     const char* value);
/// The same with a value text that outlives the list (interned or static): it is not copied.
void PublishFixedVariable(ANamedSymList& out, const AString& name, const char* suffix,
                          const char* stableText);

/// "literal." + name = text, then the literal's characteristics as "literal." + name + "." + c.
void PublishLiteral(ANamedSymList& out, DsmLiteralText& literal);
/// name = "true", the characteristics as name + "." + c, and for "options" each value v as
/// "options." + v = "true".
void PublishPragma(ANamedSymList& out, DsmPragma& pragma);

/// Frees the interned names that nothing holds any more (the pool empties the caches keyed
/// by their addresses first). Only between generation runs: a name's text or Handle() kept
/// without an IStr on it would be left dangling.
void ReleaseUnusedNames();

/// The version text published as "vexo.version": "VEXOB 3.8.75" unless the host sets its own
/// ("VEXO W32-3.8.75" for the workbench and the automation server).
const AString& VexoVersionText();
void SetVexoVersionText(const char* text);

/// The four loop symbols a walk without a scope of its own defines in the element's list:
/// is_only, is_1st, is_nth and l_pos.
struct LoopSymbolKeys {
    IStr names[4];
};
/// At the end of such a visit: frees the list when it holds what it was filled with followed
/// by exactly these loop symbols with these values, and remembers them, so that the next fill
/// brings them back (they stay readable after the loop). Otherwise as ReleaseVariables.
void ReleaseKeepingLoopSymbols(DsmModelObj& e, const LoopSymbolKeys& keys, bool first, bool last,
                               int32_t position);
/// Forgets the loop symbols remembered for an element that goes away.
void ForgetLoopSymbols(DsmModelObj& e);

/// The elements whose lists the model iterators inside one visit left filled, released when
/// that visit ends rather than after each of their own visits: a template that walks the
/// same members again (several attribute loops in one object) finds them filled. A few are
/// kept, so that a visit over many elements holds no more lists than that. Visits nest; the
/// newest open one is the innermost.
class VisitReleases {
public:
    VisitReleases() : outer_(innermost_) { innermost_ = this; }
    ~VisitReleases() {
        if (count_ > 0) Release();
        innermost_ = outer_;
    }
    VisitReleases(const VisitReleases&) = delete;
    VisitReleases& operator=(const VisitReleases&) = delete;

    /// The innermost open visit; null outside every visit.
    static VisitReleases* Innermost() { return innermost_; }
    /// False when full: the caller releases the element's list at once.
    bool Defer(DsmModelObj& element);
    /// Releases what every open visit holds, as their elements' visits would have by now:
    /// before a change that a filled list would not show (see PinReleasedVariables).
    static void ReleaseAll();

private:
    void Release();

    static constexpr int kKept = 64;
    DsmModelObj* kept_[kKept];
    int count_ = 0;
    // A bit per kept element's address, so that most elements not kept are told apart
    // without a scan, and where the last one found again was: a walk that comes back to the
    // members of a visit comes in the order it first did.
    uint64_t seen_ = 0;
    int next_ = 0;
    VisitReleases* outer_;
    static inline thread_local VisitReleases* innermost_ = nullptr;
};
