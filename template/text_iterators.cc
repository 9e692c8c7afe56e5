// The iterators over text: tokens of a text, files and directories, and the
// items of the arrays that the variable directives build.

#include <cstdint>

#include "foundation/astring.h"
#include "foundation/charset.h"
#include "foundation/dir_scan.h"
#include "foundation/istr.h"
#include "foundation/regex.h"
#include "foundation/strarray.h"
#include "foundation/symtab.h"
#include "template/directives.h"
#include "template/generation.h"
#include "template/generation_run.h"
#include "template/iterators.h"
#include "template/output_file.h"
#include "template/tem_statements.h"
#include "template/tem_strings.h"

namespace {

// In split mode every match of the separator pattern is replaced by this one byte. Tokens are then
// the runs of other bytes that end in it.
constexpr char kMark = '\x0B';  // stands for every separator found in split mode

// Does nothing when the context has no symbol table. Every loop symbol in this file is defined
// through here with the same third argument, 0.
void Define(VexoGenerationContext& context, const AString& name, const AString& value) {
    if (context.symTable) context.symTable->DefineSymbol(name, value, 0);
}

// An empty range counts as all marks. The split loop stops on it: a match made only of marks would
// be replaced by the same mark and matched again without end.
bool AllMarks(const AString& text, StrRange range) {
    for (int i = range.pos; i < range.pos + range.len; ++i)
        if (text.Text()[i] != kMark) return false;
    return true;
}

// Pattern and text of the arguments; the text may be empty. "" when they
// split, else why they do not, with a "%s" for the arguments.
const char* SplitTokenArgs(const AString& args, AString& pattern, AString& text) {
    if (args.IsEmpty()) return "there is neither a pattern nor a text to search";
    // In the quoted form this run is only tested to exist. A space inside the quotes is enough,
    // and the text may then be empty.
    const StrRange run = args.FindRunOf(WhiteSpaceSet());
    if (args.Text()[0] == '"') {
        const char* open = args.Text() + 1;
        const char* close = FindClosingQuote(open);
        if (*close != '"') return "the double quote that opens the pattern in '%s' is never closed";
        if (!run.len) return "'%s' holds a pattern but no text to search after it";
        // For `"a+" x y` the pattern is a+ and the text is "x y". The closing quote is not part of
        // the pattern.
        pattern = AString(open, close - 1);
        text.AssignText(close + 1);
        text.TrimLeft(WhiteSpaceSet());
        return "";
    }
    if (!run.len) return "'%s' holds a pattern but no text to search after it";
    // For `\w+ one two` the pattern is \w+ and the text is "one two"; only the first run of white
    // space splits them.
    pattern = args.Before(run);
    text = args.After(run);
    return "";
}

// Each path runs the body with only `<var>.value` defined; there are no position symbols. The
// separator runs before every path but the first, so n paths give n-1 separators.
void RunPathWalk(TemIterStmt& stmt, VexoGenerationContext& context, const StrArray& paths) {
    int32_t pending = 0;
    stmt.separatorPending = 0;
    const AString valueName = stmt.varName + ".value";
    ANamedSymList loopScope;
    for (int i = 0; i < paths.Count(); ++i) {
        ScopeStack scopes(context.symTable);
        scopes.Push(&loopScope);
        AString path(paths.GetAt(i));
        // Paths are given with forward slashes: a\b\c.txt becomes a/b/c.txt.
        path.Translate(CharMap("\\", "/"));
        Define(context, valueName, path);
        // Files and directories have no filter and no loop symbols.
        if (pending == 1 && stmt.separator != nullptr) stmt.separator->Execute(context);
        pending = 1;
        stmt.separatorPending = 1;
        stmt.ExecuteBody(context);
    }
}

}  // namespace

void TemTokenIteratorStmt::Execute(VexoGenerationContext& context) {
    int32_t pending = 0;
    separatorPending = 0;
    context.currentLine = line;
    AString args;
    context.currentLine = line;
    iterArgs.Evaluate(args, context, 0);
    // Set again after the arguments are evaluated, so an error reported below names this
    // statement's line whatever the evaluation left there.
    context.currentLine = line;
    AString pattern;
    AString text;
    if (const char* why = SplitTokenArgs(args, pattern, text); *why != '\0') {
        AString what(mode == 1 ? "Malformed args to .each_token_split: "
                               : "Malformed args to .each_token: ");
        what += FormatMessage(why, args);
        what.AppendChar('.');
        ReportTemplateLineError(context, what);
        return;
    }
    ARegex regex(pattern);
    if (!UsablePattern(context, regex, pattern)) return;
    StrRange match;
    // Example: pattern "," and text "a,,b" become a, mark, mark, b, then one more mark is added.
    // The fixed pattern then yields a and b, so empty tokens between adjacent separators vanish.
    if (mode == 1) {
        // Every separator becomes one mark; a match made of marks only would
        // find itself again without end.
        for (regex.Match(match, text, 0); match.len >= 1 && !AllMarks(text, match);
             regex.Match(match, text, 0))
            text.ReplaceRange(match, AString("\x0B"));
        text.AppendChar(kMark);
        regex.SetPattern(AString("[^\x0B]+[\x0B]"));
    }

    const AString valueName = varName + ".value";
    const LoopSymbolNames names{isOnlyName, isFirstName, isNthName, lposName};
    ANamedSymList loopScope;
    int32_t position = 0;
    // In plain mode each match of the pattern is itself a token. A zero-length match ends the
    // walk.
    for (regex.Match(match, text, 0); match.len >= 1; ++position) {
        AString token(text, match);
        // Drops the mark that closes each token in split mode.
        if (mode == 1) token.DropLast();
        ScopeStack scopes(context.symTable);
        scopes.Push(&loopScope);
        Define(context, varName, token);
        Define(context, valueName, token);
        StrRange next;
        // The next match is searched before the body runs so the loop symbols know whether this
        // token is the last. The search starts where this match ends, so tokens never overlap.
        const int from = match.pos + match.len;
        if (from < text.Length()) regex.Match(next, text, from);
        const bool last = next.len < 1;
        DefineLoopSymbols(context.symTable, names, position == 0, last, position);
        if (pending == 1 && separator != nullptr) separator->Execute(context);
        pending = 1;
        separatorPending = 1;
        ExecuteBody(context);
        // The match found ahead is reused rather than searched for again.
        if (last) break;
        match = next;
    }
}

