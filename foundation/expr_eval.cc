/*
 * Evaluates one expression text into a Variant by shift-reduce parsing over a linked stack of
 * tokens. Evaluate reads tokens in place one at a time and resolves names through the CExEvCtx, as
 * variables or, before '(', as functions. It applies unary operators as soon as their operand is
 * complete and calls Reduce when a binary operator, ')' or the end arrives; Reduce folds
 * operations whose precedence is not lower than the arriving one. Operators and functions are
 * picked from null-terminated tables by name and argument type letters. Tokens return to a free
 * list on Reset, the first error code wins, and an error clears the result.
 */
#include "foundation/expr_eval.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/foundation_state.h"

namespace cexev {

namespace {

// The value every letter case of "pi" yields; it has ten significant digits, not full double
// precision.
constexpr double kPi = 3.141592653;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The kinds unary plus accepts; strings and any other kind make it fail.
bool IsNumericKind(int32_t kind) {
    return kind == Variant::kBool || kind == Variant::kInt || kind == Variant::kUnsigned ||
           kind == Variant::kReal;
}

bool UnaryPlus(int32_t, const Variant* const* argv, Variant& out) {
    if (!IsNumericKind(argv[0]->GetKind())) return false;
    out.Assign(*argv[0]);
    return true;
}

bool UnaryMinus(int32_t, const Variant* const* argv, Variant& out) {
    const Variant& v = *argv[0];
    switch (v.GetKind()) {
    case Variant::kInt:
        // Negation goes through unsigned arithmetic so the most negative int wraps to itself
        // instead of overflowing: -(-2147483648) stays -2147483648.
        out.SetInt(static_cast<int32_t>(0u - static_cast<uint32_t>(v.GetInt())));
        return true;
    case Variant::kUnsigned: out.SetUnsigned(0u - v.GetUnsigned()); return true;
    case Variant::kReal: out.SetReal(-v.GetReal()); return true;
    // A bool negates to an int: true gives -1 and false gives 0.
    case Variant::kBool: out.SetInt(v.GetBool() != 0 ? -1 : 0); return true;
    default: return false;
    }
}

// Only integer kinds complement; bool, real and strings fail, which surfaces as kErrUnary.
bool UnaryBitNot(int32_t, const Variant* const* argv, Variant& out) {
    const Variant& v = *argv[0];
    if (v.GetKind() == Variant::kInt) {
        out.SetInt(~v.GetInt());
        return true;
    }
    if (v.GetKind() == Variant::kUnsigned) {
        out.SetUnsigned(~v.GetUnsigned());
        return true;
    }
    return false;
}

bool UnaryNot(int32_t, const Variant* const* argv, Variant& out) {
    const Variant& v = *argv[0];
    switch (v.GetKind()) {
    case Variant::kBool: out.SetBool(v.GetBool() == 0 ? 1 : 0); return true;
    case Variant::kInt: out.SetBool(v.GetInt() == 0 ? 1 : 0); return true;
    case Variant::kUnsigned: out.SetBool(v.GetUnsigned() == 0 ? 1 : 0); return true;
    case Variant::kReal: out.SetBool(v.GetReal() == 0.0 ? 1 : 0); return true;  // NaN: false
    default: return false;
    }
}

// Row "S?S": the left operand may be any kind and is turned into text, and the right one is a
// string, so 1 + "a" gives "1a". A null right string appends nothing.
bool AppendString(int32_t, const Variant* const* argv, Variant& out) {
    std::string text;
    argv[0]->ToText(text);
    const char* right = argv[1]->GetString();
    if (right != nullptr) text += right;
    out.SetString(text.c_str());
    return true;
}

// Row "SS?": the left operand is a string and the right one, of any kind, is turned into text, so
// "a" + 2 gives "a2".
bool AppendToString(int32_t, const Variant* const* argv, Variant& out) {
    const char* left = argv[0]->GetString();
    std::string right;
    argv[1]->ToText(right);
    std::string text = left != nullptr ? left : "";
    text += right;
    out.SetString(text.c_str());
    return true;
}

template <bool (*Op)(const Variant&, const Variant&, Variant&)>
bool Binary(int32_t, const Variant* const* argv, Variant& out) {
    return Op(*argv[0], *argv[1], out);
}

// Any argument that ToReal can convert is accepted; one it cannot convert makes the call fail with
// kErrCall.
bool Sinus(int32_t, const Variant* const* argv, Variant& out) {
    double x = 0.0;
    if (!argv[0]->ToReal(x)) return false;
    out.SetReal(std::sin(x));
    return true;
}

constexpr CExEvRow kOperators[] = {
    {"+", "??", "Unary plus", UnaryPlus},
    {"-", "??", "Unary minus", UnaryMinus},
    {"~", "??", "Unary bitnot", UnaryBitNot},
    {"!", "??", "Unary not", UnaryNot},
    {"+", "S?S", "Append string", AppendString},
    {"+", "SS?", "Append to string", AppendToString},
    {"*", "???", "Mul", Binary<Variant::Mul>},
    {"/", "???", "Div", Binary<Variant::Div>},
    {"%", "???", "Mod", Binary<Variant::Mod>},
    {"+", "???", "Add", Binary<Variant::Add>},
    {"-", "???", "Sub", Binary<Variant::Sub>},
    {"<<", "???", "Bitleft", Binary<Variant::Bitleft>},
    {">>", "???", "Bitright", Binary<Variant::Bitright>},
    {"<", "???", "LT", Binary<Variant::LT>},
    {">", "???", "GT", Binary<Variant::GT>},
    {"<=", "???", "LE", Binary<Variant::LE>},
    {">=", "???", "GE", Binary<Variant::GE>},
    {"==", "???", "EQ", Binary<Variant::EQ>},
    {"!=", "???", "NE", Binary<Variant::NE>},
    {"&", "???", "BitAnd", Binary<Variant::BitAnd>},
    {"^", "???", "BitXor", Binary<Variant::BitXor>},
    {"|", "???", "BitOr", Binary<Variant::BitOr>},
    {"&&", "???", "LogAnd", Binary<Variant::LogAnd>},
    {"||", "???", "LogOr", Binary<Variant::LogOr>},
    {nullptr, nullptr, nullptr, nullptr},
};

constexpr CExEvRow kFunctions[] = {
    {"sin", "R?", "Sinus", Sinus},
    {nullptr, nullptr, nullptr, nullptr},
};

struct Precedence {
    const char* op;
    int32_t level;
};

// A higher level binds tighter; the unary operators are absent and so rank 0.
constexpr Precedence kPrecedence[] = {
    {"*", 10}, {"/", 10}, {"%", 10}, {"+", 9},  {"-", 9},  {"<<", 8},
    {">>", 8}, {"<", 7},  {">", 7},  {"<=", 7}, {">=", 7}, {"==", 6},
    {"!=", 6}, {"&", 5},  {"^", 4},  {"|", 3},  {"&&", 2}, {"||", 1},
};

// Operator texts, longer ones before their prefixes so the first match is the longest.
constexpr const char* kOperatorTexts[] = {
    "!=", "!", "%",  "&&", "&",  "*", "+", "-",  "/", "<<",
    "<=", "<", "==", ">>", ">=", ">", "^", "||", "|", "~",
};

bool SignatureMatches(const char* row, int32_t argc, const Variant* const* argv) {
    // row[0] is the result letter and is not compared.
    for (int32_t i = 0;; ++i) {
        char r = row[i + 1];
        if (r == '*') return true;
        if (r == '\0' || i == argc) return r == '\0' && i == argc;
        if (r != '?' && r != argv[i]->TypeLetter()) return false;
    }
}

// Why Reduce was called: a ')' arrived, the text ended, or a binary operator arrived and may have
// to wait on the stack.
enum ReduceMode { kClose, kEnd, kOperatorMode };

}  // namespace

const CExEvRow* OperatorTable() { return kOperators; }
const CExEvRow* FunctionTable() { return kFunctions; }

// Linear search; null or unknown text gives 0, the lowest level, so every operation above it folds
// first.
int32_t OperatorPrecedence(const char* op) {
    if (op == nullptr) return 0;
    for (const Precedence& p : kPrecedence) {
        if (std::strcmp(p.op, op) == 0) return p.level;
    }
    return 0;
}

// Returns the first row in table order whose name and signature both match, or null.
const CExEvRow* FindRow(const CExEvRow* table, const char* name, int32_t argc,
                        const Variant* const* argv) {
    if (name == nullptr) return nullptr;
    for (const CExEvRow* row = table; row->name != nullptr; ++row) {
        if (std::strcmp(row->name, name) == 0 && SignatureMatches(row->signature, argc, argv)) {
            return row;
        }
    }
    return nullptr;
}

bool CExEvCtx::IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// After the first letter a name may go on with digits, '.', ':' and '?', so "a.b:c" is one name.
// The '\0' test is needed because strchr also finds the terminator of its set.
bool CExEvCtx::IsIdentChar(char c) {
    return IsIdentStart(c) || (c != '\0' && std::strchr("0123456789.:?", c) != nullptr);
}

bool CExEvCtx::GetVariable(const char* name, Variant& out) {
    // "pi" in any letter case: c | 0x20 maps exactly 'P' and 'p' to 'p'.
    if (name != nullptr && (name[0] | 0x20) == 'p' && (name[1] | 0x20) == 'i' && name[2] == '\0') {
        out.SetReal(kPi);
        return true;
    }
    // An unknown name leaves out empty, and the false makes Evaluate fail with kErrUnknownName.
    out.Clear();
    return false;
}

// The Clear gives each handler an empty out to fill; a missing row and a failing handler both
// return false.
bool CExEvCtx::CallFunction(const char* name, int32_t argc, const Variant* const* argv,
                            Variant& out) {
    const CExEvRow* row = FindRow(kFunctions, name, argc, argv);
    if (row == nullptr) return false;
    out.Clear();
    return row->handler(argc, argv, out);
}

bool CExEvCtx::CallOperator(const char* name, int32_t argc, const Variant* const* argv,
                            Variant& out) {
    const CExEvRow* row = FindRow(kOperators, name, argc, argv);
    if (row == nullptr) return false;
    out.Clear();
    return row->handler(argc, argv, out);
}

// Reset first returns every token still on the stack or pending to the free list, so deleting that
// list frees them all.
CExEv::~CExEv() {
    Reset();
    while (free_ != nullptr) {
        CExEv_Token* t = free_;
        free_ = t->next;
        delete t;
    }
}

// Tokens of the previous evaluation go back to the free list, so evaluations in a
// steady state allocate no tokens at all.
void CExEv::Reset() {
    while (stack_ != nullptr) Release(Pop());
    // A token that was read but not pushed, left behind by an error or by the end of the text, is
    // reclaimed here.
    if (pending_ != nullptr) {
        Release(pending_);
        pending_ = nullptr;
    }
    error_ = kOk;
    failedOp_ = nullptr;
    result_.Clear();
}

// Reused tokens come back already cleared by Release; only the type, op and link are set here.
CExEv_Token* CExEv::NewToken() {
    CExEv_Token* t = free_;
    if (t != nullptr) {
        free_ = t->next;
    } else {
        t = new CExEv_Token;
    }
    t->type = CExEv_Token::kStart;
    t->op = nullptr;
    t->next = nullptr;
    return t;
}

void CExEv::Release(CExEv_Token* token) {
    token->Clear();
    token->type = CExEv_Token::kStart;
    token->op = nullptr;
    token->next = free_;
    free_ = token;
}

// Once pushed, a token belongs to the stack; clearing pending_ keeps Reset from releasing it
// twice.
void CExEv::Push(CExEv_Token* token) {
    if (token == pending_) pending_ = nullptr;
    token->next = stack_;
    stack_ = token;
}

CExEv_Token* CExEv::Pop() {
    CExEv_Token* t = stack_;
    if (t != nullptr) {
        stack_ = t->next;
        t->next = nullptr;
    }
    return t;
}

// Only the first error is kept; later failures in the same evaluation are ignored.
void CExEv::Fail(int32_t code) {
    if (error_ == kOk) error_ = code;
}

bool CExEv::ReadEscape(const char*& p, char& out) {
    // p is at the backslash.
    switch (p[1]) {
    case '\\': out = '\\'; break;
    case '\'': out = '\''; break;
    case '"': out = '"'; break;
    case 't': out = '\t'; break;
    case 'n': out = '\n'; break;
    case 'r': out = '\r'; break;
    case 'b': out = '\b'; break;
    case 'a': out = '\a'; break;
    default: return false;
    }
    p += 2;
    return true;
}

// Reads digits with at most one '.', then an optional e or E, a sign and up to three exponent
// digits. "1.5e3" gives the real 1500 and "42" gives the int 42. A fourth exponent digit is left
// for the next token, which then fails as a value right after a value.
bool CExEv::ReadNumber(CExEv_Token* token) {
    const char* start = position_;
    const char* p = start;
    bool dot = false;
    while (IsDigit(*p) || (*p == '.' && !dot)) {
        if (*p == '.') dot = true;
        ++p;
    }
    const char* mantissa_end = p;
    bool real = dot;
    bool exponent_digits = false;
    bool negative_exponent = false;
    if (*p == 'e' || *p == 'E') {
        real = true;
        ++p;
        if (*p == '+' || *p == '-') {
            negative_exponent = *p == '-';
            ++p;
        }
        for (int n = 0; n < 3 && IsDigit(*p); ++n, ++p) exponent_digits = true;
    }
    position_ = p;
    token->type = CExEv_Token::kValue;
    if (real) {
        // An exponent without digits converts as the mantissa alone ("1e" is 1.0).
        const char* end = exponent_digits ? p : mantissa_end;
        double value = 0.0;
        auto res = std::from_chars(start, end, value, std::chars_format::general);
        // A result outside the range of double becomes 0 when the exponent was negative and
        // HUGE_VAL otherwise, instead of failing.
        if (res.ec == std::errc::result_out_of_range) {
            value = negative_exponent ? 0.0 : HUGE_VAL;
        } else if (res.ec != std::errc()) {
            return false;
        }
        token->SetReal(value);
        return true;
    }
    // Decimal digits saturate at the int32 maximum, as strtol does.
    int64_t value = 0;
    for (const char* d = start; d < mantissa_end; ++d) {
        value = value * 10 + (*d - '0');
        if (value > 2147483647) value = 2147483647;
    }
    token->SetInt(static_cast<int32_t>(value));
    return true;
}

// A single-quoted character gives its code as an int through signed char, so '\n' gives 10 and a
// byte above 127 gives a negative number. Double quotes collect characters and escapes until the
// closing quote; a missing closing quote or an unknown escape fails.
bool CExEv::ReadQuoted(CExEv_Token* token, char quote) {
    const char* p = position_ + 1;
    scratch_.clear();
    if (quote == '\'') {
        char c = *p;
        if (c == '\0') return false;
        if (c == '\\') {
            if (!ReadEscape(p, c)) return false;
        } else {
            ++p;
        }
        if (*p != '\'') return false;
        position_ = p + 1;
        token->type = CExEv_Token::kValue;
        token->SetInt(static_cast<int32_t>(static_cast<signed char>(c)));
        return true;
    }
    while (*p != '"') {
        if (*p == '\0') return false;
        if (*p == '\\') {
            char c = 0;
            if (!ReadEscape(p, c)) return false;
            scratch_.push_back(c);
        } else {
            scratch_.push_back(*p++);
        }
    }
    position_ = p + 1;
    token->type = CExEv_Token::kValue;
    token->SetString(scratch_.c_str());
    return true;
}

// Whitespace is skipped first, and the end of the text comes back as a kStart token, which
// Evaluate treats as the end. Names follow the context's letter rules and operators the
// longest-first list; any other character fails.
bool CExEv::ReadToken(CExEv_Token* token) {
    const char* p = position_;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    position_ = p;
    char c = *p;
    switch (c) {
    case '\0': token->type = CExEv_Token::kStart; return true;
    case '(':
        token->type = CExEv_Token::kOpen;
        ++position_;
        return true;
    case ')':
        token->type = CExEv_Token::kClose;
        ++position_;
        return true;
    case ',':
        token->type = CExEv_Token::kComma;
        ++position_;
        return true;
    case '\'':
    case '"': return ReadQuoted(token, c);
    default: break;
    }
    if (IsDigit(c)) return ReadNumber(token);
    if (context_->IsIdentStart(c)) {
        const char* end = p + 1;
        while (*end != '\0' && context_->IsIdentChar(*end)) ++end;
        scratch_.assign(p, static_cast<size_t>(end - p));
        position_ = end;
        token->type = CExEv_Token::kName;
        token->SetString(scratch_.c_str());
        return true;
    }
    for (const char* op : kOperatorTexts) {
        size_t n = std::strlen(op);
        if (std::strncmp(p, op, n) == 0) {
            position_ = p + n;
            token->type = CExEv_Token::kOperator;
            token->op = op;
            return true;
        }
    }
    return false;
}

// With no left operand the right one goes alone as argument 0 and the call is unary. failedOp_
// keeps the first operator that failed, and the result stays in result_ for the caller to move.
bool CExEv::CallOp(CExEv_Token* op, CExEv_Token* left, CExEv_Token* right) {
    const Variant* argv[2] = {left, right};
    int32_t argc = left != nullptr ? 2 : 1;
    if (left == nullptr) argv[0] = right;
    if (!context_->CallOperator(op->op, argc, argv, result_)) {
        if (failedOp_ == nullptr) failedOp_ = op->op;
        Fail(argc == 2 ? kErrCall : kErrUnary);
        return false;
    }
    return true;
}

// A null arg calls the function with no arguments, as for "f()". On success the function token
// takes the result and becomes a value in place.
bool CExEv::CallFn(CExEv_Token* fn, CExEv_Token* arg) {
    const Variant* argv[1] = {arg};
    if (!context_->CallFunction(fn->GetString(), arg != nullptr ? 1 : 0, argv, result_)) {
        Fail(kErrCall);
        return false;
    }
    static_cast<Variant&>(*fn) = std::move(result_);
    fn->type = CExEv_Token::kValue;
    return true;
}

// A unary operator applies to the operand right behind it, before any binary
// operator sees that operand: "-2 + 3" is 1 and "!1 && 0" is false.
bool CExEv::ApplyUnary() {
    // Each round looks at the top value and the operator under it; the operator is unary only when
    // no value lies below it. Looping applies stacked unary operators from the inside out: "!-1"
    // first gives -1 and then false.
    for (;;) {
        CExEv_Token* top = stack_;
        CExEv_Token* op = top->next;
        if (top->type != CExEv_Token::kValue || op == nullptr ||
            op->type != CExEv_Token::kOperator ||
            (op->next != nullptr && op->next->type == CExEv_Token::kValue)) {
            return true;
        }
        if (!CallOp(op, nullptr, top)) return false;
        Release(Pop());
        static_cast<Variant&>(*op) = std::move(result_);
        op->type = CExEv_Token::kValue;
    }
}

// With limit 0 (after ')' or at the end) every pending operation folds. With an arriving operator,
// folding stops at an operator of strictly lower precedence, where the arriving one is pushed.
// Equal levels fold, so "8-3-2" computes 8-3 first and gives 3. In "1+2*3", '*' (10) finds '+' (9)
// below and is pushed; at the end 2*3 and then 1+6 give 7.
bool CExEv::Reduce(int32_t mode, CExEv_Token* arriving) {
    int32_t limit = mode == kOperatorMode ? OperatorPrecedence(arriving->op) : 0;
    for (;;) {
        CExEv_Token* top = stack_;
        if (top == nullptr) {
            Fail(kErrToken);
            return false;
        }
        CExEv_Token* below = top->next;
        if (below == nullptr) {
            if (mode == kOperatorMode) {
                Push(arriving);
                return true;
            }
            Fail(kErrToken);
            return false;
        }
        if (top->type == CExEv_Token::kFunction) {
            if (mode != kClose) {
                Fail(kErrSyntax);
                return false;
            }
            return CallFn(top, nullptr);
        }
        if (top->type != CExEv_Token::kValue) {
            Fail(kErrSyntax);
            return false;
        }
        switch (below->type) {
        case CExEv_Token::kOperator: {
            CExEv_Token* left = below->next;
            if (left != nullptr && left->type == CExEv_Token::kValue) {
                if (limit > OperatorPrecedence(below->op)) {
                    Push(arriving);
                    return true;
                }
                // The result goes into the left operand's token, which stays in place as a value;
                // the right operand and the operator are released.
                if (!CallOp(below, left, top)) return false;
                Release(Pop());
                Release(Pop());
                static_cast<Variant&>(*left) = std::move(result_);
            } else {
                // An operator with no value below it is unary, and its result replaces the
                // operator token.
                if (!CallOp(below, nullptr, top)) return false;
                Release(Pop());
                static_cast<Variant&>(*below) = std::move(result_);
                below->type = CExEv_Token::kValue;
            }
            continue;
        }
        case CExEv_Token::kOpen:
            // A ')' closes only the nearest '(': the value moves down over the released '(' and
            // folding stops.
            if (mode == kClose) {
                CExEv_Token* value = Pop();
                Release(Pop());
                Push(value);
                return true;
            }
            // A '(' is still open when the text ends.
            if (mode == kEnd) {
                Fail(kErrParen);
                return false;
            }
            // An arriving operator does not fold across '(': the part in parentheses waits for its
            // ')'.
            Push(arriving);
            return true;
        case CExEv_Token::kFunction:
            // The value on top is the function's single argument; after the call the function
            // token holds the result.
            if (mode == kClose) {
                if (!CallFn(below, top)) return false;
                Release(Pop());
                return true;
            }
            if (mode == kOperatorMode) {
                Push(arriving);
                return true;
            }
            Fail(kErrSyntax);
            return false;
        case CExEv_Token::kStart:
            if (mode == kEnd) return true;
            if (mode == kOperatorMode) {
                Push(arriving);
                return true;
            }
            Fail(kErrSyntax);
            return false;
        default: Fail(kErrSyntax); return false;
        }
    }
}

// Each call starts from Reset, so a previous error or result never carries over; the return value
// is kOk or the first error code.
int32_t CExEv::Evaluate(const char* text, Variant& out) {
    Reset();
    out.Clear();
    // The text is read in place: evaluation ends before the caller gets control back,
    // so no copy is needed (and the out-of-memory code 2 cannot arise).
    position_ = text != nullptr ? text : "";
    // The start token at the bottom is where Reduce stops for kEnd, and a complete result must sit
    // directly on it.
    CExEv_Token* start = NewToken();
    start->type = CExEv_Token::kStart;
    Push(start);
    bool done = false;
    while (!done && error_ == kOk) {
        CExEv_Token* token = NewToken();
        // pending_ marks the token until it is pushed or released, so an early break still
        // reclaims it at the next Reset.
        pending_ = token;
        if (!ReadToken(token)) {
            Fail(kErrToken);
            break;
        }
        CExEv_Token* top = stack_;
        // A name is resolved only once the next token shows its use. Followed by '(', it becomes a
        // function token and the '(' is dropped, since the function token stands for it until ')'.
        if (top->type == CExEv_Token::kName) {
            if (token->type == CExEv_Token::kOpen) {
                top->type = CExEv_Token::kFunction;
                pending_ = nullptr;
                Release(token);
                continue;
            }
            if (!context_->GetVariable(top->GetString(), result_)) {
                Fail(kErrUnknownName);
                break;
            }
            static_cast<Variant&>(*top) = std::move(result_);
            top->type = CExEv_Token::kValue;
        }
        // Applying unary operators here, once the value on top is final, makes them bind tighter
        // than any binary operator.
        if (top->type == CExEv_Token::kValue && !ApplyUnary()) break;
        top = stack_;
        int32_t t = top->type;
        // These are the tokens after which an operand is expected; a value arriving anywhere else,
        // as in "2 3", is a syntax error.
        bool operand_place = t == CExEv_Token::kStart || t == CExEv_Token::kOpen ||
                             t == CExEv_Token::kOperator || t == CExEv_Token::kFunction ||
                             t == CExEv_Token::kComma;
        switch (token->type) {
        case CExEv_Token::kValue:
        case CExEv_Token::kName:
        case CExEv_Token::kOpen:
            if (operand_place)
                Push(token);
            else
                Fail(kErrSyntax);
            break;
        case CExEv_Token::kClose:
            // A ')' may follow a value, or directly follow a function for the empty call "f()".
            if (t == CExEv_Token::kValue || t == CExEv_Token::kFunction) {
                pending_ = nullptr;
                Release(token);
                Reduce(kClose, nullptr);
            } else {
                Fail(kErrSyntax);
            }
            break;
        case CExEv_Token::kOperator:
            // Reduce is needed only when a complete "value operator value" is waiting; otherwise
            // the operator is pushed as binary.
            if (t == CExEv_Token::kValue) {
                CExEv_Token* below = top->next;
                if (below != nullptr && below->type == CExEv_Token::kOperator &&
                    below->next != nullptr && below->next->type == CExEv_Token::kValue) {
                    Reduce(kOperatorMode, token);
                } else {
                    Push(token);
                }
            } else if (operand_place) {
                Push(token);  // a unary operator, also right behind another operator
            } else {
                Fail(kErrSyntax);
            }
            break;
        case CExEv_Token::kComma: {
            CExEv_Token* below = top->next;
            // A comma is accepted only after a value that sits directly on a function or on
            // another comma.
            if (t == CExEv_Token::kValue && below != nullptr &&
                (below->type == CExEv_Token::kComma || below->type == CExEv_Token::kFunction)) {
                Push(token);
            } else {
                Fail(kErrSyntax);
            }
            break;
        }
        default:  // end of text
            done = true;
            // The end must follow a value, so "1 +" and "" fail.
            if (t != CExEv_Token::kValue) {
                Fail(kErrSyntax);
                break;
            }
            if (!Reduce(kEnd, nullptr)) break;
            top = stack_;
            // After folding, the stack must hold exactly the result over the start token; any
            // other shape is a token error.
            if (top == nullptr || top->type != CExEv_Token::kValue || top->next == nullptr ||
                top->next->type != CExEv_Token::kStart || top->next->next != nullptr) {
                Fail(kErrToken);
                break;
            }
            out = std::move(static_cast<Variant&>(*top));
            break;
        }
    }
    // Whatever failed, the caller gets an empty out together with the code.
    if (error_ != kOk) out.Clear();
    return error_;
}

// Two separate evaluators held in theFoundationState(), each with its own token stack, free list
// and scratch text.
CExEv& theConditionEvaluator() { return theFoundationState().conditionEvaluator; }

CExEv& theSetvarEvaluator() { return theFoundationState().setvarEvaluator; }

}  // namespace cexev
