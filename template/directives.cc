// Dispatch of "$$" directives and "**" message lines, and module calls.

#include "template/directives.h"

#include <string_view>

#include "foundation/charset.h"
#include "foundation/engine_vars.h"
#include "foundation/messages.h"
#include "foundation/strarray.h"
#include "foundation/symtab.h"
#include "platform/os_path.h"
#include "template/generation.h"
#include "template/generation_run.h"
#include "template/references.h"
#include "template/tem_statements.h"
#include "template/template_state.h"

namespace {

using Handler = DirectiveHandler;

// What follows the directive word, less the one character after the word.
AString AfterOne(const AString& args) { return args.IsEmpty() ? AString() : args.SubstringFrom(1); }

// Names the directive row, and gives the number of characters CallModule skips before the call
// text when it is reached through this directive.
constexpr std::string_view kExecModule = "$$EXECMODULE";

constexpr DirectiveNames kArgs = DirectiveNames::Arguments;
constexpr DirectiveNames kFirst = DirectiveNames::WrittenFirst;

void RunSetDefaultModule(VexoGenerationContext& context, const AString& line, const AString& call);

// FindDirective searches these rows in order and compares the name with case folded. Each handler
// gets the context, the whole line and the text after the name. The integer after the handler is
// what ExecuteDirectiveRow stores in `write`: 1 only for the **ERROR and **WARNING rows.
constexpr DirectiveRow kDirectives[] = {
    {"**ERROR",
     [](VexoGenerationContext&, const AString&, const AString& a) { ReportError(AfterOne(a)); }, 1,
     kArgs},
    {"**WARNING",
     [](VexoGenerationContext&, const AString&, const AString& a) { ReportWarning(AfterOne(a)); },
     1, kArgs},
    {"**INFO",
     [](VexoGenerationContext&, const AString&, const AString& a) { ReportInfo(AfterOne(a)); }, 0,
     kArgs},
    {"$$ADDTOCOLLECTION",
     [](VexoGenerationContext& c, const AString&, const AString& a) {
         AddToCollectionDirective(c, a);
     },
     0, kArgs},
    {"$$REMOVEFROMCOLLECTION",
     [](VexoGenerationContext& c, const AString&, const AString& a) {
         RemoveFromCollectionDirective(c, a);
     },
     0, kArgs},
    {"$$REMOVEFILE",
     [](VexoGenerationContext& c, const AString&, const AString& a) { RemoveFileDirective(c, a); },
     0, kArgs},
    {"$$CLEARCOLLECTION",
     [](VexoGenerationContext& c, const AString&, const AString& a) {
         ClearCollectionDirective(c, a);
     },
     0, kArgs},
    {"$$SET",
     [](VexoGenerationContext& c, const AString&, const AString& a) { SetDirective(c, a); }, 0,
     kFirst},
    {"$$SETVAR",
     [](VexoGenerationContext& c, const AString&, const AString& a) {
         // The three SETVAR rows share one handler and differ only in the scope they pass.
         SetVarDirective(c, a, SetvarScope::Any);
     },
     0, kFirst},
    {"$$SETCTIC",
     [](VexoGenerationContext& c, const AString& l, const AString& a) {
         // This handler also receives the whole line, not only the text after the name.
         SetCticDirective(c, l, a);
     },
     0, kFirst},
    {"$$SETGVAR",
     [](VexoGenerationContext& c, const AString&, const AString& a) {
         SetVarDirective(c, a, SetvarScope::Global);
     },
     0, kFirst},
    {"$$SETLVAR",
     [](VexoGenerationContext& c, const AString&, const AString& a) {
         SetVarDirective(c, a, SetvarScope::Local);
     },
     0, kFirst},
    {"$$CLEARVAR",
     [](VexoGenerationContext& c, const AString&, const AString& a) { ClearVarDirective(c, a); }, 0,
     kArgs},
    {"$$DELETE",
     [](VexoGenerationContext& c, const AString&, const AString& a) { DeleteDirective(c, a); }, 0,
     kArgs},
    {"$$EDITVAR",
     [](VexoGenerationContext& c, const AString&, const AString& a) { EditVarDirective(c, a); }, 0,
     kArgs},
    {"$$SEARCHVAR",
     [](VexoGenerationContext& c, const AString&, const AString& a) { SearchVarDirective(c, a); },
     0, kArgs},
    {kExecModule,
     [](VexoGenerationContext& c, const AString& l, const AString&) { CallModule(c, l, 0); }, 0,
     kArgs},
    {"$$SETDEFAULTMODULE", RunSetDefaultModule, 0, kFirst},
    {"$$SHELLCMD",
     [](VexoGenerationContext& c, const AString&, const AString& a) {
         // Like the message rows, this drops the one character after the directive word before
         // passing the rest on.
         ShellCmdDirective(c, AfterOne(a));
     },
     0, kArgs},
    {"$$SYMDUMP",
     [](VexoGenerationContext& c, const AString&, const AString&) { SymDumpDirective(c); }, 0,
     DirectiveNames::Every},
    {"$$INCLUDE",
     [](VexoGenerationContext& c, const AString&, const AString& a) { IncludeDirective(c, a); }, 0,
     kArgs},
    {"$$INDENT",
     [](VexoGenerationContext& c, const AString&, const AString& a) {
         IndentDirective(c, a, false);
     },
     0, kArgs},
    {"$$UNDENT",
     [](VexoGenerationContext& c, const AString&, const AString& a) {
         IndentDirective(c, a, true);
     },
     0, kArgs},
    {"$$NEWFILE",
     [](VexoGenerationContext& c, const AString&, const AString& a) {
         // The append form shares this handler with the flag set to true. Each form passes its own
         // directive name to the handler.
         NewFileDirective(c, a, false, "$$NEWFILE");
     },
     0, kArgs},
    {"$$NEWDIR",
     [](VexoGenerationContext& c, const AString&, const AString& a) { NewDirDirective(c, a); }, 0,
     kArgs},
    {"$$SETDIR",
     [](VexoGenerationContext& c, const AString&, const AString& a) { SetDirDirective(c, a); }, 0,
     kFirst},
    {"$$SET_RETURN_VALUE",
     [](VexoGenerationContext& c, const AString&, const AString& a) {
         SetReturnValueDirective(c, a);
     },
     0, kFirst},
    {"$$FILEEXISTS",
     [](VexoGenerationContext& c, const AString&, const AString& a) { FileExistsDirective(c, a); },
     0, kArgs},
    {"$$DIREXISTS",
     [](VexoGenerationContext& c, const AString&, const AString& a) { DirExistsDirective(c, a); },
     0, kArgs},
    {"$$APPENDFILE",
     [](VexoGenerationContext& c, const AString&, const AString& a) {
         NewFileDirective(c, a, true, "$$APPENDFILE");
     },
     0, kArgs},
    {"$$INSERTFILE",
     [](VexoGenerationContext& c, const AString&, const AString& a) { InsertFileDirective(c, a); },
     0, kArgs},
    {"$$READFILE",
     [](VexoGenerationContext& c, const AString&, const AString& a) { ReadFileDirective(c, a); }, 0,
     kArgs},
    {"$$SAVEMODEL",
     [](VexoGenerationContext& c, const AString&, const AString& a) {
         // The SAVEXDSM row shares this handler, with the flag set to true.
         SaveModelDirective(c, a, false);
     },
     0, kArgs},
    {"$$SAVEXDSM",
     [](VexoGenerationContext& c, const AString&, const AString& a) {
         SaveModelDirective(c, a, true);
     },
     0, kArgs},
    {"$$COPYDIR",
     [](VexoGenerationContext& c, const AString&, const AString& a) {
         // The tree form shares this handler, with the flag set to true.
         CopyDirDirective(c, AfterOne(a), false);
     },
     0, kArgs},
    {"$$COPYDIRTREE",
     [](VexoGenerationContext& c, const AString&, const AString& a) {
         CopyDirDirective(c, AfterOne(a), true);
     },
     0, kArgs},
};

// The default module counts only while the top block and symbol table are the ones recorded when
// it was set. Its name is looked up again on each call, so a module that can no longer be found
// also gives null.
TemModuleStmt* CurrentDefaultModule(VexoGenerationContext& context) {
    DefaultModule& d = context.run->defaultModule;
    if (d.top == nullptr || d.top != context.topBlock || d.table != context.symTable)
        return nullptr;
    return FindModule(context, d.name.View());
}

void RunSetDefaultModule(VexoGenerationContext& context, const AString&, const AString& call) {
    AString name;
    StrArray args;
    ParseModuleCall(call, name, args);
    DefaultModule& d = context.run->defaultModule;
    // An unknown module name clears any earlier default instead of keeping it.
    if (FindModule(context, name.View()) == nullptr) {
        ForgetDefaultModule(*context.run);
        return;
    }
    d.top = context.topBlock;
    d.table = context.symTable;
    d.name = name;
}

// The closing quote of a quoted argument: the next '"' that is not preceded by
// an odd number of backslashes; null when there is none.
const char* ClosingQuote(const char* afterOpen) {
    // Counts consecutive backslashes. In `a\"b"` the first quote follows one backslash and is
    // skipped, so the second quote closes. In `a\\"` the quote follows two backslashes and closes.
    int backslashes = 0;
    for (const char* p = afterOpen; *p; ++p) {
        if (*p == '"' && backslashes % 2 == 0) return p;
        backslashes = *p == '\\' ? backslashes + 1 : 0;
    }
    return nullptr;
}

struct BuiltinCall {
    const char* name;
    Handler run;
};

// Module names that fall back to a directive when no module answers them.
constexpr BuiltinCall kBuiltinCalls[] = {
    {"searchvar",
     [](VexoGenerationContext& c, const AString&, const AString& a) { SearchVarDirective(c, a); }},
    {"fileexists",
     [](VexoGenerationContext& c, const AString&, const AString& a) { FileExistsDirective(c, a); }},
    {"direxists",
     [](VexoGenerationContext& c, const AString&, const AString& a) { DirExistsDirective(c, a); }},
};

}  // namespace

