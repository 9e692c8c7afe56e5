/*
 * Reads a main model file and every file it imports into one DsmObjectModel. ParseFile keeps a
 * queue of files that ParseImport extends through AddImport, gives each entry a fresh scanner and
 * reads it at top level or into the namespace named after its folder. Tokens come through Next,
 * which remembers the word before the current one for error hints; the Expect tests and
 * RefuseToken report the first syntax error and clear ok, after which every production unwinds and
 * Next stops advancing. Object members gather in readAttributes_ and readFunctions_ until their
 * object ends; top-level objects wait in pendingObjects_ until RegisterPendingObjects enters them
 * in the model's maps. The outcome is published as the last compile result.
 */
#include "model/dsm_parser.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "foundation/engine_vars.h"
#include "foundation/file.h"
#include "foundation/messages.h"
#include "foundation/reserved_words.h"
#include "model/compile_options.h"
#include "model/dsm_model.h"
#include "model/dsm_scanner.h"
#include "model/model_loader.h"
#include "model/model_state.h"
#include "model/state_checks.h"
#include "platform/os_file.h"
#include "platform/os_path.h"

namespace {

/// Appends a member the parser made (none after a syntax error) under its owner.
template <class T>
void AppendOwned(TPtrList<T>& list, T* member, DsmModelObj* owner) {
    // A null member means its production failed; nothing is appended and ok already carries the
    // error.
    if (member == nullptr) return;
    list.Append(member);
    member->owner = owner;
}

// The namespace of that name directly in the owner (the model or a
// namespace), appended to it when missing.
template <class Owner>
DsmNamespace* ChildNamespace(Owner& owner, const IStr& name) {
    // Looks only at the direct children, by name, so "a" under "x" and a top-level "a" stay
    // different namespaces.
    TIterator<DsmNamespace> it = owner.Namespaces();
    for (DsmNamespace* ns = it.First(); ns; ns = it.Next())
        if (ns->name == name) return ns;
    auto* created = new DsmNamespace(name);
    owner.AddNamespace(created);
    return created;
}

/// Leaves a nesting level however the production ends.
struct NestingLevel {
    // EnterNesting counts a level even when it refuses it, so this destructor runs on every path,
    // the refusal included, and the depth comes back to where it was.
    int& depth;
    ~NestingLevel() { --depth; }
};

// A 16-byte buffer holds any 32-bit int's decimal text and the terminator written after it.
AString DecimalText(int value) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    *r.ptr = '\0';
    return AString(buf);
}

/// Why the imported file cannot be read as a model, or empty when it is a file.
std::string NoImportReason(os::FileSystem& fs, const AString& entry) {
    // Stats the file FindInputFile resolves the entry to. A failed stat without an error code is
    // reported as ENOENT's text; a folder, a special file or anything else that is not a regular
    // file each gets its own reason.
    os::FileInfo info;
    const os::FsResult found = fs.Stat(FindInputFile(entry.Text(), fs).View(), info);
    if (!found) return os::ErrorText(found.error() ? found.error() : ENOENT);
    if (info.isDir) return "it is a folder";
    if (info.special != os::SpecialFile::kNone)
        return os::ErrorText(os::SpecialFileError(info.special));
    return info.isRegular ? std::string() : "it is not a plain file";
}

}  // namespace

DsmParser::DsmParser() = default;

DsmParser::~DsmParser() {
    delete scanner;
    delete model;
    delete modelPath;
}

// The one parser kept in the shared model state.
DsmParser& theDsmParser() { return theModelState().parser; }

// After a failed test the failing token stays current, so its position can be reported.
DsmToken DsmParser::Next() {
    // Without a scanner every read is the end of file.
    if (!scanner) return DsmToken::Eof;
    if (!ok) return scanner->TokenKind();
    // Kept as bytes: the scanner's text may be replaced by the time the next token fails.
    const DsmToken previous = scanner->TokenKind();
    // Only a word kind (at most Identifier) shorter than the buffer is remembered; otherwise the
    // length stays 0 and no hint uses it.
    previousWordLength_ = 0;
    previousKind_ = previous;
    if (previous <= DsmToken::Identifier &&
        scanner->TokenLength() < static_cast<int>(sizeof previousWord_)) {
        const std::string_view word = scanner->WordText();
        std::memcpy(previousWord_, word.data(), word.size());
        previousWordLength_ = word.size();
    }
    const DsmToken kind = scanner->NextToken();
    // A NUL byte ends the parse: when the scanner recognises a wide encoding the file error names
    // that encoding, otherwise the line is given. The token read is still returned.
    if (scanner->AtNul()) {
        if (const os::WideText wide = scanner->WideEncoding())
            ReportError(AString(kWideTextFileError), scanner->Path(), AString(wide.name));
        else
            ReportError(AString("Found a NUL byte on line ") + DecimalText(scanner->TokenLine()) +
                        ": model text cannot hold one.");
        ok = 0;
    }
    return kind;
}

