/*
 * Turns the lines a template scanner delivers into trees of template statements. ParseStatement
 * dispatches on the kind of the current line to one parser per statement. Compound statements read
 * their lines through ReadBody, which hands each body line back to ParseStatement, so parsing
 * recurses once per nesting level. Every parser shares the `ok` flag: an error is reported and
 * `ok` set to 0, the failing parser deletes what it built and returns null, and AppendParsed drops
 * anything parsed after that. Text lines look up their directive once here, so that execution may
 * skip that lookup.
 */
#include "template/stmt_parsers.h"

#include <string>
#include <string_view>

#include "foundation/charset.h"
#include "foundation/messages.h"
#include "template/directives.h"
#include "template/template_state.h"

namespace {

// ReportCannotAppear joins the lead, the name and the tail of a rule set, and ReadBody names the
// statement with missingEndName in its missing-.end messages. The block's tail quotes the
// offending line on a line of its own, where the others use kColonTail.
const TemBodyRules kBlockRules{kCannotAppearLead, ".block/.if", "\n   '%s'", "block"};
const TemBodyRules kSelectRules{kCannotAppearLead, ".select", kColonTail, ".select"};
const TemBodyRules kModuleRules{kCannotAppearLead, ".module", kColonTail, ".module"};
const TemBodyRules kForRules{kCannotAppearLead, ".for", kColonTail, ".for"};
const TemBodyRules kForEachRules{kCannotAppearLead, ".for_each", kColonTail, ".for_each"};
const TemBodyRules kWhileRules{kCannotAppearLead, ".while", kColonTail, ".while"};

// Reports the error and clears the load's flag; every caller then returns without building
// further.
void Fail(int32_t& ok, const char* message, const AString& a1) {
    ReportError(message, a1);
    ok = 0;
}

void Fail(int32_t& ok, const char* message, const AString& a1, const AString& a2) {
    ReportError(message, a1, a2);
    ok = 0;
}

AString CurrentLineNumber(ScannerForTemFile& scanner) {
    return LineNumberText(scanner.LineNumber());
}

// The body procedure. `take` handles one body line of any kind but ".end" and
// the end of the file, and returns true when the statement is complete
// without reading further (an ".elsif" block consumed the closing ".end").
// One more line is read after a failed statement, as every caller expects.
// Statements nest at most this deep, so that no template can exhaust the
// stack of the recursive parse (an ".elsif" chain nests one level per line).
constexpr int kMaxNesting = 2000;
// Counts the ReadBody calls currently on the stack through the scanner's parseNesting, which it
// increments on construction and decrements on destruction. With kMaxNesting at 2000, the 2001st
// nested level is refused.
class NestingLevel {
public:
    explicit NestingLevel(ScannerForTemFile& scanner) : depth_(scanner.parseNesting) { ++depth_; }
    ~NestingLevel() { --depth_; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    bool TooDeep() const { return depth_ > kMaxNesting; }

private:
    int& depth_;
};

template <class TakeLine>
bool ReadBody(ScannerForTemFile& scanner, int32_t& ok, const TemBodyRules& rules, TakeLine take) {
    const NestingLevel level(scanner);
    if (level.TooDeep()) {
        Fail(ok, "Template line %s.  Statements are nested too deeply here:\n   '%s'",
             CurrentLineNumber(scanner), scanner.LineText());
        return false;
    }
    // Taken before NextLine advances the scanner, so that the messages name the line that opened
    // the statement.
    const int32_t startLine = scanner.LineNumber();
    TemKind kind = scanner.NextLine();
    while (ok) {
        if (kind == TemKind::End || kind == TemKind::EndOfFile) break;
        // A true result means a nested ".elsif" block has already consumed the closing ".end", so
        // nothing more is read here.
        if (take(kind)) return ok != 0;
        kind = scanner.NextLine();
    }
    if (kind == TemKind::EndOfFile) {
        const ScannerForTemFile::ClosedStatement inner = scanner.lastClosed;
        // Each statement left open reports once; the outer ones name themselves.
        scanner.lastClosed = {};
        AString message("Missing corresponding .end for ");
        if (inner.name != nullptr && inner.startLine > startLine) {
            message.AppendText(inner.name);
            message.AppendText(
                " starting on template line %s: the .end on template line %s closes it, which "
                "leaves the ");
            message.AppendText(rules.missingEndName);
            message.AppendText(" starting on template line %s without one.");
            ReportError(message, LineNumberText(inner.startLine), LineNumberText(inner.endLine),
                        LineNumberText(startLine));
        } else {
            message.AppendText(rules.missingEndName);
            message.AppendText(" starting on template line %s.");
            ReportError(message, LineNumberText(startLine));
        }
        ok = 0;
    } else if (kind == TemKind::End && rules.missingEndName != nullptr) {
        // Remembered only after a proper ".end", for the message of an enclosing statement that
        // later runs off the end of the file.
        scanner.lastClosed = {rules.missingEndName, startLine, scanner.LineNumber()};
    }
    return ok != 0;
}

// Appends a parsed statement while the load is still good.
void AppendParsed(TPtrList<TemStmt>& list, TemStmt* stmt, int32_t ok) {
    // Null comes from statements that were skipped or failed; neither is added.
    if (stmt == nullptr) return;
    if (ok)
        list.Append(stmt);
    else
        delete stmt;
}

bool IsBlankText(const AString& text) { return text.ConsistsOf(WhiteSpaceSet()); }

// Stores a ".for"/".for_each" loop variable; the loop-variable name is the
// prefix under which execution binds the element.
template <class Loop>
void SetLoopVariable(Loop& loop, const AString& name) {
    // The interned name is what execution binds the current element under; the iterator also keeps
    // the name as text.
    loop.loopVar = IStr(name);
    loop.SetIterVarName(name);
}

void ReportLoopSyntaxError(ScannerForTemFile& scanner, int32_t& ok, const char* message) {
    Fail(ok, message, CurrentLineNumber(scanner), scanner.LineText());
}

// Offset of the word with the given 0-based index, or -1.
int WordOffset(const char* line, int index) {
    const CharSet& ws = WhiteSpaceSet();
    const char* p = ws.Skip(line);
    for (int i = 0; *p; ++i) {
        if (i == index) return static_cast<int>(p - line);
        p = ws.Skip(ws.Find(p));
    }
    return -1;
}

// Finds the directive of a text line once. The run may skip its own lookup when the
// expanded line must begin with the same word: the constant leads the line and the word
// ends inside it, or the constant is all the line.
void ResolveDirective(TemSimpleStmt& stmt) {
    const std::vector<TemStringPart*>& parts = stmt.text.sequence;
    const TemStringPartConstant* first = nullptr;
    for (const TemStringPart* part : parts) {
        if (!part->IsConstant()) continue;
        first = static_cast<const TemStringPartConstant*>(part);
        break;
    }
    if (first == nullptr || first->text.IsEmpty()) return;
    const char* start = first->text.Text();
    if (*start != '$' && *start != '*') return;
    // The end of the first word: the first white-space character, or the terminating '\0' when the
    // constant holds no white space.
    const char* end = WhiteSpaceSet().Find(start);
    stmt.directive = FindDirective(std::string_view(start, static_cast<size_t>(end - start)));
    stmt.directiveFixed = parts.front() == first && (*end != '\0' || parts.size() == 1);
}

}  // namespace

AString LineNumberText(int32_t line) { return AString::FromInt(line); }

// Skips leading white space, the first word and the white space after it. Example: ".block   a ==
// b" gives "a == b"; a line of a single word gives the empty tail.
const char* TextAfterFirstWord(const char* line) {
    const CharSet& ws = WhiteSpaceSet();
    return ws.Skip(ws.Find(ws.Skip(line)));
}

StrArray& TemModuleNames() { return theTemplateState().moduleNames; }

void ReportCannotAppear(ScannerForTemFile& scanner, int32_t& ok, const TemBodyRules& rules) {
    AString message(rules.cannotAppearLead);
    message.AppendText(rules.cannotAppearName);
    message.AppendText(rules.cannotAppearTail);
    Fail(ok, message.Text(), CurrentLineNumber(scanner), scanner.LineText());
}

// Default and module lines are refused in any body. A separator line becomes a block of its own
// only when an iterator owns the body; otherwise it falls through to ParseStatement, which warns
// and ignores it. The callback always returns false, so the body ends only at ".end" or at the end
// of the file.
bool ParseStmtBody(ScannerForTemFile& scanner, int32_t& ok, const TemBodyRules& rules,
                   TPtrList<TemStmt>& body, TemIterStmt* separatorOwner) {
    return ReadBody(scanner, ok, rules, [&](TemKind kind) {
        if (kind == TemKind::Default || kind == TemKind::Module) {
            ReportCannotAppear(scanner, ok, rules);
        } else if (kind == TemKind::Separator && separatorOwner != nullptr) {
            TemBlockStmt* block = ParseBlockStmt(scanner, ok);
            if (block != nullptr) separatorOwner->SetSeparator(block);
        } else {
            AppendParsed(body, ParseStatement(kind, scanner, ok), ok);
        }
        return false;
    });
}

// Any kind not listed here is treated as an iterator statement. Unknown lines and stray ".end"
// lines fail the load; misplaced ".else", ".elsif", ".separator" and import lines only warn.
TemStmt* ParseStatement(TemKind kind, ScannerForTemFile& scanner, int32_t& ok) {
    switch (kind) {
    case TemKind::Unknown:
    case TemKind::Unset:
        Fail(ok, "Template line %s.  Can't determine statement type of:\n   '%s'",
             CurrentLineNumber(scanner), scanner.LineText());
        return nullptr;
    case TemKind::File: return ParseFileStmt(scanner, ok);
    case TemKind::For: return ParseForStmt(scanner, ok);
    case TemKind::ForEach: return ParseForEachStmt(scanner, ok);
    case TemKind::While: return ParseWhileStmt(scanner, ok);
    case TemKind::Text: return ParseTextLine(scanner, ok);
    case TemKind::Block: return ParseBlockStmt(scanner, ok);
    case TemKind::Select: return ParseSelectStmt(scanner, ok);
    case TemKind::Module: return ParseModuleStmt(scanner, ok);
    case TemKind::SetReturnValue: return ParseReturnStmt(scanner, ok);
    case TemKind::End:
        Fail(ok, "Template line %s.  This .end statement unexpected:\n   '%s'",
             CurrentLineNumber(scanner), scanner.LineText());
        return nullptr;
    case TemKind::Else:
    case TemKind::Elsif:
    case TemKind::Separator:
    case TemKind::Import:
        // Meaningful only inside the statement named for them (or, for an
        // import, at the top level): skipped, the load goes on.
        ReportWarning(
            "Template line %s.  This statement is out of place here and is ignored:\n   '%s'",
            CurrentLineNumber(scanner), scanner.LineText());
        return nullptr;
    default: return ParseIteratorStmt(kind, scanner, ok);
    }
}

// A condition of plain words only (no reference, no number, no name the evaluator knows):
// its verdict never changes, and it is most often a text line that lost its ':'.
void WarnConstantCondition(ScannerForTemFile& scanner, const TemComputedString& condition,
                           const char* written) {
    std::string text;
    for (const TemStringPart* part : condition.sequence) {
        if (!part->IsConstant()) return;
        text += static_cast<const TemStringPartConstant*>(part)->text.View();
    }
    bool plainWord = false;
    bool quoted = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // A double quote toggles quoting, and characters inside quotes count neither as words nor
        // as digits.
        if (c == '"') quoted = !quoted;
        if (quoted || !NameStartSet().Contains(c)) {
            if (!quoted && DigitSet().Contains(c)) return;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && NameStartSet().Contains(text[end])) ++end;
        std::string word = text.substr(i, end - i);
        for (char& w : word) w = static_cast<char>(ToLowerMap().Map(w));
        if (word == "pi") return;
        if (text.compare(i, end - i, "true") != 0 && text.compare(i, end - i, "false") != 0)
            plainWord = true;
        i = end;
    }
    if (!plainWord) return;
    AString shown(written);
    shown.TrimLeft(WhiteSpaceSet());
    shown.TrimRight(WhiteSpaceSet());
    AString message = FormatMessage(
        "Template line %s.  The condition '%s' holds no reference, no variable and no number, so "
        "it is constant; a text line starts with ':'.",
        CurrentLineNumber(scanner), shown);
    message += FormatMessage("\n   in template file '%s'", scanner.Path());
    ReportWarning(message);
}

