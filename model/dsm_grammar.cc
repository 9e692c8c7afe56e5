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

// Prints the value in decimal into a 16-byte buffer; a 32-bit int needs at most 11 characters
// ("-2147483648"), so the terminator written after the digits fits.
AString LineText(int value) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    *r.ptr = '\0';
    return AString(buf);
}

}  // namespace

// Entered with '[' current. Reads entries "key", "key = word-or-string" or "key = {{ text }}"
// separated by commas, and returns with the closing ']' current, so the caller's next Next moves
// past it. For "[uid, colour = red]" it stores uid as "true" and colour as "red" and marks the
// model as having uids. A failed test returns early with ok cleared, and the caller's next Expect
// then fails too, since every Expect answers 0 once ok is cleared.
void DsmParser::ParseCharacteristics(DsmModelObj* element) {
    if (!Expect(Kind(), DsmToken::LeftBracket)) return;
    DsmToken kind = Next();
    // An empty list "[]" stores nothing.
    if (kind == DsmToken::RightBracket) return;
    for (;;) {
        // At the end of the file the caller's next test reports.
        if (kind == DsmToken::Eof) return;
        if (!ExpectIdentifier(kind)) return;
        const IStr key = TokenName();
        // A characteristic named uid, on any element, marks the parse as having uids; ParseFile
        // clears the mark at the start of each parse.
        if (key.Str() == "uid") evar::SetDsmHasUids(true);
        kind = Next();
        if (!Expect(kind, DsmToken::Equal, DsmToken::Comma, DsmToken::RightBracket)) return;
        const bool hasValue = kind == DsmToken::Equal;
        bool isText = false;
        const char* value = "true";  // the token's text is read before the next token
        if (hasValue) {
            kind = Next();
            if (!Expect(kind, DsmToken::Identifier, DsmToken::StrLiteral, DsmToken::DoubleLBrace))
                return;
            // A text value is the single multiline token between "{{" and "}}"; the closing "}}"
            // is read only after the value is stored.
            if (kind == DsmToken::DoubleLBrace) {
                isText = true;
                kind = Next();
                if (!Expect(kind, DsmToken::MultilineText)) return;
            }
            value = TokenChars();
        }
        // When the key is already present the first value stays and the repeat only warns, e.g.
        // "[a = 1, a = 2]" keeps "1".
        if (element->NamedString(key)) {
            // The file too: an imported file has lines of its own.
            ReportWarning("The characteristic '%s' is redundantly defined (line %s of file '%s').",
                          key.Str(), LineText(Line()), scannerFile_.Str());
        } else {
            element->PutNamedString(key, value);
        }
        // A bare key already has ',' or ']' current; a valued one still has its value or "}}"
        // current and moves on here.
        if (hasValue) {
            if (isText) {
                kind = Next();
                if (!Expect(kind, DsmToken::DoubleRBrace)) return;
            }
            kind = Next();
            if (!Expect(kind, DsmToken::Comma, DsmToken::RightBracket)) return;
        }
        if (kind == DsmToken::RightBracket) return;
        // After a comma a ']' still ends the list, so a trailing comma as in "[a, b,]" is
        // accepted.
        kind = Next();
        if (kind == DsmToken::RightBracket) return;
    }
}

// One or two words after a colon: a single word is the kind (type "simple"), of
// two the first is the type. Answers the token after the words.
DsmToken DsmParser::ParseTypeWords(DsmObjWithType* member, DsmToken kind) {
    if (!Expect(kind, DsmToken::Identifier, DsmToken::StrLiteral, DsmToken::Mapping)) return kind;
    const IStr first = TokenName();
    kind = Next();
    // E.g. "list int" sets type list and kind int, while a lone "int" sets kind int with the
    // parser's simple type.
    if (kind == DsmToken::Identifier || kind == DsmToken::StrLiteral) {
        member->type = first;
        member->kind = TokenName();
        kind = Next();
    } else {
        member->kind = first;
        member->type = simpleType_;
    }
    return kind;
}