DsmToken DsmParser::Kind() const { return scanner ? scanner->TokenKind() : DsmToken::Eof; }

AString DsmParser::Text() { return AString(TokenChars()); }

// Without a scanner the text is "<eof>", which then also appears in error messages.
const char* DsmParser::TokenChars() { return scanner ? scanner->TokenText(1) : "<eof>"; }

// Interns the current word through recentNames_, a small cache: the length and the first, middle
// and last bytes choose a slot, reused when it already holds the same text and replaced otherwise.
// For "int" the sum is 3*7 + 105*31 + 110*17 + 116*131 = 20342, taken modulo the cache size. An
// empty word or no scanner falls back to interning TokenChars().
IStr DsmParser::TokenName() {
    if (scanner) {
        const std::string_view word = scanner->WordText();
        if (!word.empty()) {
            auto byte = [&](size_t i) {
                return static_cast<size_t>(static_cast<unsigned char>(word[i]));
            };
            const size_t n = word.size();
            const size_t h = n * 7 + byte(0) * 31 + byte(n / 2) * 17 + byte(n - 1) * 131;
            IStr& recent = recentNames_[h % recentNames_.size()];
            if (recent.Str().View() != word) recent = IStr(word);
            return recent;
        }
    }
    return IStr(TokenChars());
}

int DsmParser::Line() { return scanner ? scanner->TokenLine() : 0; }

// Every element records the current token's line; the file is recorded only while a scanner
// exists, as a path interned once per file.
void DsmParser::Stamp(DsmModelObj* element) {
    element->sourceLine = Line();
    if (scanner) element->sourceFile = scannerFile_;
}

int DsmParser::ExpectIdentifier(DsmToken kind) {
    if (!ok) return 0;
    // Any kind at or before Identifier in the enumeration passes, the same range Next treats as
    // words.
    if (kind <= DsmToken::Identifier) return 1;
    return RefuseToken(AString("Expecting an identifier"), kind);
}

int DsmParser::ExpectList(DsmToken kind, const DsmToken* kinds, int count) {
    // Once ok is cleared every test fails without a message, so only the first error is reported.
    if (!ok) return 0;
    for (int i = 0; i < count; ++i)
        if (kinds[i] == kind) return 1;
    AString msg("Expecting ");
    if (count == 1) {
        msg += DsmTokenKindName(kinds[0]);
    } else {
        msg += "one of [";
        for (int i = 0; i < count; ++i) {
            // With nine or more kinds the list breaks its line before the seventh name, e.g. the
            // ten kinds ParseTopLevelItems accepts print as six and then four.
            if (i > 0) msg += (i == 6 && count >= 9) ? ",\n" : ", ";
            msg += DsmTokenKindName(kinds[i]);
        }
        msg += "]";
    }
    return RefuseToken(msg, kind);
}

// Answers a hint when the word, with A to Z lowered, is a different spelling of a keyword, such as
// a capitalised keyword. An empty word, one of 16 bytes or more, an all-lower word or a word that
// is no keyword gets empty text.
AString DsmParser::KeywordCaseHint(std::string_view word) {
    char lower[16];
    if (word.empty() || word.size() >= sizeof lower) return AString();
    for (size_t i = 0; i < word.size(); ++i)
        lower[i] =
            word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] + ('a' - 'A')) : word[i];
    const std::string_view folded(lower, word.size());
    if (folded == word || DsmKeywordIndex(folded) < 0) return AString();
    AString hint(" Keywords are lower case: write '");
    hint.AppendText(std::string(folded).c_str());
    hint.AppendText("' for '");
    hint.AppendText(std::string(word).c_str());
    hint.AppendText("'.");
    return hint;
}