// A line that does not begin with '$' and holds a colon is split there: the text before it is the
// condition (none when blank) and the text after it is the line. Example: "x > 1: v $a" gives the
// condition "x > 1" and the text " v $a". Any other line's text starts at its first '$', or at its
// start when it has none.
TemStmt* ParseTextLine(ScannerForTemFile& scanner, int32_t&) {
    const AString& line = scanner.LineText();
    auto* stmt = new TemSimpleStmt;
    stmt->SetLine(scanner.LineNumber());
    const StrRange colon = line.FindChar(':');
    if (*line.Text() != '$' && colon.len != 0) {
        const AString condition = line.Before(colon);
        if (!IsBlankText(condition)) {
            stmt->SetCondition(condition.Text());
            WarnConstantCondition(scanner, stmt->condition, condition.Text());
        }
        // The text starts right after the colon, so the space that follows the colon stays in the
        // output.
        stmt->text.Build(line.PtrAt(colon.pos + 1));
        scanner.CheckTextReferences(line.PtrAt(colon.pos + 1));
    } else {
        const StrRange dollar = line.FindChar('$');
        stmt->text.Build(line.PtrAt(dollar.len != 0 ? dollar.pos : 0));
        scanner.CheckTextReferences(line.PtrAt(dollar.len != 0 ? dollar.pos : 0));
    }
    ResolveDirective(*stmt);
    return stmt;
}