// Entered with the member's ':' current, after ParseMember has read the name. On success the
// attribute waits in readAttributes_ until the enclosing object's ObjectMembers hands it over; on
// any failure the unique_ptr deletes it and nothing is kept. attributesRead_ sizes the attribute
// map's reservation when pending objects are registered.
void DsmParser::ParseAttribute(const IStr& name) {
    std::unique_ptr<DsmClassAttr> attr(new DsmClassAttr);
    attr->name = name;
    Stamp(attr.get());
    DsmToken kind = ParseTypeWords(attr.get(), Next());
    // After the type words only an initial value, characteristics or the closing ';' may follow.
    if (!Expect(kind, DsmToken::Equal, DsmToken::LeftBracket, DsmToken::Semi)) return;
    // The initial value is a string literal or a {{ }} text block; unlike a parameter's default, a
    // bare identifier is refused.
    if (kind == DsmToken::Equal) {
        kind = Next();
        if (!Expect(kind, DsmToken::StrLiteral, DsmToken::DoubleLBrace)) return;
        if (kind == DsmToken::DoubleLBrace) {
            kind = Next();
            if (!Expect(kind, DsmToken::MultilineText)) return;
            attr->initValue.AssignText(TokenChars());
            kind = Next();
            if (!Expect(kind, DsmToken::DoubleRBrace)) return;
        } else {
            attr->initValue.AssignText(TokenChars());
        }
        kind = Next();
    }
    if (!Expect(kind, DsmToken::LeftBracket, DsmToken::Semi)) return;
    if (kind == DsmToken::LeftBracket) {
        ParseCharacteristics(attr.get());
        kind = Next();
    }
    if (!Expect(kind, DsmToken::Semi)) return;
    // Ownership passes to the pending list only once the ';' has been seen.
    readAttributes_.push_back(attr.release());
    ++attributesRead_;
}

// A function takes its parameters at its end, also on failure, so that it deletes them.
struct DsmParser::FunctionParams {
    DsmParser& parser;
    DsmFunction* fn;
    // Moves every parameter gathered in readParams_ into the function and empties the list.
    // ParseFunction declares it after the function's unique_ptr, so it is destroyed first and the
    // function still exists, whether it is then released or deleted.
    ~FunctionParams() {
        fn->params.AppendAll(parser.readParams_.data(), parser.readParams_.size());
        parser.readParams_.clear();
    }
};