// Reports the current token as unexpected and fails the parse; the token stays current, so
// ParseFile reports its offset, length and line.
int DsmParser::RefuseToken(AString expected, DsmToken kind) {
    // The word at fault is the found one, or the one before it, taken as a name.
    const AString hint = kind == DsmToken::Identifier || kind == DsmToken::LanguageKeyword
                             ? KeywordCaseHint(scanner ? scanner->WordText() : std::string_view())
                             : AString();
    // The message reads "Expecting X, but found 'y' (type = Z) on line N." followed by at most one
    // case hint, tried first on the found word and then on the one before it.
    expected += ", but found '";
    expected += Text();
    expected += "' (type = ";
    expected += DsmTokenKindName(kind);
    expected += ") on line ";
    expected += DecimalText(Line());
    expected += ".";
    const std::string_view previousWord(previousWord_, previousWordLength_);
    if (!hint.IsEmpty())
        expected += hint;
    else
        expected += KeywordCaseHint(previousWord);
    // A keyword where a member's name stands ("end : int;") is read as the keyword.
    if ((kind == DsmToken::Colon || kind == DsmToken::LeftParen) && !previousWord.empty() &&
        previousKind_ < DsmToken::LanguageKeyword) {
        const std::string word(previousWord);
        expected +=
            (" '" + word + "' is a keyword" +
             (previousKind_ == DsmToken::End ? ": it ended the object there." : ", not a name.") +
             " A name that is a keyword is written in quotes: \"" + word + "\".")
                .c_str();
    }
    // Every refusal reports, clears ok and answers 0 for the caller to return on.
    ReportError(expected);
    ok = 0;
    return 0;
}

// Parses the file at path and every file it imports, into givenModel or into a model the parser
// makes. On success the model stays in the parser; after a syntax or file error it is dropped, and
// deleted only when the parser made it. The result is published before it is returned.
ParseResult DsmParser::ParseFile(const char* path, os::FileSystem& fs, DsmObjectModel* givenModel) {
    const bool ownsModel = givenModel == nullptr;
    if (ownsModel) {
        delete model;
        model = new DsmObjectModel;
    } else {
        model = givenModel;
    }
    // A model handed in by the caller stays the caller's to delete.
    auto dropModel = [&]() {
        if (ownsModel) delete model;
        model = nullptr;
    };

    // modelPath holds the main file's absolute path; NamespaceNameOf measures every folder against
    // it.
    AString absolute = AbsolutePath(AString(path));
    delete modelPath;
    modelPath = new DOSFilePath(absolute.Text());

    ParseResult result;
    theModelState().conversionNotes.clear();
    fs_ = &fs;
    // Each parse starts fresh: ok set, nesting at 0, no pending objects, and all four disable-rule
    // checks back on.
    ok = 1;
    nesting_ = 0;
    pendingObjects_.clear();
    objectsRead_ = attributesRead_ = functionsRead_ = 0;
    uniqueObjNames = uniqueAttrNames = parentObjInModel = foreignTypedefUsage = 1;

    // The engine variables are read once here, at the start of the parse.
    const CompileOptions options = CompileOptions::FromEngineVars();
    allowAda_ = !options.noAdaKeywords;
    allowCxx_ = !options.noCxxKeywords;
    allowJava_ = !options.noJavaKeywords;
    useNamespaces_ = options.useNamespaces;
    dsmSearchPath_ = options.dsmSearchPath;
    evar::SetDsmHasUids(false);

    files_.clear();
    fileSet_.clear();
    fileKeys_.Clear();
    importedFrom_.clear();
    // The main file is entry 0, with an empty import place, so importedFrom_ stays index-aligned
    // with files_.
    files_.push_back(absolute);
    importedFrom_.push_back({});
    fileSet_.emplace(FileKey(absolute.View()), 0);

    // Imports found while a file is parsed are appended to files_, so the loop reaches them in the
    // order they were first named; it stops at the first error.
    for (size_t i = 0; ok && i < files_.size(); ++i) {
        const AString entry = files_[i];
        currentFile_ = entry;
        fileNamespace = useNamespaces_ ? NamespaceNameOf(entry) : AString();

        // Each file gets a new scanner; the main file reads from mainText_ when ParseText set it,
        // every other file from the file system.
        delete scanner;
        scanner = nullptr;
        // An import that is no file to read is named with the line that imports it.
        if (const std::string why = i > 0 ? NoImportReason(fs, entry) : std::string();
            !why.empty()) {
            const ImportPlace& from = importedFrom_[i];
            AString where("line ");
            where += DecimalText(from.line);
            where += " of '";
            where += from.file;
            where += "'";
            ReportError("The file '%s' cannot be loaded, imported on %s: %s.", entry, where,
                        AString(why.c_str()));
            ok = 0;
        } else if (i == 0 && mainText_)
            scanner = new ScannerForDsmFile(entry.Text(), *mainText_, 1, allowAda_, allowCxx_,
                                            allowJava_);
        else
            scanner =
                new ScannerForDsmFile(entry.Text(), fs, &ok, 1, allowAda_, allowCxx_, allowJava_);
        // The path is interned once so Stamp can share it among all elements of this file.
        if (ok) scannerFile_ = IStr(scanner->Path());
        if (!ok) {
            delete scanner;
            scanner = nullptr;
            dropModel();
            result.status = CompileStatus::kFileError;
            result.file = entry;
            break;
        }

        // A file below the main file's folder is read into the namespace named after its
        // subfolders; when no namespace can be made it is read at top level.
        if (!fileNamespace.IsEmpty()) {
            DsmNamespace* into = FindOrCreateNamespace(fileNamespace.Text());
            if (into)
                ParseNamespaceFileBody(into);
            else
                ParseTopLevelFile();
        } else {
            ParseTopLevelFile();
        }

        // The failing token is still current, since Next stops advancing after an error, so its
        // place in the file becomes the result.
        if (!ok) {
            dropModel();
            result.status = CompileStatus::kSyntaxError;
            result.offset = scanner->TokenOffset();
            result.length = scanner->TokenLength();
            result.line = scanner->TokenLine();
            result.file = entry;
        }
        delete scanner;
        scanner = nullptr;
    }
    // Model-wide state and event checks run only after every file parsed.
    if (ok && model) WarnStatesAndEvents(model->States(), model->Events(), AString("the model"));
    // After any error dropModel has left model null, so the source list is written only after
    // success, one resolved path per file read.
    if (model) {
        model->sourceFiles.clear();
        for (const AString& file : files_)
            model->sourceFiles.emplace_back(FindInputFile(file.Text(), fs).View());
    }
    files_.clear();
    fileSet_.clear();
    fileKeys_.Clear();
    importedFrom_.clear();
    // Swapping with an empty vector releases the capacity as well as the entries.
    std::vector<DsmClass*>().swap(pendingObjects_);
    fs_ = nullptr;
    // Cached names are dropped so none outlives the parse.
    recentNames_.fill(IStr());
    PublishCompileResult(result);
    return result;
}