// Each "%s" is replaced in turn. The search starts after the previous replacement, so a "%s"
// inside an argument stays as it is. For example, "a %s b %s" with "x" and "y" gives "a x", then
// "a x b y". When no "%s" is left, the argument is put in front of the text.
AString FormatMessage(const char* format, const AString* const* args, int count) {
    AString out(format);
    int from = 0;
    for (int i = 0; i < count; ++i) {
        const StrRange slot = AString(out.PtrAt(from)).Find("%s");
        if (slot.len == 0) {
            out = *args[i] + out;
            from += args[i]->Length();
            continue;
        }
        out.ReplaceRange(StrRange{from + slot.pos, 2}, *args[i]);
        from += slot.pos + args[i]->Length();
    }
    return out;
}

AString FormatMessage(const char* format, const AString& a1) {
    const AString* args[] = {&a1};
    return FormatMessage(format, args, 1);
}

AString FormatMessage(const char* format, const AString& a1, const AString& a2) {
    const AString* args[] = {&a1, &a2};
    return FormatMessage(format, args, 2);
}

AString FormatMessage(const char* format, const AString& a1, const AString& a2, const AString& a3) {
    const AString* args[] = {&a1, &a2, &a3};
    return FormatMessage(format, args, 3);
}

AString TrimWhite(const AString& text) {
    AString out(text);
    // Trims the whitespace set from both ends of the text.
    out.TrimLeft(WhiteSpaceSet());
    out.TrimRight(WhiteSpaceSet());
    return out;
}

