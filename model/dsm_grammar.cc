// Productions below the file level: characteristics, members, behaviour,
// pragmas, literal texts, events, foreign definitions and instances.

#include <charconv>
#include <memory>

#include "foundation/engine_vars.h"
#include "foundation/messages.h"
#include "foundation/varmgr.h"
#include "model/dsm_model.h"
#include "model/dsm_parser.h"
#include "model/dsm_scanner.h"
#include "model/model_loader.h"

namespace {

AString LineText(int value) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    *r.ptr = '\0';
    return AString(buf);
}

}  // namespace

void DsmParser::ParseCharacteristics(DsmModelObj* element) {
    if (!Expect(Kind(), kDsmLeftBracket)) return;
    int kind = Next();
    if (kind == kDsmRightBracket) return;
    for (;;) {
        // At the end of the file the caller's next test reports.
        if (kind == kDsmEof) return;
        if (!ExpectIdentifier(kind)) return;
        const AString name = Text();
        if (name == "uid") theVarMgr().SetVar(evar::kDsmHasUids, "true");
        kind = Next();
        if (!Expect(kind, kDsmEqual, kDsmComma, kDsmRightBracket)) return;
        const bool hasValue = kind == kDsmEqual;
        bool isText = false;
        AString value("true");
        if (hasValue) {
            kind = Next();
            if (!Expect(kind, kDsmIdentifier, kDsmStrLiteral, kDsmDoubleLBrace)) return;
            if (kind == kDsmDoubleLBrace) {
                isText = true;
                kind = Next();
                if (!Expect(kind, kDsmMultilineText)) return;
            }
            value = Text();
        }
        const IStr key(name);
        if (element->NamedString(key)) {
            ReportWarning("The characteristic '%s' is redundantly defined (line %s of obj model).",
                          name, LineText(Line()));
        } else {
            element->PutNamedString(key, value);
        }
        if (hasValue) {
            if (isText) {
                kind = Next();
                if (!Expect(kind, kDsmDoubleRBrace)) return;
            }
            kind = Next();
            if (!Expect(kind, kDsmComma, kDsmRightBracket)) return;
        }
        if (kind == kDsmRightBracket) return;
        kind = Next();
        if (kind == kDsmRightBracket) return;
    }
}

// One or two words after a colon: a single word is the kind (type "simple"), of
// two the first is the type. Answers the token after the words.
int DsmParser::ParseTypeWords(DsmObjWithType* member, int kind) {
    if (!Expect(kind, kDsmIdentifier, kDsmStrLiteral, kDsmMapping)) return kind;
    AString first = Text();
    kind = Next();
    if (kind == kDsmIdentifier || kind == kDsmStrLiteral) {
        member->type = first;
        member->kind = IStr(TokenChars());
        kind = Next();
    } else {
        member->kind = IStr(first);
        member->type = "simple";
    }
    return kind;
}

void DsmParser::ParseAttribute(DsmClass* owner, const AString& name) {
    std::unique_ptr<DsmClassAttr> attr(new DsmClassAttr);
    attr->name = IStr(name);
    Stamp(attr.get());
    int kind = ParseTypeWords(attr.get(), Next());
    if (!Expect(kind, kDsmEqual, kDsmLeftBracket, kDsmSemi)) return;
    if (kind == kDsmEqual) {
        kind = Next();
        if (!Expect(kind, kDsmStrLiteral, kDsmDoubleLBrace)) return;
        if (kind == kDsmDoubleLBrace) {
            kind = Next();
            if (!Expect(kind, kDsmMultilineText)) return;
            attr->initValue = Text();
            kind = Next();
            if (!Expect(kind, kDsmDoubleRBrace)) return;
        } else {
            attr->initValue = Text();
        }
        kind = Next();
    }
    if (!Expect(kind, kDsmLeftBracket, kDsmSemi)) return;
    if (kind == kDsmLeftBracket) {
        ParseCharacteristics(attr.get());
        kind = Next();
    }
    if (!Expect(kind, kDsmSemi)) return;
    owner->AddAttribute(attr.release());
}