ParseResult DsmParser::ParseText(const char* name, std::string_view text, os::FileSystem& fs,
                                 DsmObjectModel* givenModel) {
    // The view is kept only for this call; ParseFile uses it for the main file in place of the
    // file system.
    mainText_ = &text;
    ParseResult result = ParseFile(name, fs, givenModel);
    mainText_ = nullptr;
    return result;
}

// Answers the dotted folder path from the main file's folder down to filePath's: the part after
// the main folder has its separators turned into dots, e.g. "a/b" gives "a.b". A file in the main
// folder itself, above it or beside it gives empty text.
AString DsmParser::NamespaceNameOf(const AString& filePath) const {
    if (!modelPath) return AString();
    const std::string fileDir = os::DirectoryPart(filePath.View());
    const std::string mainDir = os::DirectoryPart(modelPath->PathName());
    if (fileDir == mainDir) return AString();
    std::string prefix = mainDir;
    // The added separator makes a folder "/m2" fail the prefix test against "/m".
    if (prefix.empty() || !os::IsSeparator(prefix.back())) prefix += '/';
    // Only a file below the main model's folder is read into a namespace.
    if (fileDir.size() <= prefix.size() || fileDir.compare(0, prefix.size(), prefix) != 0)
        return AString();
    std::string rest = fileDir.substr(prefix.size());
    for (char& c : rest)
        if (os::IsSeparator(c)) c = '.';
    return AString(rest.c_str());
}

// Looks the whole dotted name up first; otherwise walks it part by part from the model's root,
// reusing or adding each namespace. Empty parts from leading, trailing or repeated dots are
// skipped, and a name with no part, such as ".", answers null.
DsmNamespace* DsmParser::FindOrCreateNamespace(const char* qualifiedName) {
    if (!model || !qualifiedName) return nullptr;
    if (DsmNamespace* ns = model->FindNamespace(qualifiedName)) return ns;
    DsmNamespace* reached = nullptr;
    const char* p = qualifiedName;
    while (*p) {
        while (*p == '.') ++p;
        if (!*p) break;
        const char* q = p;
        while (*q && *q != '.') ++q;
        IStr part(AString(p, q - 1));
        p = q;
        reached = reached ? ChildNamespace(*reached, part) : ChildNamespace(*model, part);
    }
    return reached;
}