AString TrimUnquote(const AString& text) {
    // Trimming first lets Unquote reach quotes that had blanks outside them.
    AString out = TrimWhite(text);
    out.Unquote();
    return out;
}

void TurnSlashes(AString& text) {
    for (int i = 0; i < text.Length(); ++i)
        if (text.Text()[i] == '\\') text.CharAt(i) = '/';
}

// Only the pair backslash-quote becomes a quote; any other backslash stays. The FindChar test
// avoids ReplaceAll when the text has no backslash.
void UnescapeQuotes(AString& text) {
    if (text.FindChar('\\').len) text.ReplaceAll("\\\"", "\"");
}

void DropOuterQuotes(AString& text) {
    // Each end is tested on its own, so a quote on one side only is still removed.
    if (text.StartsWith("\"")) text.DropFirst();
    if (text.EndsWith("\"")) text.DropLast();
}

// The end is inclusive. `rest` points at the first white space after the word, or at the
// terminator. Text made only of white space gives "".
AString NextWord(const char* text, const char** rest) {
    const char* start = WhiteSpaceSet().Skip(text);
    const char* end = WhiteSpaceSet().Find(start);
    if (rest) *rest = end;
    return end > start ? AString(start, end - 1) : AString();
}

const DirectiveRow* FindDirective(std::string_view word) {
    for (const DirectiveRow& row : kDirectives)
        if (os::EqualsFolded(row.name, word)) return &row;
    return nullptr;
}

bool IsEditVarWord(std::string_view word) { return os::EqualsFolded("$$EDITVAR", word); }