TemStmt* ParseFileStmt(ScannerForTemFile& scanner, int32_t& ok) {
    // The name starts after the keyword and the one character that follows it.
    constexpr int kNameStart = static_cast<int>(std::string_view(".file").size()) + 1;
    const AString& line = scanner.LineText();
    if (line.Length() <= kNameStart) {
        Fail(ok, "This .file statement has no filename part (line %s):\n  '%s'",
             CurrentLineNumber(scanner), line);
        return nullptr;
    }
    auto* stmt = new TemFileStmt;
    stmt->fileName.Build(line.PtrAt(kNameStart));
    stmt->SetLine(scanner.LineNumber());
    return stmt;
}

TemStmt* ParseReturnStmt(ScannerForTemFile& scanner, int32_t&) {
    auto* stmt = new TemReturnStmt;
    stmt->SetLine(scanner.LineNumber());
    // Everything after the keyword, with trailing white space removed, is evaluated again on each
    // run.
    AString value(TextAfterFirstWord(scanner.LineText().Text()));
    value.TrimRight(WhiteSpaceSet());
    stmt->valueText.Build(value.Text());
    return stmt;
}

// A repeated ".else" is reported but leaves `ok` set, so the load goes on and the following lines
// still join the else part.
TemBlockStmt* ParseBlockStmt(ScannerForTemFile& scanner, int32_t& ok) {
    auto* block = new TemBlockStmt;
    block->SetLine(scanner.LineNumber());
    const char* rest = TextAfterFirstWord(scanner.LineText().Text());
    if (*rest) {
        block->SetCondition(rest);
        WarnConstantCondition(scanner, block->condition, rest);
    }

    bool inElse = false;
    ReadBody(scanner, ok, kBlockRules, [&](TemKind kind) {
        switch (kind) {
        case TemKind::Else:
            if (inElse)
                ReportError(
                    "Template line %s.  Found .else part repeated within the same .block/.if\n   "
                    "'%s'",
                    CurrentLineNumber(scanner), scanner.LineText());
            inElse = true;
            return false;
        case TemKind::Elsif: {
            // The nested block runs to the ".end" that closes the whole chain.
            TemBlockStmt* nested = ParseBlockStmt(scanner, ok);
            if (nested != nullptr) block->elsePart.Append(nested);
            return true;
        }
        case TemKind::Default:
        case TemKind::Module: ReportCannotAppear(scanner, ok, kBlockRules); return false;
        default:
            AppendParsed(inElse ? block->elsePart : block->body, ParseStatement(kind, scanner, ok),
                         ok);
            return false;
        }
    });
    if (!ok) {
        delete block;
        return nullptr;
    }
    return block;
}