// Adds the builtin type names of the language, named without regard to case ("c++", "java" or
// "ada"; any other adds none), as foreign definitions marked is_builtin. A name already used by a
// foreign definition or by an object the model lists is skipped, so a second call adds nothing
// new. Only the C++ string is marked use_ref.
void DsmParser::AddBuiltinTypes(DsmObjectModel* toModel, const char* languageName) {
    if (!toModel || !languageName) return;
    std::string lang(languageName);
    for (char& c : lang)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    struct Builtin {
        const char* name;
        bool useRef;
    };
    static constexpr Builtin kCxx[] = {{"bool", false},     {"BOOL", false},   {"int", false},
                                       {"unsigned", false}, {"short", false},  {"long", false},
                                       {"float", false},    {"double", false}, {"char", false},
                                       {"string", true}};
    static constexpr Builtin kJava[] = {{"int", false},    {"double", false},  {"boolean", false},
                                        {"float", false},  {"String", false},  {"Integer", false},
                                        {"Double", false}, {"Boolean", false}, {"Float", false}};
    static constexpr Builtin kAda[] = {{"integer", false},
                                       {"natural", false},
                                       {"positive", false},
                                       {"boolean", false},
                                       {"string", false}};
    const Builtin* types = nullptr;
    size_t count = 0;
    if (lang == "c++") {
        types = kCxx;
        count = std::size(kCxx);
    } else if (lang == "java") {
        types = kJava;
        count = std::size(kJava);
    } else if (lang == "ada") {
        types = kAda;
        count = std::size(kAda);
    }
    static const IStr kIsBuiltin("is_builtin");
    static const IStr kUseRef("use_ref");
    for (size_t i = 0; i < count; ++i) {
        const IStr name(types[i].name);
        bool present = false;
        TIterator<DsmForeignDef> fit = toModel->ForeignDefs();
        for (DsmForeignDef* f = fit.First(); f && !present; f = fit.Next())
            present = f->name == name;
        TIterator<DsmClass> oit = toModel->Objects();
        for (DsmClass* o = oit.First(); o && !present; o = oit.Next()) present = o->name == name;
        if (present) continue;
        auto* def = new DsmForeignDef(name, "");
        def->PutNamedString(kIsBuiltin, "true");
        if (types[i].useRef) def->PutNamedString(kUseRef, "true");
        toModel->foreignDefs.Append(def);
    }
}

// With namespaces on, an object named "a.b.Lamp" goes to namespace a.b as "Lamp"; any other object
// is appended to the model and waits in pendingObjects_ for registration.
void DsmParser::AddTopLevelObject(DsmClass* obj) {
    if (useNamespaces_) {
        if (DsmNamespace* ns = NamespaceForDottedObject(obj)) {
            // Names enter the maps in the order they were read.
            RegisterPendingObjects();
            ns->AddObject(obj);
            return;
        }
    }
    model->objects.Append(obj);
    pendingObjects_.push_back(obj);
}

// Enters every pending object in the model's maps, reserving room by the object, attribute and
// function counts read since the last registration, then resets those counts.
void DsmParser::RegisterPendingObjects() {
    if (model && !pendingObjects_.empty()) {
        model->classMap.Reserve(objectsRead_);
        model->attributeMap.Reserve(attributesRead_);
        model->functionMap.Reserve(functionsRead_);
        for (DsmClass* obj : pendingObjects_) model->RegisterClass(obj);
    }
    pendingObjects_.clear();
    objectsRead_ = attributesRead_ = functionsRead_ = 0;
}

// Splits at the last dot: "a.b.Lamp" yields namespace a.b and renames the object "Lamp"; an
// undotted name answers null and stays as it is.
DsmNamespace* DsmParser::NamespaceForDottedObject(DsmClass* obj) {
    const AString& full = obj->name.Str();
    StrRange dot = full.FindLastChar('.');
    if (dot.len == 0) return nullptr;
    AString before = full.Before(dot);
    // A name with nothing but dots before its last dot keeps its full name.
    DsmNamespace* ns = FindOrCreateNamespace(before.Text());
    if (!ns) return nullptr;
    // Renamed only once the namespace exists.
    obj->name = IStr(full.After(dot));
    return ns;
}

void DsmParser::ParseTopLevelFile() {
    // Objects still pending at the end of the file are registered before the next file starts.
    ParseTopLevelItems();
    RegisterPendingObjects();
}

