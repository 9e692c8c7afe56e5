/*
 * Compiles a pattern into a graph of nodes and finds the leftmost match, longest at its start, by
 * walking every live state of that graph at once. SetPattern strips the anchors and expands
 * escapes and the two stock patterns into plain text, then hands it to Compiler, which builds
 * nodes_ by recursive descent over alternations, sequences and elements. Node 0 is both start and
 * accept: its successors lead into the pattern, and the pattern's last exit links back to it.
 * LongestAt relies on queue_ and mark_, which SetPattern sizes for the node count it just built.
 */
#include "foundation/regex.h"

#include <climits>
#include <string>
#include <utility>

namespace {

// "--" or "//" comments to the end of their line, or a block comment.
constexpr const char kCommentPattern[] =
    "((--[^\n]+)|(//[^\n]+)|(/\\*([^*/]|[^*]/|\\*[^/])*\\*+/))";
// A double-quoted string in which a backslash escapes the next character.
constexpr const char kQuotedPattern[] = "(\"(\\\\?|[^\\\\\"])*\")";

}  // namespace

// Kind 0 nodes match one character from their set and continue at next1; kind 1 nodes are empty
// steps to next1 and next2.
class ARegex::Compiler {
public:
    Compiler(const std::string& pattern, std::vector<Node>& nodes, std::string& fault,
             std::string& ignored)
        : p_(pattern), nodes_(nodes), fault_(fault), ignored_(ignored) {}

    void Run() {
        nodes_.clear();
        NewNode(1, CharSet());  // start node
        Frag f = Alternation();
        if (!AtEnd()) ignored_ = p_.substr(i_);  // the pattern ends at a ')' that closes no group
        // With the final exit linked to node 0, reaching node 0 in LongestAt means a match has
        // ended.
        Link(f.exit, 0);
        nodes_[0].next1 = nodes_[0].next2 = f.entry;
    }

private:
    // A piece of the graph whose exit gets its successors from Link once the following piece is
    // known.
    struct Frag {
        int entry;
        int exit;  // the node whose successors continue the pattern
    };

    int NewNode(int kind, const CharSet& set, int next1 = 0, int next2 = 0) {
        nodes_.push_back(Node{kind, set, next1, next2});
        return static_cast<int>(nodes_.size()) - 1;
    }
    void Link(int from, int to) {
        nodes_[static_cast<size_t>(from)].next1 = nodes_[static_cast<size_t>(from)].next2 = to;
    }
    static constexpr int kMaxDepth = 200;

    void Fail(const std::string& why) {
        if (fault_.empty()) fault_ = why;
    }

    bool AtEnd() const { return i_ >= p_.size(); }
    char Peek() const { return p_[i_]; }

    // Every alternative ends at the shared end node, and the entry becomes a chain of empty nodes
    // with the newest alternative in next1: "a|b|c" enters a split to c or to a split to b or a.
    Frag Alternation() {
        int end = NewNode(1, CharSet());
        Frag seq = Sequence();
        Link(seq.exit, end);
        int entry = seq.entry;
        while (!AtEnd() && Peek() == '|') {
            ++i_;
            Frag next = Sequence();
            Link(next.exit, end);
            entry = NewNode(1, CharSet(), next.entry, entry);
        }
        return {entry, end};
    }

    // An alternative with nothing left to read becomes one empty node; otherwise elements are
    // chained until '|', ')' or the end.
    Frag Sequence() {
        if (AtEnd()) {
            int n = NewNode(1, CharSet());
            return {n, n};
        }
        // The first element of an alternative is always parsed: there, '|' and ')' are
        // ordinary characters. Inside a group such a ')' is what leaves the group open.
        if (depth_ > 0 && Peek() == ')' && plainClose_ == std::string::npos) plainClose_ = i_;
        Frag seq = Element();
        while (!AtEnd() && Peek() != '|' && Peek() != ')') {
            Frag next = Element();
            Link(seq.exit, next.entry);
            seq.exit = next.exit;
        }
        return seq;
    }