// The body may hold only text lines and blocks; unknown lines pass through ParseStatement so that
// they fail there. At run time the first item whose condition holds runs, and otherwise the
// default block runs. A second ".default" fails the load.
TemStmt* ParseSelectStmt(ScannerForTemFile& scanner, int32_t& ok) {
    auto* select = new TemMultiblockStmt;
    select->SetLine(scanner.LineNumber());
    const char* rest = TextAfterFirstWord(scanner.LineText().Text());
    if (*rest) select->SetCondition(rest);

    ReadBody(scanner, ok, kSelectRules, [&](TemKind kind) {
        switch (kind) {
        case TemKind::Unknown:
        case TemKind::Unset:
        case TemKind::Text:
        case TemKind::Block:
            AppendParsed(select->body, ParseStatement(kind, scanner, ok), ok);
            break;
        case TemKind::Default:
            if (select->defaultBlock == nullptr)
                select->defaultBlock = ParseBlockStmt(scanner, ok);
            else
                Fail(
                    ok,
                    "Template line %s.  This line does not close a corresponding .select:\n   '%s'",
                    CurrentLineNumber(scanner), scanner.LineText());
            break;
        default: ReportCannotAppear(scanner, ok, kSelectRules); break;
        }
        return false;
    });
    if (!ok) {
        delete select;
        return nullptr;
    }
    return select;
}