// Reads top-level items until end of file, each production entered with its first token current
// and leaving its last token current.
void DsmParser::ParseTopLevelItems() {
    DsmToken kind = Next();
    while (ok && kind != DsmToken::Eof) {
        if (!Expect(kind, DsmToken::Namespace, DsmToken::Object, DsmToken::Pragma,
                    DsmToken::Identifier, DsmToken::Events, DsmToken::State, DsmToken::Process,
                    DsmToken::Foreign, DsmToken::Literal, DsmToken::Import))
            return;
        bool oneMoreSemi = false;
        // Anything but an object may enter or look up names.
        if (kind != DsmToken::Object) RegisterPendingObjects();
        switch (kind) {
        case DsmToken::Object:
            if (DsmClass* obj = ParseObject()) AddTopLevelObject(obj);
            break;
        case DsmToken::State:
            if (DsmState* s = ParseState()) model->states.Append(s);
            break;
        case DsmToken::Process:
            if (DsmProcess* p = ParseProcess()) model->processes.Append(p);
            break;
        case DsmToken::Events: ParseEvents(nullptr); break;
        case DsmToken::Foreign: ParseForeign(); break;
        case DsmToken::Literal:
            if (DsmLiteralText* l = ParseLiteral()) model->literals.Append(l);
            break;
        case DsmToken::Import: ParseImport(); break;
        case DsmToken::Namespace:
            if (DsmNamespace* ns = ParseNamespace(nullptr)) model->AddNamespace(ns);
            break;
        case DsmToken::Pragma:
            if (DsmPragma* p = ParsePragma()) {
                model->pragmas.Append(p);
                ApplyDisableRule(p);
            }
            break;
        default:
            ParseTopLevelIdentifier();
            oneMoreSemi = true;
            break;
        }
        if (!ok) return;
        kind = Next();
        // Items read by ParseTopLevelIdentifier may be followed by one extra ';', which is
        // skipped.
        if (oneMoreSemi && kind == DsmToken::Semi) kind = Next();
    }
}

// A file read into a namespace may hold only namespaces, objects and imports; nested namespaces
// are added under into.
void DsmParser::ParseNamespaceFileBody(DsmNamespace* into) {
    DsmToken kind = Next();
    while (ok && kind != DsmToken::Eof) {
        if (!Expect(kind, DsmToken::Namespace, DsmToken::Object, DsmToken::Import)) return;
        if (kind == DsmToken::Object) {
            DsmClass* obj = ParseObject();
            if (!obj) return;
            // A dotted name counts from the model's root, not from this namespace.
            DsmNamespace* ns = NamespaceForDottedObject(obj);
            (ns ? ns : into)->AddObject(obj);
        } else if (kind == DsmToken::Namespace) {
            ParseNamespace(into);
        } else {
            ParseImport();
        }
        if (!ok) return;
        kind = Next();
    }
}

// Counts one more level and answers whether it is within kMaxNesting; the error is reported only
// once, and the caller's NestingLevel undoes the count either way.
bool DsmParser::EnterNesting() {
    if (++nesting_ <= kMaxNesting) return true;
    if (ok) {
        ReportError(AString("Objects and namespaces nest deeper than ") + DecimalText(kMaxNesting) +
                    " levels on line " + DecimalText(Line()) + ".");
        ok = 0;
    }
    return false;
}

// Entered with 'namespace' current: a name, objects and namespaces until 'end', optional
// characteristics and ';'. A ';' between members is optional.
DsmNamespace* DsmParser::ParseNamespace(DsmNamespace* parent) {
    const bool entered = EnterNesting();
    NestingLevel level{nesting_};
    if (!entered) return nullptr;
    DsmToken kind = Next();
    if (!Expect(kind, DsmToken::Identifier, DsmToken::StrLiteral)) return nullptr;
    auto* ns = new DsmNamespace(TokenName());
    Stamp(ns);
    // Without a parent the namespace is ours until it is complete.
    std::unique_ptr<DsmNamespace> holder;
    // With a parent, the namespace is attached at once and stays attached even if its body fails.
    if (parent)
        parent->AddNamespace(ns);
    else
        holder.reset(ns);

    kind = Next();
    if (!Expect(kind, DsmToken::Namespace, DsmToken::Object, DsmToken::End)) return nullptr;
    while (kind != DsmToken::End) {
        if (kind == DsmToken::Object) {
            DsmClass* obj = ParseObject();
            if (!obj) return nullptr;
            ns->AddObject(obj);
        } else {
            ParseNamespace(ns);
            if (!ok) return nullptr;
        }
        kind = Next();
        if (kind == DsmToken::Semi) kind = Next();
        if (!Expect(kind, DsmToken::Namespace, DsmToken::Object, DsmToken::End)) return nullptr;
    }
    kind = Next();
    if (kind == DsmToken::LeftBracket) {
        ParseCharacteristics(ns);
        kind = Next();
    }
    if (!Expect(kind, DsmToken::Semi)) return nullptr;
    // Complete: a top-level namespace is handed to the caller to add to the model.
    holder.release();
    return ns;
}