// The word is the text up to the first white space, compared whole. So "$$set x" matches "$$SET",
// but "$$SETX" does not.
void ExecuteDirective(VexoGenerationContext& context, const AString& text, int32_t& write) {
    const char* start = text.Text();
    const std::string_view word(start, static_cast<size_t>(WhiteSpaceSet().Find(start) - start));
    ExecuteDirectiveRow(context, FindDirective(word), text, write);
}

// `write` is 1 only when the line is neither a directive nor a call to a module that can be found.
// A matched row leaves its own value there, and a module call leaves 0.
void ExecuteDirectiveRow(VexoGenerationContext& context, const DirectiveRow* row,
                         const AString& text, int32_t& write) {
    write = 0;
    if (row != nullptr) {
        // The word matched the row's name folded, so it has the name's length.
        const AString args(text.PtrAt(static_cast<int>(row->name.size())));
        row->run(context, text, args);
        write = row->writesLine;
        return;
    }
    if (IsModuleCall(context, text)) {
        CallModule(context, text, 1);
        return;
    }
    write = 1;
}

// The default module is not consulted here. A line naming an unknown module therefore falls
// through to write=1 even while a default is set; only $$EXECMODULE reaches the default.
bool IsModuleCall(VexoGenerationContext& context, const AString& text) {
    const std::string_view name = ModuleNameOfCall(text.Text());
    return !name.empty() && FindModule(context, name) != nullptr;
}

// The name runs up to the first separator. A quoted argument runs through its closing quote and
// keeps its quotes, so `f "a b" c` gives f, `"a b"` and `c`. The function always returns true.
bool ParseModuleCall(const AString& text, AString& name, StrArray& args) {
    const CharSet& separators = ArgSeparatorSet();
    const char* p = WhiteSpaceSet().Skip(text.Text());
    const char* end = separators.Find(p);
    name = end > p ? AString(p, end - 1) : AString();
    p = end;
    for (;;) {
        p = separators.Skip(p);
        if (*p == '\0') break;
        const char* argEnd;
        if (*p == '"') {
            const char* close = ClosingQuote(p + 1);
            // Without a closing quote, the argument is the quote and the character after it, or
            // the quote alone at the end of the text.
            argEnd = close ? close + 1 : (p[1] ? p + 2 : p + 1);
        } else {
            argEnd = separators.Find(p);
        }
        AString arg(p, argEnd - 1);
        UnescapeQuotes(arg);
        args.Append(arg);
        p = argEnd;
    }
    return true;
}

void CallModule(VexoGenerationContext& context, const AString& text, int32_t fromLine) {
    // A module call line begins with "$$"; "$$EXECMODULE" precedes the call otherwise.
    const size_t callStart = fromLine ? std::string_view("$$").size() : kExecModule.size();
    const AString call(text.PtrAt(static_cast<int>(callStart)));
    AString name;
    StrArray args;
    ParseModuleCall(call, name, args);

    TemModuleStmt* module = FindModule(context, name.View());
    if (module == nullptr) module = CurrentDefaultModule(context);
    if (module != nullptr) {
        // The caller's arguments are restored afterwards, so nested calls see their own. `args` is
        // local, so the pointer is valid only during Execute.
        StrArray* saved = context.moduleArgs;
        context.moduleArgs = &args;
        module->Execute(context);
        context.moduleArgs = saved;
        return;
    }

    AString lower(name);
    // Built-in fallbacks match the name without regard to case.
    lower.Translate(ToLowerMap());
    for (const BuiltinCall& builtin : kBuiltinCalls) {
        if (!lower.EqualsText(builtin.name)) continue;
        // What follows the name in the call text, as if written after the directive.
        const char* nameStart = WhiteSpaceSet().Skip(call.Text());
        const AString rest(nameStart + name.Length());
        builtin.run(context, call, rest);
        return;
    }
    // Once per line: a call in a loop would repeat it for every element.
    AString message = FormatMessage("Template line %s.  The module '%s' was not found.",
                                    AString::FromInt(context.currentLine), name);
    message += FormatMessage("\n   in template file '%s'", AString(evar::TemplatePath()));
    // warnedOnce is keyed on the whole message, which holds the line and the template path. The
    // same missing module on another line is therefore reported again.
    if (context.run->warnedOnce.insert(std::string(message.View())).second) ReportError(message);
}

void ForgetDefaultModule(GenerationRun& run) {
    DefaultModule& d = run.defaultModule;
    // Clearing the top block alone would already make CurrentDefaultModule return null; all three
    // fields are cleared.
    d.top = nullptr;
    d.table = nullptr;
    d.name.AssignText("");
}