// Translate changes the scanner's own line, turning parentheses and commas into blanks. Example:
// ".module emit(a, b)" is read as the name "emit" with the parameters "a" and "b".
TemStmt* ParseModuleStmt(ScannerForTemFile& scanner, int32_t& ok) {
    auto* module = new TemModuleStmt;
    module->SetLine(scanner.LineNumber());
    AString& line = scanner.LineText();
    line.Translate(ParenCommaToBlankMap());

    const CharSet& ws = WhiteSpaceSet();
    const char* nameStart = TextAfterFirstWord(line.Text());
    const char* nameEnd = ws.Find(nameStart);
    if (nameEnd == nameStart) {
        Fail(ok, "Template line %s.  Module is missing a name.", CurrentLineNumber(scanner));
        delete module;
        return nullptr;
    }
    const AString name(nameStart, nameEnd - 1);
    StrArray& names = TemModuleNames();
    // A name already recorded in the template state's list fails the load, wherever the earlier
    // module was defined.
    if (names.Find(name) >= 0) {
        Fail(ok, "Template line %s.  Module named '%s' already loaded.", CurrentLineNumber(scanner),
             name);
        delete module;
        return nullptr;
    }
    module->moduleName = name;
    names.Append(name);
    module->paramNames.Split(AString(nameEnd), ws);

    if (!ParseStmtBody(scanner, ok, kModuleRules, module->body, nullptr)) {
        delete module;
        return nullptr;
    }
    return module;
}

// Expects ".for var = prefix.key [argument words]". Example: ".for e = obj.attr.sub x y" gives the
// prefix "obj", the key "attr.sub" and the argument "x y". A source of one piece, or of more than
// three, leaves the key unset.
TemStmt* ParseForStmt(ScannerForTemFile& scanner, int32_t& ok) {
    static const char* const kSyntax = "Syntax error in .for statement (line %s):\n  '%s'";
    StrArray words;
    words.Split(scanner.LineText(), WhiteSpaceSet());
    if (words.Count() < 4 || words.GetAt(0) != ".for" || words.GetAt(2) != "=") {
        ReportLoopSyntaxError(scanner, ok, kSyntax);
        return nullptr;
    }
    auto* loop = new TemForStmt;
    loop->SetLine(scanner.LineNumber());
    SetLoopVariable(*loop, words.GetAt(1));

    StrArray pieces;
    pieces.Split(words.GetAt(3), CharSet("."));
    loop->sourcePrefix = IStr(pieces.GetAt(0));
    if (pieces.Count() == 2)
        loop->sourceKey = IStr(pieces.GetAt(1));
    else if (pieces.Count() == 3)
        loop->sourceKey = IStr(pieces.GetAt(1) + "." + pieces.GetAt(2));

    if (words.Count() >= 5) {
        AString argument(words.GetAt(4));
        for (int i = 5; i < words.Count(); ++i) {
            argument.AppendChar(' ');
            argument.Append(words.GetAt(i));
        }
        loop->argument.Build(argument.Text());
    }

    // A failed body is reported a second time here as a syntax error of the ".for" line.
    if (!ParseStmtBody(scanner, ok, kForRules, loop->body, nullptr)) {
        ReportLoopSyntaxError(scanner, ok, kSyntax);
        delete loop;
        return nullptr;
    }
    return loop;
}