// Entered with '(' current after the name. Reads parameters "name : type [= default] [chars]"
// separated by commas, then an optional ": return type", optional characteristics, and either ';'
// or "{{ body }} ;", returning with the final ';' current. Each parameter is pushed to readParams_
// once its ',' or ')' is seen, and FunctionParams moves them onto the function on every exit.
// Returns nullptr after any syntax error, the function then being deleted.
DsmFunction* DsmParser::ParseFunction(const IStr& name) {
    std::unique_ptr<DsmFunction> fn(new DsmFunction);
    fn->name = name;
    Stamp(fn.get());
    const FunctionParams params{*this, fn.get()};

    DsmToken kind = Next();
    if (!Expect(kind, DsmToken::Identifier, DsmToken::StrLiteral, DsmToken::RightParen))
        return nullptr;
    // Both names and quoted names start a parameter; "()" skips the loop.
    while (kind == DsmToken::Identifier || kind == DsmToken::StrLiteral) {
        std::unique_ptr<DsmFunctionParam> param(new DsmFunctionParam);
        param->name = TokenName();
        Stamp(param.get());
        kind = Next();
        if (!Expect(kind, DsmToken::Colon)) return nullptr;
        kind = ParseTypeWords(param.get(), Next());
        if (!Expect(kind, DsmToken::Equal, DsmToken::LeftBracket, DsmToken::Comma,
                    DsmToken::RightParen))
            return nullptr;
        if (kind == DsmToken::Equal) {
            kind = Next();
            if (!Expect(kind, DsmToken::StrLiteral, DsmToken::Identifier, DsmToken::DoubleLBrace))
                return nullptr;
            if (kind == DsmToken::DoubleLBrace) {
                kind = Next();
                if (!Expect(kind, DsmToken::MultilineText)) return nullptr;
                param->defaultValue.AssignText(TokenChars());
                kind = Next();
                if (!Expect(kind, DsmToken::DoubleRBrace)) return nullptr;
            } else {
                param->defaultValue.AssignText(TokenChars());
            }
            kind = Next();
        }
        if (kind == DsmToken::LeftBracket) {
            ParseCharacteristics(param.get());
            kind = Next();
        }
        if (!Expect(kind, DsmToken::Comma, DsmToken::RightParen)) return nullptr;
        param->owner = fn.get();
        readParams_.push_back(param.release());
        // After a comma a ')' is still accepted and ends the loop, so "(a : int,)" parses.
        if (kind == DsmToken::Comma) {
            kind = Next();
            if (!Expect(kind, DsmToken::Identifier, DsmToken::StrLiteral, DsmToken::RightParen))
                return nullptr;
        }
    }
    if (!Expect(kind, DsmToken::RightParen)) return nullptr;
    kind = Next();
    if (!Expect(kind, DsmToken::Colon, DsmToken::LeftBracket, DsmToken::DoubleLBrace,
                DsmToken::Semi))
        return nullptr;
    // The return type is given to the function before its words are read; ParseTypeWords answers
    // the token after them.
    if (kind == DsmToken::Colon) {
        auto* rtype = new DsmFunctionReturnType;
        fn->SetReturnType(rtype);
        kind = ParseTypeWords(rtype, Next());
    }
    if (!Expect(kind, DsmToken::LeftBracket, DsmToken::DoubleLBrace, DsmToken::Semi))
        return nullptr;
    if (kind == DsmToken::LeftBracket) {
        ParseCharacteristics(fn.get());
        kind = Next();
    }
    if (!Expect(kind, DsmToken::DoubleLBrace, DsmToken::Semi)) return nullptr;
    // A body is a single multiline text token; after its "}}" a ';' is still required, while a
    // function without a body ends on its ';' directly.
    if (kind == DsmToken::DoubleLBrace) {
        kind = Next();
        if (!Expect(kind, DsmToken::MultilineText)) return nullptr;
        fn->body.AssignText(TokenChars());
        fn->ClearVariables();
        kind = Next();
        if (!Expect(kind, DsmToken::DoubleRBrace)) return nullptr;
        kind = Next();
        if (!Expect(kind, DsmToken::Semi)) return nullptr;
    }
    return fn.release();
}

// Entered with the 'state' keyword current. Reads a name, then transitions "Event -> Target
// [chars];" and at most one "action : Name ...;" in any order until 'end', then optional
// characteristics and ';', returning with that ';' current. Returns nullptr, deleting the state,
// after any syntax error.
DsmState* DsmParser::ParseState() {
    DsmToken kind = Next();
    if (!Expect(kind, DsmToken::Identifier)) return nullptr;
    std::unique_ptr<DsmState> state(new DsmState);
    state->name = TokenName();
    Stamp(state.get());
    kind = Next();
    if (!Expect(kind, DsmToken::Identifier, DsmToken::Action, DsmToken::End)) return nullptr;
    while (kind != DsmToken::End) {
        if (kind == DsmToken::Identifier)
            ParseTransition(state.get());
        else
            ParseAction(state.get());
        // Transitions and actions report failure only through ok, so it is checked after each one.
        if (!ok) return nullptr;
        kind = Next();
        if (!Expect(kind, DsmToken::Identifier, DsmToken::Action, DsmToken::End)) return nullptr;
    }
    kind = Next();
    if (!Expect(kind, DsmToken::LeftBracket, DsmToken::Semi)) return nullptr;
    if (kind == DsmToken::LeftBracket) {
        ParseCharacteristics(state.get());
        kind = Next();
        if (!Expect(kind, DsmToken::Semi)) return nullptr;
    }
    return state.release();
}