DsmFunction* DsmParser::ParseFunction(const AString& name) {
    std::unique_ptr<DsmFunction> fn(new DsmFunction);
    fn->name = IStr(name);
    Stamp(fn.get());

    int kind = Next();
    if (!Expect(kind, kDsmIdentifier, kDsmStrLiteral, kDsmRightParen)) return nullptr;
    while (kind == kDsmIdentifier || kind == kDsmStrLiteral) {
        std::unique_ptr<DsmFunctionParam> param(new DsmFunctionParam);
        param->name = IStr(TokenChars());
        Stamp(param.get());
        kind = Next();
        if (!Expect(kind, kDsmColon)) return nullptr;
        kind = ParseTypeWords(param.get(), Next());
        if (!Expect(kind, kDsmEqual, kDsmLeftBracket, kDsmComma, kDsmRightParen)) return nullptr;
        if (kind == kDsmEqual) {
            kind = Next();
            if (!Expect(kind, kDsmStrLiteral, kDsmIdentifier, kDsmDoubleLBrace)) return nullptr;
            if (kind == kDsmDoubleLBrace) {
                kind = Next();
                if (!Expect(kind, kDsmMultilineText)) return nullptr;
                param->defaultValue = Text();
                kind = Next();
                if (!Expect(kind, kDsmDoubleRBrace)) return nullptr;
            } else {
                param->defaultValue = Text();
            }
            kind = Next();
        }
        if (kind == kDsmLeftBracket) {
            ParseCharacteristics(param.get());
            kind = Next();
        }
        if (!Expect(kind, kDsmComma, kDsmRightParen)) return nullptr;
        param->owner = fn.get();
        fn->params.Append(param.release());
        if (kind == kDsmComma) {
            kind = Next();
            if (!Expect(kind, kDsmIdentifier, kDsmStrLiteral, kDsmRightParen)) return nullptr;
        }
    }
    if (!Expect(kind, kDsmRightParen)) return nullptr;
    kind = Next();
    if (!Expect(kind, kDsmColon, kDsmLeftBracket, kDsmDoubleLBrace, kDsmSemi)) return nullptr;
    if (kind == kDsmColon) {
        auto* rtype = new DsmFunctionReturnType;
        fn->SetReturnType(rtype);
        kind = ParseTypeWords(rtype, Next());
    }
    if (!Expect(kind, kDsmLeftBracket, kDsmDoubleLBrace, kDsmSemi)) return nullptr;
    if (kind == kDsmLeftBracket) {
        ParseCharacteristics(fn.get());
        kind = Next();
    }
    if (!Expect(kind, kDsmDoubleLBrace, kDsmSemi)) return nullptr;
    if (kind == kDsmDoubleLBrace) {
        kind = Next();
        if (!Expect(kind, kDsmMultilineText)) return nullptr;
        fn->body = Text();
        fn->ClearVariables();
        kind = Next();
        if (!Expect(kind, kDsmDoubleRBrace)) return nullptr;
        kind = Next();
        if (!Expect(kind, kDsmSemi)) return nullptr;
    }
    return fn.release();
}

DsmState* DsmParser::ParseState() {
    int kind = Next();
    if (!Expect(kind, kDsmIdentifier)) return nullptr;
    std::unique_ptr<DsmState> state(new DsmState);
    state->name = IStr(TokenChars());
    Stamp(state.get());
    kind = Next();
    if (!Expect(kind, kDsmIdentifier, kDsmAction, kDsmEnd)) return nullptr;
    while (kind != kDsmEnd) {
        if (kind == kDsmIdentifier) ParseTransition(state.get());
        else ParseAction(state.get());
        if (!ok) return nullptr;
        kind = Next();
        if (!Expect(kind, kDsmIdentifier, kDsmAction, kDsmEnd)) return nullptr;
    }
    kind = Next();
    if (!Expect(kind, kDsmLeftBracket, kDsmSemi)) return nullptr;
    if (kind == kDsmLeftBracket) {
        ParseCharacteristics(state.get());
        kind = Next();
        if (!Expect(kind, kDsmSemi)) return nullptr;
    }
    return state.release();
}

void DsmParser::ParseTransition(DsmState* state) {
    if (!Expect(Kind(), kDsmIdentifier)) return;
    std::unique_ptr<DsmStateTx> tx(new DsmStateTx);
    Stamp(tx.get());
    tx->SetEvent(TokenChars());
    int kind = Next();
    if (!Expect(kind, kDsmRightArrow)) return;
    kind = Next();
    if (!Expect(kind, kDsmIdentifier)) return;
    tx->SetTargetState(TokenChars());
    kind = Next();
    if (!Expect(kind, kDsmSemi, kDsmLeftBracket)) return;
    if (kind == kDsmLeftBracket) {
        ParseCharacteristics(tx.get());
        kind = Next();
        if (!Expect(kind, kDsmSemi)) return;
    }
    tx->owner = state;
    state->transitions.Append(tx.release());
}

