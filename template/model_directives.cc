// Model and symbol-dump directives: "$$ADDTOCOLLECTION",
// "$$REMOVEFROMCOLLECTION", "$$CLEARCOLLECTION", "$$DELETE", "$$SETCTIC",
// "$$SAVEMODEL", "$$SAVEXDSM", "$$SYMDUMP".

#include <cerrno>
#include <cstring>
#include <string_view>
#include <typeinfo>

#include "foundation/charset.h"
#include "foundation/engine_vars.h"
#include "foundation/file.h"
#include "foundation/istr.h"
#include "foundation/messages.h"
#include "foundation/strarray.h"
#include "foundation/symtab.h"
#include "foundation/varmgr.h"
#include "model/classes.h"
#include "model/dsm_writer.h"
#include "model/dynamics.h"
#include "model/members.h"
#include "model/object_model.h"
#include "model/values.h"
#include "model/xdsm_writer.h"
#include "platform/file_keys.h"
#include "platform/file_system.h"
#include "platform/os_file.h"
#include "platform/os_path.h"
#include "template/directives.h"
#include "template/generation.h"
#include "template/generation_run.h"
#include "template/output_file.h"

namespace {

// The blank set that splits a collection directive's fields.
const CharSet& White() { return WhiteSpaceSet(); }

// The object bound under the text; null when nothing is (the name is not
// interned for the lookup).
DsmModelObj* BoundObject(VexoGenerationContext& context, const AString& name) {
    // An empty name, or one the intern pool lacks, cannot be a key of boundObjects, which is keyed
    // by interned names; null comes back without touching the bindings.
    if (name.IsEmpty() || theIStrPool().Get(name.Text()) == nullptr) return nullptr;
    return context.boundObjects.Get(IStr(name));
}

// The fields of a collection directive: dots read as blanks.
void CollectionFields(const AString& args, StrArray& fields) {
    // Example: "owner.children.kid" becomes "owner children kid", which splits into three fields.
    AString text(args);
    text.Translate(CharMap(".", " "));
    fields.Split(text, White());
}

// A range loop's counter: a bare string value that no pragma of the model
// holds. It dies with its loop, so it must never become a member of the model.
bool IsLoopCounter(DsmModelObj* element) {
    if (typeid(*element) != typeid(DsmStringValue) || element->owner != nullptr) return false;
    TIterator<DsmPragma> pragmas(DsmPragma::All());
    for (DsmPragma* pragma = pragmas.First(); pragma; pragma = pragmas.Next()) {
        TIterator<DsmStringValue> values = pragma->Values();
        for (DsmStringValue* value = values.First(); value; value = values.Next())
            if (value == element) return false;
    }
    return true;
}

// Which collection directive runs; it also fixes how many fields the arguments must have.
enum class CollectionOp { Add, Remove, Clear };

void CollectionDirective(VexoGenerationContext& context, const AString& args, CollectionOp op) {
    StrArray fields;
    CollectionFields(args, fields);
    // Clear takes owner and key (2 fields); Add and Remove also need the member (3 fields). Any
    // other count is dropped without a message: "a.b" runs as a Clear, but "a.b.c" given to Clear
    // does nothing.
    if (fields.Count() != (op == CollectionOp::Clear ? 2 : 3)) return;
    DsmModelObj* owner = BoundObject(context, fields.GetAt(0));
    // An owner name that is not bound leaves the model unchanged, also without a message.
    if (owner == nullptr) return;
    const IStr key(fields.GetAt(1));
    if (op == CollectionOp::Clear) {
        owner->ClearCollection(key);
        return;
    }
    // An unbound member is ignored in the same silent way.
    DsmModelObj* member = BoundObject(context, fields.GetAt(2));
    if (member == nullptr) return;
    if (op == CollectionOp::Remove) {
        owner->RemoveFromCollection(key, member);
        return;
    }
    // Only Add is guarded; Remove goes ahead with whatever element is bound.
    if (IsLoopCounter(member)) {
        ReportWarning(FormatMessage(
            "$$ADDTOCOLLECTION refused '%s': the counter of a range loop is not a model element",
            fields.GetAt(2)));
        return;
    }
    owner->AddToCollection(key, member);
}

// Maps a word that $$SETCTIC accepts to the context slot holding the current element of that kind.
struct CurrentSlot {
    std::string_view word;
    DsmModelObj* (*get)(VexoGenerationContext& c);
};

// Searched in order by CurrentElementNamed. A slot that holds null gives null, just as an unknown
// word does.
constexpr CurrentSlot kCurrentSlots[] = {
    {"dsm", [](VexoGenerationContext& c) -> DsmModelObj* { return c.model; }},
    {"event", [](VexoGenerationContext& c) -> DsmModelObj* { return c.currentEvent; }},
    {"obj", [](VexoGenerationContext& c) -> DsmModelObj* { return c.currentObject; }},
    {"attr", [](VexoGenerationContext& c) -> DsmModelObj* { return c.currentAttribute; }},
    {"state", [](VexoGenerationContext& c) -> DsmModelObj* { return c.currentState; }},
    {"tx", [](VexoGenerationContext& c) -> DsmModelObj* { return c.currentTransition; }},
    {"literal", [](VexoGenerationContext& c) -> DsmModelObj* { return c.currentLiteral; }},
    {"proc", [](VexoGenerationContext& c) -> DsmModelObj* { return c.currentProcess; }},
    {"flow", [](VexoGenerationContext& c) -> DsmModelObj* { return c.currentFlow; }},
    {"ftn", [](VexoGenerationContext& c) -> DsmModelObj* { return c.currentFunction; }},
    {"param", [](VexoGenerationContext& c) -> DsmModelObj* { return c.currentParameter; }},
    {"foreign", [](VexoGenerationContext& c) -> DsmModelObj* { return c.currentSubstitution; }},
    {"inst", [](VexoGenerationContext& c) -> DsmModelObj* { return c.currentInstance; }},
};

// Exact text match. For example, "attr" returns context.currentAttribute, which is null outside an
// attribute loop.
DsmModelObj* CurrentElementNamed(VexoGenerationContext& context, const AString& word) {
    for (const CurrentSlot& slot : kCurrentSlots)
        if (word.View() == slot.word) return slot.get(context);
    return nullptr;
}

// Lines of a written file, as the output file counts them.
int CountLines(const AString& path, os::FileSystem& fs) {
    TextFile in(path, fs);
    // A file that cannot be opened counts as zero lines and does not fail the save.
    if (!in.Open(0)) return 0;
    int lines = 0;
    while (in.ReadLine() != nullptr) ++lines;
    return lines;
}

}  // namespace