void DsmParser::ParseTransition(DsmState* state) {
    // Entered with the event's identifier current; the transition is owned by the state only after
    // its ';' is seen.
    if (!Expect(Kind(), DsmToken::Identifier)) return;
    std::unique_ptr<DsmStateTx> tx(new DsmStateTx);
    Stamp(tx.get());
    tx->event = TokenName();
    DsmToken kind = Next();
    if (!Expect(kind, DsmToken::RightArrow)) return;
    kind = Next();
    if (!Expect(kind, DsmToken::Identifier)) return;
    tx->targetState = TokenName();
    kind = Next();
    if (!Expect(kind, DsmToken::Semi, DsmToken::LeftBracket)) return;
    if (kind == DsmToken::LeftBracket) {
        ParseCharacteristics(tx.get());
        kind = Next();
        if (!Expect(kind, DsmToken::Semi)) return;
    }
    tx->owner = state;
    state->transitions.Append(tx.release());
}

void DsmParser::ParseAction(DsmState* state) {
    if (!Expect(Kind(), DsmToken::Action)) return;
    // A second action in one state is refused while parsing: it is reported with the line of the
    // second 'action' and stops the parse like a syntax error.
    if (state->action) {
        ReportError(AString("Action already defined for this State - line ") + LineText(Line()) +
                    ".");
        ok = 0;
        return;
    }
    std::unique_ptr<DsmStateAction> action(new DsmStateAction);
    Stamp(action.get());
    DsmToken kind = Next();
    if (!Expect(kind, DsmToken::Colon)) return;
    kind = Next();
    if (!Expect(kind, DsmToken::Identifier)) return;
    action->name = TokenName();
    kind = Next();
    if (!Expect(kind, DsmToken::LeftBracket, DsmToken::DoubleLBrace, DsmToken::Semi)) return;
    if (kind == DsmToken::LeftBracket) {
        ParseCharacteristics(action.get());
        kind = Next();
    }
    if (!Expect(kind, DsmToken::DoubleLBrace, DsmToken::Semi)) return;
    if (kind == DsmToken::DoubleLBrace) {
        kind = Next();
        if (!Expect(kind, DsmToken::MultilineText)) return;
        action->body.AssignText(TokenChars());
        action->ClearVariables();
        kind = Next();
        if (!Expect(kind, DsmToken::DoubleRBrace)) return;
        kind = Next();
    }
    if (!Expect(kind, DsmToken::Semi)) return;
    state->SetAction(action.release());
}

// Entered with the process keyword current: a name, any number of flow entries until 'end',
// optional characteristics and ';'. A process with no flows ("process P end;") is accepted.
DsmProcess* DsmParser::ParseProcess() {
    DsmToken kind = Next();
    if (!Expect(kind, DsmToken::Identifier)) return nullptr;
    std::unique_ptr<DsmProcess> process(new DsmProcess);
    process->name = TokenName();
    Stamp(process.get());
    kind = Next();
    if (!Expect(kind, DsmToken::Flow, DsmToken::End)) return nullptr;
    while (kind == DsmToken::Flow) {
        DsmProcessFlow* flow = ParseFlow();
        if (!flow) return nullptr;
        process->flows.Append(flow);
        kind = Next();
        if (!Expect(kind, DsmToken::Flow, DsmToken::End)) return nullptr;
    }
    kind = Next();
    if (!Expect(kind, DsmToken::LeftBracket, DsmToken::Semi)) return nullptr;
    if (kind == DsmToken::LeftBracket) {
        ParseCharacteristics(process.get());
        kind = Next();
        if (!Expect(kind, DsmToken::Semi)) return nullptr;
    }
    return process.release();
}

// Entered with 'flow' current: "flow Name from Source;" makes an inflow, "flow Name to Target;" an
// outflow. Returns with ';' current.
DsmProcessFlow* DsmParser::ParseFlow() {
    DsmToken kind = Next();
    if (!Expect(kind, DsmToken::Identifier)) return nullptr;
    std::unique_ptr<DsmProcessFlow> flow(new DsmProcessFlow);
    flow->name = TokenName();
    Stamp(flow.get());
    kind = Next();
    if (!Expect(kind, DsmToken::From, DsmToken::To)) return nullptr;
    flow->direction = kind == DsmToken::From ? DsmProcessFlow::kInflow : DsmProcessFlow::kOutflow;
    kind = Next();
    if (!Expect(kind, DsmToken::Identifier)) return nullptr;
    flow->srcDestName = IStr(TokenChars());
    kind = Next();
    if (!Expect(kind, DsmToken::LeftBracket, DsmToken::Semi)) return nullptr;
    if (kind == DsmToken::LeftBracket) {
        ParseCharacteristics(flow.get());
        kind = Next();
        if (!Expect(kind, DsmToken::Semi)) return nullptr;
    }
    return flow.release();
}