void TemFileIteratorStmt::Execute(VexoGenerationContext& context) {
    separatorPending = 0;
    context.currentLine = line;
    AString directory;
    iterArgs.Evaluate(directory, context, 0);
    // Mode 1 walks the tree below the directory; otherwise only its direct entries are listed.
    RunPathWalk(*this, context,
                mode == 1 ? ListFilesRecursive(directory.Text(), context.run->FileSystem())
                          : ListFiles(directory.Text(), true, context.run->FileSystem()));
}

void TemDirIteratorStmt::Execute(VexoGenerationContext& context) {
    separatorPending = 0;
    context.currentLine = line;
    AString directory;
    iterArgs.Evaluate(directory, context, 0);
    RunPathWalk(*this, context,
                mode == 1 ? ListDirsRecursive(directory.Text(), context.run->FileSystem())
                          : ListDirs(directory.Text(), true, context.run->FileSystem()));
}

void TemStrVarIteratorStmt::Execute(VexoGenerationContext& context) {
    // Without a model and without a current object the loop does not run, and no symbols are set.
    if (context.model == nullptr && context.currentObject == nullptr) return;
    context.currentLine = line;
    AString name;
    {
        // The block bounds the life of saved, which holds the earlier outcome text. The changed
        // text covers only the evaluation of the array's name.
        SavedValue<const char*> saved(context.unresolvedOutcome);
        context.unresolvedOutcome = "the loop does not run";
        arrayName.Evaluate(name, context, 0);
    }
    auto* strings =
        context.strArrays ? static_cast<StrSet*>(context.strArrays->Get(name.Text())) : nullptr;
    auto* assoc = context.assocArrays
                      ? static_cast<StrAssocArray*>(context.assocArrays->Get(name.Text()))
                      : nullptr;
    // A name with neither kind of array runs nothing. When both kinds exist, the string array is
    // walked.
    if (strings == nullptr && assoc == nullptr) return;

    int32_t pending = 0;
    separatorPending = 0;
    const AString keyName = name + ".key";
    const AString valueName = name + ".value";
    // The loop symbols are named after the array, not the loop variable: for array "names" they
    // are names.value, names.is_1st, names.l_pos and so on.
    const AString only = name + ".is_only", first = name + ".is_1st", nth = name + ".is_nth",
                  lpos = name + ".l_pos";
    const LoopSymbolNames names{only, first, nth, lpos};
    // The walk reads copies: the body may change or remove the array.
    if (strings != nullptr) {
        const StrArray items(*strings);
        const int count = items.Count();
        int32_t position = 0;
        for (int i = 0; i < count; ++i) {
            const AString& item = items.GetAt(i);
            // Empty items are skipped, and position counts only the items kept. First and last are
            // judged by the raw index. For items "", "a", "b", item "a" gets position 0 but is not
            // first.
            if (item.IsEmpty()) continue;
            ANamedSymList scope;
            ScopeStack scopes(context.symTable);
            scopes.Push(&scope);
            Define(context, valueName, item);
            DefineLoopSymbols(context.symTable, names, i == 0, i == count - 1, position++);
            RunIteration(*this, context, pending);
        }
        return;
    }
    // Keys and values are copied as parallel arrays, and item i pairs keys[i] with values[i].
    const StrArray keys(assoc->Keys());
    const StrArray values(assoc->Values());
    const int count = keys.Count();
    for (int i = 0; i < count; ++i) {
        ANamedSymList scope;
        ScopeStack scopes(context.symTable);
        scopes.Push(&scope);
        Define(context, keyName, keys.GetAt(i));
        Define(context, valueName, values.GetAt(i));
        DefineLoopSymbols(context.symTable, names, i == 0, i == count - 1, i);
        RunIteration(*this, context, pending);
    }
}