// The three collection entry points differ only in the operation they pass on.
void AddToCollectionDirective(VexoGenerationContext& context, const AString& args) {
    CollectionDirective(context, args, CollectionOp::Add);
}

void RemoveFromCollectionDirective(VexoGenerationContext& context, const AString& args) {
    CollectionDirective(context, args, CollectionOp::Remove);
}

void ClearCollectionDirective(VexoGenerationContext& context, const AString& args) {
    CollectionDirective(context, args, CollectionOp::Clear);
}

void DeleteDirective(VexoGenerationContext& context, const AString& args) {
    // Only the deleted flag is set. The object stays in its collections, and walks that skip
    // deleted elements pass over it. An empty or unbound name is ignored.
    if (DsmModelObj* object = BoundObject(context, TrimWhite(args))) object->deleted = 1;
}

void SetCticDirective(VexoGenerationContext& context, const AString& line, const AString& args) {
    const char* rest = nullptr;
    // The arguments are the object name, then the characteristic, then the rest of the line as the
    // value.
    const AString objectName = NextWord(args.Text(), &rest);
    const AString characteristic = NextWord(rest, &rest);
    AString value = TrimWhite(AString(rest));
    // A value wrapped in double quotes loses them, and UnescapeQuotes is applied to the inner
    // text: "x y" becomes x y. A single quote character has length 1 and stays as it is.
    if (value.Length() >= 2 && value.StartsWith("\"") && value.EndsWith("\"")) {
        value.DropFirst();
        value.DropLast();
        UnescapeQuotes(value);
    }
    // A missing characteristic or value is an error. A pair of empty quotes ("") also ends up
    // empty here and is refused.
    if (characteristic.IsEmpty() || value.IsEmpty()) {
        ReportError(
            FormatMessage("$$SETCTIC directive error - need: objtype name value - found %s", line));
        return;
    }
    // A bound name is tried first, so a loop variable called, say, "obj" wins over the
    // current-object slot.
    DsmModelObj* object = BoundObject(context, objectName);
    if (object == nullptr) object = CurrentElementNamed(context, objectName);
    if (object == nullptr) {
        ReportError(
            FormatMessage("$$SETCTIC directive error - objtype not recognized or named scope not "
                          "current - $$SETCTIC %s",
                          line));
        return;
    }
    object->SetNamedString(IStr(characteristic), value.Text());
    // The names a reference is judged against may already be gathered.
    if (context.run->modelNamesGathered) {
        context.run->modelNames.emplace(characteristic.Text());
        context.run->characteristicNames.emplace(characteristic.Text());
    }
}

