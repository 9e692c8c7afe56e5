#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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

/// Empties the caches keyed by the addresses of interned names and frees the names that
/// nothing holds any more. Only between generation runs: a name's text or Handle() kept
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

/// The published names a template can reach: those that occur in its text. A run that
/// installs it builds no published variable whose name the text never holds, unless the
/// text can compute a name at run time (a reference inside a reference, a directive whose
/// names come from references, a dump of every symbol): then every variable is built.
class PublishFilter {
public:
    /// Adds the text of one template file.
    void AddText(std::string_view text);
    /// True when names can be computed at run time, so every variable is built.
    bool BuildsAll() const { return buildsAll_; }
    /// True when the name occurs in the texts added.
    bool Holds(const IStr& name) {
        if (!known_.empty()) {
            const Answer& a = known_[SlotOf(known_, name.Handle())];
            if (a.key == name.Handle()) return a.occurs;
        }
        return Learn(name);
    }

private:
    bool Occurs(std::string_view name) const;
    void NoteLine(std::string_view line);

    std::string text_;  // the texts, each followed by a line feed
    // Every four bytes of text_ with the position they end at (value << 32 | end), sorted;
    // built on first use.
    std::vector<uint64_t> ends_;
    bool indexed_ = false;
    bool buildsAll_ = false;
    // The answers so far, by the name's address, open addressing over a power-of-two table
    // kept half full at most; the IStr keeps the name, so its address stays its own.
    struct Answer {
        const void* key = nullptr;
        IStr name;
        bool occurs = false;
    };
    static size_t SlotOf(const std::vector<Answer>& table, const void* handle);
    bool Learn(const IStr& name);
    std::vector<Answer> known_;
    size_t knownCount_ = 0;
};

/// Installs a filter for the published lists filled while it lives (a generation run);
/// a filter that builds all installs none. Lists filled under another filter are
/// completed when they are asked for again.
class ActivePublishFilter {
public:
    explicit ActivePublishFilter(PublishFilter& filter);
    ~ActivePublishFilter();
    ActivePublishFilter(const ActivePublishFilter&) = delete;
    ActivePublishFilter& operator=(const ActivePublishFilter&) = delete;

private:
    PublishFilter* previous_;
    uint32_t previousId_;
};

/// False when the running template cannot reach a published variable of that name.
bool WantsPublished(const IStr& name);