    Frag Element() {
        Frag f;
        char c = p_[i_++];
        // Each group is a level of recursion: past the limit a '(' is a plain
        // character, so a pattern cannot overflow the stack.
        if (c == '(' && depth_ < kMaxDepth) {
            ++depth_;
            const size_t outer = plainClose_;
            plainClose_ = std::string::npos;
            f = Alternation();
            --depth_;
            // In "(a|)", the ')' after '|' is read as a plain character and the pattern ends
            // inside the group, so plainClose_ points at it and the fault quotes "|)".
            if (!AtEnd() && Peek() == ')')
                ++i_;
            else if (plainClose_ != std::string::npos)
                Fail(EmptyAlternative(p_[plainClose_ - 1]));
            else
                Fail("'(' opens a group that no ')' closes");
            // Restoring the enclosing group's note keeps a plain ')' seen in this group from being
            // reported for its parent.
            plainClose_ = outer;
        } else {
            int n = NewNode(0, c == '[' ? ClassSet() : c == '\\' ? EscapeSet() : AtomSet(c));
            f = {n, n};
        }
        if (AtEnd()) return f;
        char op = Peek();
        if (op != '*' && op != '+' && op != '%') return f;
        // Only one quantifier is read per element: in "a**" the second '*' is parsed as the next
        // element, a literal '*'.
        ++i_;
        int x = NewNode(1, CharSet());
        int l, e;
        // e is the entry, l follows the element and x is the exit. '*' may skip or repeat, '+'
        // must enter once and may repeat, and '%' may skip but never repeats, since its l leads
        // only to x.
        if (op == '*') {
            l = NewNode(1, CharSet(), x, f.entry);
            e = NewNode(1, CharSet(), x, f.entry);
        } else if (op == '+') {
            l = NewNode(1, CharSet(), x, f.entry);
            e = NewNode(1, CharSet(), f.entry, f.entry);
        } else {
            l = NewNode(1, CharSet(), x, x);
            e = NewNode(1, CharSet(), x, f.entry);
        }
        Link(f.exit, l);
        return {e, x};
    }

    static std::string EmptyAlternative(char before) {
        const std::string pair{before, ')'};
        return "'" + pair + "' leaves an alternative empty: a ')' right after '" +
               std::string(1, before) + "' is a plain character, so no ')' closes the group";
    }

    static CharSet Single(char c) {
        CharSet s;
        s.Add(c);
        return s;
    }

    // Every other character matches only itself.
    static CharSet AtomSet(char c) {
        switch (c) {
        case '?': return AnyCharSet();
        case '#': return DigitSet();
        case '@': return LetterSet();
        case '$': return ~WhiteSpaceSet();
        default: return Single(c);
        }
    }

    // After a backslash outside a class.
    CharSet EscapeSet() {
        if (AtEnd()) return Single('\\');  // a final backslash stands for itself
        char e = p_[i_++];
        switch (e) {
        case 'd': return DigitSet();
        case 'D': return ~DigitSet();
        case 's': return WhiteSpaceSet();
        case 'S': return ~WhiteSpaceSet();
        case 'w': return NameStartSet();
        case 'W': return ~NameStartSet();
        case 'i': return NameCharSet();
        case 'I': return ~NameCharSet();
        case 'p': return PunctuationSet();
        case 'P': return ~PunctuationSet();
        default: return Single(e);
        }
    }

    // After '['; a class without its ']' runs to the end of the pattern.
    CharSet ClassSet() {
        // The whole class is inverted after it is built, so "[^]" matches every character while
        // "[]" is a fault.
        bool negate = false;
        if (!AtEnd() && Peek() == '^') {
            negate = true;
            ++i_;
        }
        struct Item {
            char c;
            bool escaped;
        };
        std::vector<Item> items;
        while (!AtEnd() && Peek() != ']') {
            // A backslash that is the last character of the pattern is taken as itself.
            if (Peek() == '\\' && i_ + 1 < p_.size()) {
                items.push_back({p_[i_ + 1], true});
                i_ += 2;
            } else {
                items.push_back({p_[i_++], false});
            }
        }
        if (AtEnd())
            Fail("'[' opens a class that no ']' closes");
        else
            ++i_;
        if (items.empty() && !negate) Fail("'[]' is a class of no characters");
        CharSet set;
        for (size_t k = 0; k < items.size(); ++k) {
            // A range needs a third item, so in "[a-]" the '-' is a plain member; for "[z-a]" the
            // loop adds nothing.
            bool range = k + 2 < items.size() && items[k + 1].c == '-' && !items[k + 1].escaped;
            if (range) {
                unsigned lo = static_cast<unsigned char>(items[k].c);
                unsigned hi = static_cast<unsigned char>(items[k + 2].c);
                for (unsigned ch = lo; ch <= hi; ++ch) set.Add(static_cast<char>(ch));
                k += 2;
            } else {
                set.Add(items[k].c);
            }
        }
        if (negate) set.Invert();
        return set;
    }

    const std::string& p_;
    std::vector<Node>& nodes_;
    std::string& fault_;
    std::string& ignored_;
    size_t plainClose_ = std::string::npos;  // a ')' read as a plain character in this group
    size_t i_ = 0;
    int depth_ = 0;
};

ARegex::ARegex() = default;

ARegex::ARegex(const char* pattern) { SetPattern(AString(pattern)); }

ARegex::ARegex(const AString& pattern) { SetPattern(pattern); }