void DsmParser::ParseAction(DsmState* state) {
    if (!Expect(Kind(), kDsmAction)) return;
    if (state->action) {
        ReportError(AString("Action already defined for this State - line ") + LineText(Line()) +
                    ".");
        ok = 0;
        return;
    }
    std::unique_ptr<DsmStateAction> action(new DsmStateAction);
    Stamp(action.get());
    int kind = Next();
    if (!Expect(kind, kDsmColon)) return;
    kind = Next();
    if (!Expect(kind, kDsmIdentifier)) return;
    action->name = IStr(TokenChars());
    kind = Next();
    if (!Expect(kind, kDsmLeftBracket, kDsmDoubleLBrace, kDsmSemi)) return;
    if (kind == kDsmLeftBracket) {
        ParseCharacteristics(action.get());
        kind = Next();
    }
    if (!Expect(kind, kDsmDoubleLBrace, kDsmSemi)) return;
    if (kind == kDsmDoubleLBrace) {
        kind = Next();
        if (!Expect(kind, kDsmMultilineText)) return;
        action->body = Text();
        action->ClearVariables();
        kind = Next();
        if (!Expect(kind, kDsmDoubleRBrace)) return;
        kind = Next();
    }
    if (!Expect(kind, kDsmSemi)) return;
    state->SetAction(action.release());
}

DsmProcess* DsmParser::ParseProcess() {
    int kind = Next();
    if (!Expect(kind, kDsmIdentifier)) return nullptr;
    std::unique_ptr<DsmProcess> process(new DsmProcess);
    process->name = IStr(TokenChars());
    Stamp(process.get());
    kind = Next();
    if (!Expect(kind, kDsmFlow, kDsmEnd)) return nullptr;
    while (kind == kDsmFlow) {
        DsmProcessFlow* flow = ParseFlow();
        if (!flow) return nullptr;
        process->flows.Append(flow);
        kind = Next();
        if (!Expect(kind, kDsmFlow, kDsmEnd)) return nullptr;
    }
    kind = Next();
    if (!Expect(kind, kDsmLeftBracket, kDsmSemi)) return nullptr;
    if (kind == kDsmLeftBracket) {
        ParseCharacteristics(process.get());
        kind = Next();
        if (!Expect(kind, kDsmSemi)) return nullptr;
    }
    return process.release();
}

DsmProcessFlow* DsmParser::ParseFlow() {
    int kind = Next();
    if (!Expect(kind, kDsmIdentifier)) return nullptr;
    std::unique_ptr<DsmProcessFlow> flow(new DsmProcessFlow);
    flow->name = IStr(TokenChars());
    Stamp(flow.get());
    kind = Next();
    if (!Expect(kind, kDsmFrom, kDsmTo)) return nullptr;
    flow->direction = kind == kDsmFrom ? DsmProcessFlow::kInflow : DsmProcessFlow::kOutflow;
    kind = Next();
    if (!Expect(kind, kDsmIdentifier)) return nullptr;
    flow->srcDestName = Text();
    kind = Next();
    if (!Expect(kind, kDsmLeftBracket, kDsmSemi)) return nullptr;
    if (kind == kDsmLeftBracket) {
        ParseCharacteristics(flow.get());
        kind = Next();
        if (!Expect(kind, kDsmSemi)) return nullptr;
    }
    return flow.release();
}

DsmPragma* DsmParser::ParsePragma() {
    if (!Expect(Kind(), kDsmPragma)) return nullptr;
    int kind = Next();
    if (!Expect(kind, kDsmIdentifier)) return nullptr;
    std::unique_ptr<DsmPragma> pragma(new DsmPragma(IStr(TokenChars())));
    Stamp(pragma.get());
    kind = Next();
    if (!Expect(kind, kDsmLeftParen, kDsmLeftBracket, kDsmSemi)) return nullptr;
    if (kind == kDsmLeftParen) {
        kind = Next();
        while (kind != kDsmRightParen) {
            if (!Expect(kind, kDsmIdentifier, kDsmStrLiteral)) return nullptr;
            pragma->AddValue(TokenChars());
            kind = Next();
            if (kind == kDsmComma) kind = Next();
        }
        kind = Next();
    }
    if (!Expect(kind, kDsmLeftBracket, kDsmSemi)) return nullptr;
    if (kind == kDsmLeftBracket) {
        ParseCharacteristics(pragma.get());
        kind = Next();
    }
    if (!Expect(kind, kDsmSemi)) return nullptr;
    return pragma.release();
}

void DsmParser::ApplyDisableRule(DsmPragma* pragma) {
    if (!(pragma->name.Str() == "disable_rule")) return;
    TIterator<DsmStringValue> it = pragma->Values();
    for (DsmStringValue* v = it.First(); v; v = it.Next()) {
        if (v->value == "unique_obj_names") uniqueObjNames = 0;
        else if (v->value == "unique_attr_names") uniqueAttrNames = 0;
        else if (v->value == "parent_obj_in_model") parentObjInModel = 0;
        else if (v->value == "foreign_typedef_usage") foreignTypedefUsage = 0;
    }
}

