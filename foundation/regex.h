#pragma once

#include <string>
#include <vector>

#include "foundation/astring.h"
#include "foundation/charset.h"

/// The engine's own matcher. Pattern language: '?' any character, '#' a digit,
/// '@' a letter, '$' a non-blank, '%' postfix "optional", '*' and '+' postfix
/// repeats, '[...]' classes, '(...)' groups, '|' alternation, escapes \d \s \w \i \p
/// (upper case: complement), \f \n \r \t, \C a comment, \Q a quoted string; '^' as
/// the first or last character anchors the match to the start or the end.
/// A match is the longest non-empty one at the first position where one exists.
/// Matching uses scratch space inside the object: one ARegex serves one thread.
class ARegex {
public:
    ARegex();  // holds no compiled pattern
    explicit ARegex(const char* pattern);
    explicit ARegex(const AString& pattern);

    /// Replaces the compiled pattern; "" leaves the object without one.
    void SetPattern(const AString& pattern);
    bool IsCompiled() const { return !nodes_.empty(); }
    /// Why the pattern does not compile as written, "" when it does: a class or a
    /// group left open (also by an empty alternative, whose ')' is a plain character),
    /// a class of no characters. The pattern is compiled all the same, as the language
    /// reads it.
    const std::string& Fault() const { return fault_; }
    /// The text from a ')' that closes no group on: the pattern ends before it. "" when
    /// every ')' closes a group.
    const std::string& Ignored() const { return ignored_; }

    /// Tries each start position from start to end (-1: the last character); a match
    /// may run past end. Sets out to the match, or to 0, 0 when none; returns out.
    StrRange& Match(StrRange& out, const AString& text, int start = 0, int end = -1) const;
    StrRange Match(const AString& text, int start = 0, int end = -1) const;

private:
    struct Node {
        int kind;  // 0 consumes a character of set, 1 empty step
        CharSet set;
        int next1;
        int next2;  // successor index 0 means "accept"
    };
    class Compiler;
    int LongestAt(const char* text, int len, int p) const;  // match length at p, 0 when none

    std::vector<Node> nodes_;
    mutable std::vector<int> queue_;  // work list of the simulation
    mutable std::vector<int> mark_;   // per-node step stamp, so no state is visited twice per step
    mutable int stamp_ = 0;
    bool anchoredStart_ = false;
    bool anchoredEnd_ = false;
    std::string fault_;
    std::string ignored_;
};