struct DsmParser::ObjectMembers {
    DsmParser& parser;
    DsmClass* obj;
    size_t attributesFrom;
    size_t functionsFrom;
    // Hands over the members read since the object began. ObjectMembers is declared after the
    // object's unique_ptr, so this runs first on every exit, and a nested object has already taken
    // and truncated its own members, leaving only this object's.
    ~ObjectMembers() { parser.HandOverMembers(*obj, attributesFrom, functionsFrom); }
};

// Entered with 'object' current: a name, optional "parent P [chars], Q ..." links, then members
// and nested items until 'end', optional characteristics and ';'. A ';' after a member is
// optional. Returns nullptr after any error.
DsmClass* DsmParser::ParseObject() {
    const bool entered = EnterNesting();
    NestingLevel level{nesting_};
    if (!entered) return nullptr;
    DsmToken kind = Next();
    if (!Expect(kind, DsmToken::Identifier, DsmToken::StrLiteral)) return nullptr;
    std::unique_ptr<DsmClass> obj(new DsmClass(TokenName()));
    Stamp(obj.get());
    // Also on failure, so that the object deletes them.
    const ObjectMembers members{*this, obj.get(), readAttributes_.size(), readFunctions_.size()};

    kind = Next();
    if (!Expect(kind, DsmToken::Parent, DsmToken::Identifier, DsmToken::StrLiteral, DsmToken::State,
                DsmToken::Process, DsmToken::Literal, DsmToken::Pragma, DsmToken::Events,
                DsmToken::Object, DsmToken::End))
        return nullptr;
    auto expectMember = [&](DsmToken k) {
        return Expect(k, DsmToken::Identifier, DsmToken::StrLiteral, DsmToken::State,
                      DsmToken::Process, DsmToken::Literal, DsmToken::Pragma, DsmToken::Events,
                      DsmToken::Object, DsmToken::End);
    };
    // Parents come as one list; each may carry characteristics, and commas separate them.
    if (kind == DsmToken::Parent) {
        do {
            kind = Next();
            if (!Expect(kind, DsmToken::Identifier, DsmToken::StrLiteral)) return nullptr;
            auto* link = new DsmClassParent(TokenName());
            Stamp(link);
            obj->parents.Append(link);
            kind = Next();
            if (kind == DsmToken::LeftBracket) {
                ParseCharacteristics(link);
                if (!ok) return nullptr;
                kind = Next();
            }
        } while (kind == DsmToken::Comma);
        if (!expectMember(kind)) return nullptr;
    }

    while (kind != DsmToken::End) {
        switch (kind) {
        case DsmToken::Object:
            // A nested object that fails answers null and leaves ok cleared, which the check after
            // the switch catches.
            if (DsmClass* nested = ParseObject()) obj->AddObject(nested);
            break;
        case DsmToken::State: AppendOwned(obj->states, ParseState(), obj.get()); break;
        case DsmToken::Process:
            AppendOwned(obj->Links().processes, ParseProcess(), obj.get());
            break;
        case DsmToken::Events: ParseEvents(obj.get()); break;
        case DsmToken::Literal:
            AppendOwned(obj->Links().literals, ParseLiteral(), obj.get());
            break;
        case DsmToken::Pragma: AppendOwned(obj->Links().pragmas, ParsePragma(), obj.get()); break;
        default:
            if (!ParseMember()) return nullptr;
            break;
        }
        if (!ok) return nullptr;
        kind = Next();
        if (kind == DsmToken::Semi) kind = Next();
        if (!expectMember(kind)) return nullptr;
    }

    kind = Next();
    if (kind == DsmToken::LeftBracket) {
        ParseCharacteristics(obj.get());
        kind = Next();
    }
    if (!Expect(kind, DsmToken::Semi)) return nullptr;
    // Counted for every object, nested ones included; RegisterPendingObjects reserves map room by
    // it.
    ++objectsRead_;
    WarnObjectStatesAndParents(*obj);
    return obj.release();
}

// Entered with a member's name current; ':' makes it an attribute, '(' a function. Answers false
// only when neither follows; failures inside either are left in ok for the caller's check.
bool DsmParser::ParseMember() {
    const IStr name = TokenName();
    const DsmToken kind = Next();
    if (!Expect(kind, DsmToken::Colon, DsmToken::LeftParen)) return false;
    if (kind == DsmToken::Colon) {
        ParseAttribute(name);
    } else if (DsmFunction* f = ParseFunction(name)) {
        readFunctions_.push_back(f);
        ++functionsRead_;
    }
    return true;
}