// Characters go to the prefix up to the first '.', and everything after that '.' becomes the key.
// A '<' with a matching '>' is copied into the prefix as one unit, so a '.' inside the brackets
// does not split the name. Example: "a<b.c>.d" gives the key "d".
void SplitSourceName(const char* word, AString& prefix, AString& key) {
    prefix.AssignText("");
    key.AssignText("");
    const char* p = word;
    while (*p) {
        if (*p == '.') {
            key.AssignText(p + 1);
            return;
        }
        if (*p == '<') {
            const char* close = FindMatchingAngle(p + 1);
            if (*close == '>') {
                prefix.Append(AString(p, close));
                p = close + 1;
            } else {
                ++p;  // an unclosed '<' is dropped
            }
            continue;
        }
        prefix.AppendChar(*p++);
    }
}

// Accepts ".for_each v in a to b" or ".for_each v in prefix.key'selector", each optionally
// followed by "where condition". Example: "obj.items'big" gives the key "items" and the selector
// "big".
TemStmt* ParseForEachStmt(ScannerForTemFile& scanner, int32_t& ok) {
    static const char* const kSyntax = "Syntax error in .for_each statement (line %s):\n  '%s'";
    const AString& line = scanner.LineText();
    StrArray words;
    words.Split(line, WhiteSpaceSet());
    if (words.Count() < 4 || words.GetAt(0) != ".for_each" || words.GetAt(2) != "in") {
        ReportLoopSyntaxError(scanner, ok, kSyntax);
        return nullptr;
    }
    auto* loop = new TemForEachStmt;
    loop->SetLine(scanner.LineNumber());
    SetLoopVariable(*loop, words.GetAt(1));

    int next;
    if (words.GetAt(4) == "to") {
        loop->SetRange(words.GetAt(3).Text(), words.GetAt(5).Text());
        next = 6;
    } else {
        AString prefix;
        AString key;
        SplitSourceName(words.GetAt(3).Text(), prefix, key);
        const StrRange apostrophe = key.FindChar('\'');
        if (apostrophe.len != 0) {
            loop->selector = key.After(apostrophe);
            key = key.Before(apostrophe);
        }
        loop->sourcePrefix = IStr(prefix);
        loop->sourceKey = IStr(key);
        next = 4;
    }

    // The where clause is everything after the "where" word, as written.
    constexpr std::string_view kWhere = "where";
    if (words.GetAt(next).View() == kWhere && words.Count() > next + 1) {
        const int offset = WordOffset(line.Text(), next);
        AString condition(line.PtrAt(offset + static_cast<int>(kWhere.size())));
        condition.Translate(CharMap("\t", " "));
        condition.TrimLeft(WhiteSpaceSet());
        condition.TrimRight(WhiteSpaceSet());
        loop->SetIterArgs(condition.Text());
    }

    // The loop is passed as the separator owner, so a ".separator" line in its body sets the
    // loop's separator instead of joining the body.
    if (!ParseStmtBody(scanner, ok, kForEachRules, loop->body, loop)) {
        ReportLoopSyntaxError(scanner, ok, kSyntax);
        delete loop;
        return nullptr;
    }
    return loop;
}

// The condition is everything after ".while"; it is stored as the loop's iterator arguments, which
// execution tests before each pass.
TemStmt* ParseWhileStmt(ScannerForTemFile& scanner, int32_t& ok) {
    const char* condition = TextAfterFirstWord(scanner.LineText().Text());
    if (*condition == '\0') {
        Fail(ok, "Template line %s.  A .while requires a condition expression:\n   '%s'",
             CurrentLineNumber(scanner), scanner.LineText());
        return nullptr;
    }
    auto* loop = new TemWhileStmt;
    loop->SetLine(scanner.LineNumber());
    loop->SetIterArgs(condition);
    WarnConstantCondition(scanner, loop->iterArgs, condition);
    if (!ParseStmtBody(scanner, ok, kWhileRules, loop->body, nullptr)) {
        ReportLoopSyntaxError(scanner, ok, "Syntax error in .while statement (line %s):\n  '%s'");
        delete loop;
        return nullptr;
    }
    return loop;
}
