#pragma once

#include <cstdint>
#include <string>

#include "foundation/variant.h"

namespace cexev {

using variant::Variant;

/// Handler of an operator or function row: argument count, arguments, out value.
using CExEvHandler = bool (*)(int32_t argc, const Variant* const* argv, Variant& out);

/// One row of the operator and function tables. The signature's first letter is the
/// result and is not matched; '?' accepts any kind, '*' accepts everything from there on.
struct CExEvRow {
    const char* name;
    const char* signature;
    const char* label;
    CExEvHandler handler;
};

/// Resolves names, functions and operators for an evaluator.
class CExEvCtx {
public:
    virtual ~CExEvCtx() = default;
    virtual bool IsIdentStart(char c);
    virtual bool IsIdentChar(char c);
    /// Knows "pi" (any letter case); any other name clears out and fails.
    virtual bool GetVariable(const char* name, Variant& out);
    virtual bool CallFunction(const char* name, int32_t argc, const Variant* const* argv,
                              Variant& out);
    virtual bool CallOperator(const char* name, int32_t argc, const Variant* const* argv,
                              Variant& out);
};

/// First matching row of the table (rows end with a null name), or null.
const CExEvRow* FindRow(const CExEvRow* table, const char* name, int32_t argc,
                        const Variant* const* argv);

/// The built-in operator and function tables, each ended by a row with a null name.
const CExEvRow* OperatorTable();
const CExEvRow* FunctionTable();

/// Precedence of a binary operator text (higher binds tighter); 0 for anything else.
int32_t OperatorPrecedence(const char* op);

/// One token of the evaluator's stack: the value holds the literal or the name; an
/// operator token names its text in op (a static string, so no token allocates for it).
class CExEv_Token : public Variant {
public:
    enum : int32_t {
        kStart = 0,
        kError = 1,
        kValue = 257,
        kName = 258,
        kOpen = 513,
        kClose = 514,
        kComma = 769,
        kOperator = 1025,
        kFunction = 1026,
    };
    int32_t type = kStart;
    const char* op = nullptr;
    CExEv_Token* next = nullptr;
};

/// Infix expression evaluator over Variant values. Reusable; not reentrant.
class CExEv : public CExEvCtx {
public:
    enum : int32_t {
        kOk = 0,
        kErrToken = 1,
        kErrMemory = 2,
        kErrUnknownName = 5,
        kErrSyntax = 6,
        kErrCall = 7,
        kErrUnary = 8,
        kErrParen = 9,
    };

    CExEv() = default;
    CExEv(const CExEv&) = delete;
    CExEv& operator=(const CExEv&) = delete;
    ~CExEv() override;

    /// Evaluates text (null reads as ""); returns the error code. On 0 out holds the
    /// result, otherwise out is empty.
    int32_t Evaluate(const char* text, Variant& out);
    /// The code of the last evaluation.
    int32_t GetError() const { return error_; }
    /// The operator whose operands did not combine in the last evaluation, or null.
    const char* FailedOperator() const { return failedOp_; }
    /// The context that resolves names, functions and operators; null restores this one.
    void SetContext(CExEvCtx* context) { context_ = context != nullptr ? context : this; }

private:
    void Reset();
    CExEv_Token* NewToken();
    void Release(CExEv_Token* token);
    void Push(CExEv_Token* token);
    CExEv_Token* Pop();
    bool ReadToken(CExEv_Token* token);
    bool ReadNumber(CExEv_Token* token);
    bool ReadQuoted(CExEv_Token* token, char quote);
    bool ReadEscape(const char*& p, char& out);
    void Fail(int32_t code);
    bool ApplyUnary();
    bool Reduce(int32_t mode, CExEv_Token* arriving);
    bool CallOp(CExEv_Token* op, CExEv_Token* left, CExEv_Token* right);
    bool CallFn(CExEv_Token* fn, CExEv_Token* arg);

    const char* position_ = nullptr;
    CExEv_Token* stack_ = nullptr;
    CExEv_Token* free_ = nullptr;
    CExEv_Token* pending_ = nullptr;
    int32_t error_ = kOk;
    const char* failedOp_ = nullptr;
    CExEvCtx* context_ = this;
    Variant result_;
    std::string scratch_;  // literal text being built; keeps its buffer between tokens
};

/// The evaluator of template conditions.
CExEv& theConditionEvaluator();
/// The evaluator of "$$SETVAR" arithmetic.
CExEv& theSetvarEvaluator();

}  // namespace cexev