// Moves the entries from the given indices to the end of readAttributes_ and readFunctions_ onto
// obj, setting their owner, and truncates both lists back to those indices. With attributesFrom 2
// and five attributes read, the last three go to obj.
void DsmParser::HandOverMembers(DsmClass& obj, size_t attributesFrom, size_t functionsFrom) {
    for (size_t i = attributesFrom; i < readAttributes_.size(); ++i)
        readAttributes_[i]->owner = &obj;
    obj.attributes.AppendAll(readAttributes_.data() + attributesFrom,
                             readAttributes_.size() - attributesFrom);
    readAttributes_.resize(attributesFrom);
    for (size_t i = functionsFrom; i < readFunctions_.size(); ++i) readFunctions_[i]->owner = &obj;
    obj.functions.AppendAll(readFunctions_.data() + functionsFrom,
                            readFunctions_.size() - functionsFrom);
    readFunctions_.resize(functionsFrom);
}

void DsmParser::WarnObjectStatesAndParents(DsmClass& obj) {
    WarnStatesAndEvents(obj.States(), obj.Events(), AString("object '") + obj.name.Str() + "'");
    WarnRepeatedParents(obj);
}

void DsmParser::ParseImport() {
    // Entered with 'import' current: import "file";. The line is taken before Next moves on, so
    // warnings name the import's own line.
    DsmToken kind = Next();
    if (!Expect(kind, DsmToken::StrLiteral)) return;
    AString name = Text();
    int line = Line();
    kind = Next();
    if (!Expect(kind, DsmToken::Semi)) return;
    AddImport(name, line);
}

// Queues the written file name unless it names a file already queued. Backslashes become slashes;
// a relative name is first tried beside the importing file and, when no file is there, looked for
// along the DSM search path. An empty name only warns.
void DsmParser::AddImport(const AString& written, int line) {
    if (written.IsEmpty()) {
        ReportWarning("Empty import name ignored (line %s of file '%s').", DecimalText(line),
                      currentFile_);
        return;
    }
    std::string name(written.View());
    for (char& c : name)
        if (c == '\\') c = '/';
    std::string candidate = name;
    if (!os::IsAbsolute(name)) {
        const std::string dir = os::DirectoryPart(currentFile_.View());
        if (!dir.empty()) candidate = os::JoinPath(dir, name);
        if (!FileExists(FindInputFile(candidate.c_str(), *fs_).Text(), *fs_)) {
            AString hit;
            if (FindInSearchPath(dsmSearchPath_.Text(), name.c_str(), hit, *fs_))
                candidate = hit.Text();
        }
    }
    // Compared by the file the system opens: "sub/../common.dsm" and "common.dsm" are one
    // file when "sub" is a plain folder, read once, in the namespace of the folder it lies
    // in; a link or a second name of a file read before adds nothing.
    const AString normalised(os::SystemAbsolutePath(*fs_, candidate).c_str());
    // The key maps to the file's index in files_, so a repeat finds the name it was first read
    // under.
    const auto [first, added] = fileSet_.try_emplace(FileKey(normalised.View()), files_.size());
    if (added) {
        files_.push_back(normalised);
        importedFrom_.push_back({line, currentFile_});
        return;
    }
    // Read once, under its first name: objects looked for under this one are not there.
    if (!useNamespaces_) return;
    const AString& readAs = files_[first->second];
    const AString wasIn = NamespaceNameOf(readAs);
    const AString wouldBeIn = NamespaceNameOf(normalised);
    // Repeats that would land in the same namespace are silent.
    if (wasIn == wouldBeIn) return;
    const auto where = [](const AString& ns) {
        return ns.IsEmpty() ? AString("at the model's top level")
                            : AString("in the namespace '") + ns + "'";
    };
    ReportWarning(AString("The import '") + written + "' (line " + DecimalText(line) +
                  " of file '" + currentFile_ + "') names the file already read as '" + readAs +
                  "': it is not read again, so its objects are " + where(wasIn) + ", not " +
                  where(wouldBeIn) + ".");
}

// Keys by the file FindInputFile resolves the path to, as fileKeys_ compares files on this file
// system.
std::string DsmParser::FileKey(std::string_view path) {
    return fileKeys_.Key(*fs_, FindInputFile(std::string(path).c_str(), *fs_).View());
}