DsmLiteralText* DsmParser::ParseLiteral() {
    if (!Expect(Kind(), kDsmLiteral)) return nullptr;
    int kind = Next();
    if (!Expect(kind, kDsmIdentifier)) return nullptr;
    std::unique_ptr<DsmLiteralText> literal(new DsmLiteralText);
    literal->name = IStr(TokenChars());
    Stamp(literal.get());
    kind = Next();
    if (!Expect(kind, kDsmLeftBracket, kDsmDoubleLBrace)) return nullptr;
    if (kind == kDsmLeftBracket) {
        ParseCharacteristics(literal.get());
        kind = Next();
    }
    if (!Expect(kind, kDsmDoubleLBrace)) return nullptr;
    kind = Next();
    if (!Expect(kind, kDsmMultilineText)) return nullptr;
    literal->SetText(TokenChars());
    kind = Next();
    if (!Expect(kind, kDsmDoubleRBrace)) return nullptr;
    kind = Next();
    if (!Expect(kind, kDsmSemi)) return nullptr;
    return literal.release();
}

void DsmParser::ParseEvents(DsmClass* owner) {
    if (!Expect(Kind(), kDsmEvents)) return;
    int kind = Next();
    if (!Expect(kind, kDsmColon)) return;
    kind = Next();
    while (kind != kDsmSemi) {
        if (!Expect(kind, kDsmIdentifier)) return;
        auto* event = new DsmEvent(IStr(TokenChars()));
        if (owner) {
            event->owner = owner;
            owner->events.Append(event);
        } else {
            model->events.Append(event);
        }
        kind = Next();
        if (kind == kDsmComma) kind = Next();
    }
}

void DsmParser::ParseForeign() {
    if (!Expect(Kind(), kDsmForeign)) return;
    int kind = Next();
    if (!Expect(kind, kDsmIdentifier)) return;
    std::unique_ptr<DsmForeignDef> def(new DsmForeignDef(IStr(TokenChars()), ""));
    Stamp(def.get());
    kind = Next();
    if (kind == kDsmLeftBracket) {
        ParseCharacteristics(def.get());
        kind = Next();
    }
    if (!Expect(kind, kDsmSemi)) return;
    model->foreignDefs.Append(def.release());
}

void DsmParser::ParseTopLevelIdentifier() {
    if (!Expect(Kind(), kDsmIdentifier)) return;
    const AString name = Text();
    int kind = Next();
    if (!Expect(kind, kDsmEqual, kDsmColon, kDsmLeftParen)) return;
    if (kind == kDsmColon) {
        ParseInstance(name);
    } else if (kind == kDsmLeftParen) {
        if (DsmFunction* fn = ParseFunction(name)) {
            model->functions.Append(fn);
            model->functionMap.Set(fn->QualifiedName().Text(), fn);
        }
    } else {
        kind = Next();
        if (!Expect(kind, kDsmStrLiteral)) return;
        model->foreignDefs.Append(new DsmForeignDef(IStr(name), TokenChars()));
    }
}

void DsmParser::ParseInstance(const AString& name) {
    std::unique_ptr<DsmClassInstance> inst(new DsmClassInstance);
    inst->name = IStr(name);
    Stamp(inst.get());
    int kind = Next();
    if (!Expect(kind, kDsmIdentifier)) return;
    inst->kind = IStr(TokenChars());
    kind = Next();
    if (!Expect(kind, kDsmLeftParen, kDsmLeftBracket, kDsmSemi)) return;
    if (kind == kDsmLeftParen) {
        kind = Next();
        if (!Expect(kind, kDsmIdentifier, kDsmRightParen)) return;
        while (kind == kDsmIdentifier) {
            const AString key = Text();
            kind = Next();
            if (!Expect(kind, kDsmEqual)) return;
            kind = Next();
            if (!Expect(kind, kDsmIdentifier, kDsmStrLiteral)) return;
            auto* assignment = new DsmNamedString(key.Text(), TokenChars());
            Stamp(assignment);
            inst->assignments.Append(assignment);
            kind = Next();
            if (!Expect(kind, kDsmComma, kDsmRightParen)) return;
            if (kind == kDsmComma) {
                kind = Next();
                if (!Expect(kind, kDsmIdentifier)) return;
            }
        }
        kind = Next();
        if (!Expect(kind, kDsmLeftBracket, kDsmSemi)) return;
    }
    if (kind == kDsmLeftBracket) {
        ParseCharacteristics(inst.get());
        kind = Next();
    }
    if (!Expect(kind, kDsmSemi)) return;
    model->instances.Append(inst.release());
}