DsmPragma* DsmParser::ParsePragma() {
    if (!Expect(Kind(), DsmToken::Pragma)) return nullptr;
    DsmToken kind = Next();
    if (!Expect(kind, DsmToken::Identifier)) return nullptr;
    std::unique_ptr<DsmPragma> pragma(new DsmPragma(TokenName()));
    Stamp(pragma.get());
    kind = Next();
    if (!Expect(kind, DsmToken::LeftParen, DsmToken::LeftBracket, DsmToken::Semi)) return nullptr;
    if (kind == DsmToken::LeftParen) {
        kind = Next();
        while (kind != DsmToken::RightParen) {
            if (!Expect(kind, DsmToken::Identifier, DsmToken::StrLiteral)) return nullptr;
            pragma->AddValue(TokenChars());
            kind = Next();
            if (kind == DsmToken::Comma) kind = Next();
        }
        kind = Next();
    }
    if (!Expect(kind, DsmToken::LeftBracket, DsmToken::Semi)) return nullptr;
    if (kind == DsmToken::LeftBracket) {
        ParseCharacteristics(pragma.get());
        kind = Next();
    }
    if (!Expect(kind, DsmToken::Semi)) return nullptr;
    return pragma.release();
}

void DsmParser::ApplyDisableRule(DsmPragma* pragma) {
    if (!(pragma->name.Str() == "disable_rule")) return;
    TIterator<DsmStringValue> it = pragma->Values();
    for (DsmStringValue* v = it.First(); v; v = it.Next()) {
        if (v->value == "unique_obj_names")
            uniqueObjNames = 0;
        else if (v->value == "unique_attr_names")
            uniqueAttrNames = 0;
        else if (v->value == "parent_obj_in_model")
            parentObjInModel = 0;
        else if (v->value == "foreign_typedef_usage")
            foreignTypedefUsage = 0;
    }
}

DsmLiteralText* DsmParser::ParseLiteral() {
    // Entered with 'literal' current: "literal Name [chars] {{ text }};". The text block is
    // required, unlike a function's body.
    if (!Expect(Kind(), DsmToken::Literal)) return nullptr;
    DsmToken kind = Next();
    if (!Expect(kind, DsmToken::Identifier)) return nullptr;
    std::unique_ptr<DsmLiteralText> literal(new DsmLiteralText);
    literal->name = TokenName();
    Stamp(literal.get());
    kind = Next();
    if (!Expect(kind, DsmToken::LeftBracket, DsmToken::DoubleLBrace)) return nullptr;
    if (kind == DsmToken::LeftBracket) {
        ParseCharacteristics(literal.get());
        kind = Next();
    }
    if (!Expect(kind, DsmToken::DoubleLBrace)) return nullptr;
    kind = Next();
    if (!Expect(kind, DsmToken::MultilineText)) return nullptr;
    literal->SetText(TokenChars());
    kind = Next();
    if (!Expect(kind, DsmToken::DoubleRBrace)) return nullptr;
    kind = Next();
    if (!Expect(kind, DsmToken::Semi)) return nullptr;
    return literal.release();
}

// Entered with 'events' current: names after a colon up to ';', with commas optional. Without an
// owner the events belong to the model. Each event is appended as soon as its name is read, so
// those before a syntax error stay in their owner.
void DsmParser::ParseEvents(DsmClass* owner) {
    if (!Expect(Kind(), DsmToken::Events)) return;
    DsmToken kind = Next();
    if (!Expect(kind, DsmToken::Colon)) return;
    kind = Next();
    while (kind != DsmToken::Semi) {
        if (!Expect(kind, DsmToken::Identifier)) return;
        auto* event = new DsmEvent(TokenName());
        Stamp(event);
        if (owner) {
            event->owner = owner;
            owner->Links().events.Append(event);
        } else {
            model->events.Append(event);
        }
        kind = Next();
        if (kind == DsmToken::Comma) kind = Next();
    }
}