// Every result of the previous pattern is reset first, so a pattern that yields no text leaves no
// nodes behind.
void ARegex::SetPattern(const AString& pattern) {
    nodes_.clear();
    queue_.clear();
    mark_.clear();
    anchoredStart_ = anchoredEnd_ = false;
    fault_.clear();
    ignored_.clear();

    const char* p = pattern.Text();
    size_t n = static_cast<size_t>(pattern.Length());
    std::string text;
    size_t i = 0;
    // Only a first '^' anchors the start and only a last '^' anchors the end; a '^' anywhere else
    // is copied as an ordinary character.
    if (n > 0 && p[0] == '^') {
        anchoredStart_ = true;
        i = 1;
    }
    while (i < n) {
        char c = p[i];
        // Control escapes become their characters, and \C and \Q expand to the stock patterns. Any
        // other escape keeps its backslash for EscapeSet, and a lone final backslash is copied as
        // is.
        if (c == '\\' && i + 1 < n) {
            char e = p[i + 1];
            i += 2;
            switch (e) {
            case 'f': text += '\f'; break;
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'C': text += kCommentPattern; break;
            case 'Q': text += kQuotedPattern; break;
            default: text += '\\'; text += e;
            }
        } else if (c == '^' && i == n - 1) {
            anchoredEnd_ = true;
            ++i;
        } else {
            text += c;
            ++i;
        }
    }
    // "" and "^" both give empty text and build no nodes.
    if (text.empty()) return;

    Compiler(text, nodes_, fault_, ignored_).Run();
    queue_.assign(4 * nodes_.size() + 1, 0);
    mark_.assign(nodes_.size(), 0);
    stamp_ = 0;
}

// Returns the length of the longest match beginning at p, or 0 when there is none or only an empty
// one. best is overwritten each time node 0 is reached, and positions only grow, so the last value
// is the longest.
int ARegex::LongestAt(const char* text, int len, int p) const {
    // queue_ holds the current states, the next states (each at most the node
    // count, as the step stamps admit a node once per step) and a stack for
    // following empty steps (each processed empty node pushes at most two).
    const int n = static_cast<int>(nodes_.size());
    int* curr = queue_.data();
    int* next = curr + n;
    int* stack = next + n;
    int best = 0;
    int currCount = 0;

    // node 0 records a match at pos before the mark check and is never marked, so later steps can
    // record again.
    auto closure = [&](int from, int pos, int* out, int& outCount) {
        int sp = 0;
        stack[sp++] = from;
        while (sp > 0) {
            int s = stack[--sp];
            if (s == 0) {
                best = pos - p;
                continue;
            }
            if (mark_[static_cast<size_t>(s)] == stamp_) continue;
            mark_[static_cast<size_t>(s)] = stamp_;
            const Node& node = nodes_[static_cast<size_t>(s)];
            if (node.kind == 0) {
                out[outCount++] = s;
            } else {
                stack[sp++] = node.next2;
                if (node.next1 != node.next2) stack[sp++] = node.next1;
            }
        }
    };
    // A stamp serves as a per-step visited flag without clearing mark_; only when it would
    // overflow is mark_ zeroed.
    auto newStep = [&]() {
        if (stamp_ == INT_MAX) {
            std::fill(mark_.begin(), mark_.end(), 0);
            stamp_ = 0;
        }
        ++stamp_;
    };

    newStep();
    closure(nodes_[0].next1, p, curr, currCount);
    // The walk stops as soon as no character node is alive: "ab" on "axyz" ends after the 'x' and
    // never reads "yz".
    for (int q = p; currCount > 0 && q < len; ++q) {
        char c = text[q];
        newStep();
        int nextCount = 0;
        for (int k = 0; k < currCount; ++k) {
            const Node& node = nodes_[static_cast<size_t>(curr[k])];
            if (node.set.Contains(c)) closure(node.next1, q + 1, next, nextCount);
        }
        std::swap(curr, next);
        currCount = nextCount;
    }
    return best;
}

// Tries start positions from left to right and keeps the first one with a non-empty match, so {0,
// 0} means no match.
StrRange& ARegex::Match(StrRange& out, const AString& text, int start, int end) const {
    out = {0, 0};
    if (!IsCompiled()) return out;
    int len = text.Length();
    // A negative start means 0, and a negative or too large end means the last character.
    if (start < 0) start = 0;
    if (end < 0 || end >= len) end = len - 1;
    // An anchored start tries only the position start.
    if (anchoredStart_ && end > start) end = start;
    for (int p = start; p <= end; ++p) {
        int m = LongestAt(text.Text(), len, p);
        // Checking only the longest match for the end anchor is enough: no match runs past len, so
        // a match ending at len is always the longest at its start.
        if (m > 0 && (!anchoredEnd_ || p + m == len)) {
            out = {p, m};
            break;
        }
    }
    return out;
}

StrRange ARegex::Match(const AString& text, int start, int end) const {
    StrRange r;
    Match(r, text, start, end);
    return r;
}