void SaveModelDirective(VexoGenerationContext& context, const AString& args, bool xdsm) {
    // A relative path goes under the output path when it is non-empty, does not start with '/' and
    // holds no ':'. Example: args "m.dsm" with OutPath "out" gives "out/m.dsm".
    AString path = TrimUnquote(args);
    TurnSlashes(path);
    const char* outPath = evar::OutPath();
    if (!path.IsEmpty() && !path.StartsWith("/") && !path.FindChar(':').len && *outPath != '\0') {
        AString under(outPath);
        TurnSlashes(under);
        // The separator is added only when missing, so both "out" and "out/" lead to "out/m.dsm".
        if (!under.EndsWith("/")) under.AppendChar('/');
        path = under + path;
    }
    // ".." as every directive takes it; the messages keep the path as given.
    const AString normal(os::DotDotPath(context.run->FileSystem(), path.View()).c_str());
    // A non-empty refusal text from RunsOwnNameRefusal stops the save before any directory is
    // made.
    if (const AString refusal = RunsOwnNameRefusal(xdsm ? "$$SAVEXDSM" : "$$SAVEMODEL",
                                                   TrimUnquote(args), normal.View());
        !refusal.IsEmpty()) {
        // The refusal counts as an unopened output, the same as a failed write below.
        ++context.run->outputFile.unopened;
        return ReportTemplateLineError(context, refusal);
    }
    const StrRange sep = normal.FindLastChar('/');
    // Missing directories are created. A path with no '/', or whose only '/' is at index 0 (e.g.
    // "/m.dsm"), has no directory to make.
    if (sep.len && sep.pos > 0) {
        const AString directory = normal.Before(sep);
        int created = 0;
        os::FileSystem& fs = context.run->FileSystem();
        if (!DirExists(directory.Text(), fs)) MakeDirectoryPath(directory.Text(), created, fs);
    }
    // With no model, nothing is written and out.unopened is not counted, unlike the failures
    // around it.
    if (context.model == nullptr) {
        ReportError(FormatMessage("The model could not be saved to '%s'", path));
        return;
    }
    // The whole text is made first, so a failed write leaves any old file untouched.
    GenOutputFile& out = context.run->outputFile;
    const std::string text = xdsm ? XdsmModelText(context.model) : DsmModelText(context.model);
    // An empty path never reaches the file system: it fails as ENOENT, so the message reads like a
    // missing file. A read-only target is refused, not overwritten.
    const os::FsResult written =
        path.IsEmpty()
            ? os::FsResult::Failure(ENOENT)
            : context.run->FileSystem().WriteFile(normal.View(), text, os::ReadOnlyTarget::kRefuse);
    if (!written) {
        // As a file that cannot be opened: no "Creating:", and the run fails.
        ++out.unopened;
        ReportError(FormatMessage("The model could not be saved to '%s': %s.", path,
                                  AString(os::ErrorText(written.error()))));
        return;
    }
    // The trace and the message use the path as given. The lines are read back from the normalised
    // path on disk, not counted in the text.
    TraceFileName(path.Text());
    out.files += 1;
    out.lines += CountLines(normal, context.run->FileSystem());
}

// The symbol table's text comes first. Then, for each bound name other than "model", come the
// variables of its object whose text starts with "<name>.".
AString DumpSymbols(VexoGenerationContext& context) {
    AString dump;
    if (context.symTable != nullptr) dump = context.symTable->ToText();
    static const IStr kModel("model");
    TIterator<NPPair> pairs(context.boundObjects.Pairs());
    for (NPPair* pair = pairs.First(); pair; pair = pairs.Next()) {
        if (pair->name == kModel || pair->value == nullptr) continue;
        const AString& prefix = pair->name.Str();
        ANamedSymList* variables = pair->value->GetVariables(prefix.Text());
        // A bound object with no variable list under its prefix adds nothing.
        if (variables == nullptr) continue;
        const AString renamed = prefix + ".rtype.";
        // With its dot: a loop named "s" does not take "state_action." as its own.
        const AString own = prefix + ".";
        ANamedSymIterator it(*variables);
        for (ANamedSym* sym = it.First(); sym; sym = it.Next()) {
            AString text = sym->ToText();
            // Example: with prefix "s", a symbol whose text starts "rtype.k" becomes "s.rtype.k",
            // and it then passes the own-prefix test.
            if (text.StartsWith("rtype.")) text.ReplaceAll("rtype.", renamed.Text());
            if (text.StartsWith(own.Text())) dump += text;
        }
    }
    return dump;
}

void SymDumpDirective(VexoGenerationContext& context) {
    GenOutputFile& out = context.run->outputFile;
    // The whole dump goes out in one WriteLine call, followed by a dashed separator. Both are
    // attributed to the template line being run.
    out.WriteLine(DumpSymbols(context), 0, context.currentLine);
    out.WriteLine(AString("-----------------------------------"), 1, context.currentLine);
}