void DsmParser::ParseForeign() {
    // Entered with 'foreign' current: "foreign Name [chars];". The definition's second text stays
    // empty, unlike the "Name = "text"" form of ParseTopLevelIdentifier.
    if (!Expect(Kind(), DsmToken::Foreign)) return;
    DsmToken kind = Next();
    if (!Expect(kind, DsmToken::Identifier)) return;
    std::unique_ptr<DsmForeignDef> def(new DsmForeignDef(TokenName(), ""));
    Stamp(def.get());
    kind = Next();
    if (kind == DsmToken::LeftBracket) {
        ParseCharacteristics(def.get());
        kind = Next();
    }
    if (!Expect(kind, DsmToken::Semi)) return;
    model->foreignDefs.Append(def.release());
}

// Entered with a top-level identifier current; the token after it chooses the form: ':' an
// instance, '(' a function, '=' a foreign definition with a string. The '=' form returns with its
// string current, and ParseTopLevelItems accepts one extra ';' after any of these forms.
void DsmParser::ParseTopLevelIdentifier() {
    if (!Expect(Kind(), DsmToken::Identifier)) return;
    // Copied as text before Next replaces the token's characters.
    const AString name = Text();
    DsmToken kind = Next();
    if (!Expect(kind, DsmToken::Equal, DsmToken::Colon, DsmToken::LeftParen)) return;
    if (kind == DsmToken::Colon) {
        ParseInstance(name);
    } else if (kind == DsmToken::LeftParen) {
        if (DsmFunction* fn = ParseFunction(IStr(name))) {
            // Top-level functions go straight into the model's list and function map.
            model->functions.Append(fn);
            model->functionMap.Set(fn->QualifiedName().Text(), fn);
        }
    } else {
        kind = Next();
        if (!Expect(kind, DsmToken::StrLiteral)) return;
        model->foreignDefs.Append(new DsmForeignDef(IStr(name), TokenChars()));
    }
}

// Entered with the ':' after the instance name: "name : Kind [(key = value, ...)] [chars];". For
// "lamp : Light(colour = red);" the instance gets kind Light and one assignment colour = "red". An
// empty "()" is allowed; a comma must be followed by another key, so a trailing comma is refused.
// The instance is added to the model only after its ';'.
void DsmParser::ParseInstance(const AString& name) {
    std::unique_ptr<DsmClassInstance> inst(new DsmClassInstance);
    inst->name = IStr(name);
    Stamp(inst.get());
    DsmToken kind = Next();
    if (!Expect(kind, DsmToken::Identifier)) return;
    inst->kind = TokenName();
    kind = Next();
    if (!Expect(kind, DsmToken::LeftParen, DsmToken::LeftBracket, DsmToken::Semi)) return;
    if (kind == DsmToken::LeftParen) {
        kind = Next();
        if (!Expect(kind, DsmToken::Identifier, DsmToken::RightParen)) return;
        while (kind == DsmToken::Identifier) {
            const AString key = Text();
            kind = Next();
            if (!Expect(kind, DsmToken::Equal)) return;
            kind = Next();
            if (!Expect(kind, DsmToken::Identifier, DsmToken::StrLiteral)) return;
            auto* assignment = new DsmNamedString(key.Text(), TokenChars());
            Stamp(assignment);
            inst->assignments.Append(assignment);
            kind = Next();
            if (!Expect(kind, DsmToken::Comma, DsmToken::RightParen)) return;
            if (kind == DsmToken::Comma) {
                kind = Next();
                if (!Expect(kind, DsmToken::Identifier)) return;
            }
        }
        kind = Next();
        if (!Expect(kind, DsmToken::LeftBracket, DsmToken::Semi)) return;
    }
    if (kind == DsmToken::LeftBracket) {
        ParseCharacteristics(inst.get());
        kind = Next();
    }
    if (!Expect(kind, DsmToken::Semi)) return;
    model->instances.Append(inst.release());
}
