#include "model/dsm_parser.h"

#include <charconv>
#include <cstring>
#include <memory>

#include "foundation/engine_vars.h"
#include "foundation/file.h"
#include "foundation/messages.h"
#include "foundation/varmgr.h"
#include "model/compile_options.h"
#include "model/dsm_model.h"
#include "model/dsm_scanner.h"
#include "model/model_loader.h"
#include "model/model_state.h"
#include "platform/os_path.h"

namespace {

/// Appends a member the parser made (none after a syntax error) under its owner.
template <class T>
void AppendOwned(TPtrList<T>& list, T* member, DsmModelObj* owner) {
    if (member == nullptr) return;
    list.Append(member);
    member->owner = owner;
}

// The namespace of that name directly in the owner (the model or a
// namespace), appended to it when missing.
template <class Owner>
DsmNamespace* ChildNamespace(Owner& owner, const IStr& name) {
    TIterator<DsmNamespace> it = owner.Namespaces();
    for (DsmNamespace* ns = it.First(); ns; ns = it.Next())
        if (ns->name == name) return ns;
    auto* created = new DsmNamespace(name);
    owner.AddNamespace(created);
    return created;
}

AString DecimalText(int value) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    *r.ptr = '\0';
    return AString(buf);
}

}  // namespace

DsmParser::DsmParser() = default;

DsmParser::~DsmParser() {
    delete scanner;
    delete model;
    delete modelPath;
}

DsmParser& theDsmParser() { return theModelState().parser; }

// After a failed test the failing token stays current, so its position can be reported.
int DsmParser::Next() {
    if (!scanner) return kDsmEof;
    return ok ? scanner->NextToken() : scanner->TokenKind();
}

int DsmParser::Kind() const { return scanner ? scanner->TokenKind() : kDsmEof; }

AString DsmParser::Text() { return AString(TokenChars()); }

const char* DsmParser::TokenChars() { return scanner ? scanner->TokenText(1) : "<eof>"; }

int DsmParser::Line() { return scanner ? scanner->TokenLine() : 0; }

void DsmParser::Stamp(DsmModelObj* element) {
    element->sourceLine = Line();
    if (scanner) element->sourceFile = scanner->Path();
}

int DsmParser::ExpectIdentifier(int kind) {
    if (!ok) return 0;
    if (kind >= 0 && kind <= kDsmIdentifier) return 1;
    return RefuseToken(AString("Expecting an identifier"), kind);
}

int DsmParser::ExpectList(int kind, const int* kinds, int count) {
    if (!ok) return 0;
    for (int i = 0; i < count; ++i)
        if (kinds[i] == kind) return 1;
    AString msg("Expecting ");
    if (count == 1) {
        msg += DsmTokenKindName(kinds[0]);
    } else {
        msg += "one of [";
        for (int i = 0; i < count; ++i) {
            if (i > 0) msg += (i == 6 && count >= 9) ? ",\n" : ", ";
            msg += DsmTokenKindName(kinds[i]);
        }
        msg += "]";
    }
    return RefuseToken(msg, kind);
}

int DsmParser::RefuseToken(AString expected, int kind) {
    expected += ", but found '";
    expected += Text();
    expected += "' (type = ";
    expected += DsmTokenKindName(kind);
    expected += ") on line ";
    expected += DecimalText(Line());
    expected += ".";
    ReportError(expected);
    ok = 0;
    return 0;
}

int DsmParser::Expect(int kind, int k1) {
    const int k[] = {k1};
    return ExpectList(kind, k, 1);
}
int DsmParser::Expect(int kind, int k1, int k2) {
    const int k[] = {k1, k2};
    return ExpectList(kind, k, 2);
}
int DsmParser::Expect(int kind, int k1, int k2, int k3) {
    const int k[] = {k1, k2, k3};
    return ExpectList(kind, k, 3);
}
int DsmParser::Expect(int kind, int k1, int k2, int k3, int k4) {
    const int k[] = {k1, k2, k3, k4};
    return ExpectList(kind, k, 4);
}
int DsmParser::Expect(int kind, int k1, int k2, int k3, int k4, int k5, int k6, int k7, int k8,
                      int k9) {
    const int k[] = {k1, k2, k3, k4, k5, k6, k7, k8, k9};
    return ExpectList(kind, k, 9);
}
int DsmParser::Expect(int kind, int k1, int k2, int k3, int k4, int k5, int k6, int k7, int k8,
                      int k9, int k10) {
    const int k[] = {k1, k2, k3, k4, k5, k6, k7, k8, k9, k10};
    return ExpectList(kind, k, 10);
}

int DsmParser::ParseFile(const char* path, int& badOffset, int& badLength, int& badLine,
                         AString& badFileName, DsmObjectModel* givenModel) {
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

    AString absolute = AbsolutePath(AString(path));
    delete modelPath;
    modelPath = new DOSFilePath(absolute.Text());

    ok = 1;
    badOffset = 0;
    badLength = 0;
    badLine = 0;
    badFileName = "";
    uniqueObjNames = uniqueAttrNames = parentObjInModel = foreignTypedefUsage = 1;

    const CompileOptions options = CompileOptions::FromEngineVars();
    allowAda_ = !options.noAdaKeywords;
    allowCxx_ = !options.noCxxKeywords;
    allowJava_ = !options.noJavaKeywords;
    useNamespaces_ = options.useNamespaces;
    dsmSearchPath_ = options.dsmSearchPath;
    theVarMgr().SetVar(evar::kDsmHasUids, "false");

    files_.clear();
    fileSet_.clear();
    files_.push_back(absolute);
    fileSet_.insert(std::string(absolute.View()));

    for (size_t i = 0; ok && i < files_.size(); ++i) {
        const AString entry = files_[i];
        currentFile_ = entry;
        fileNamespace = useNamespaces_ ? NamespaceNameOf(entry) : AString();

        delete scanner;
        scanner = new ScannerForDsmFile(entry.Text(), &ok, 1, allowAda_, allowCxx_, allowJava_);
        if (!ok) {
            delete scanner;
            scanner = nullptr;
            dropModel();
            SetCompileStatus(CompileStatus::kFileError);
            badFileName = entry;
            files_.clear();
            fileSet_.clear();
            return 0;
        }
        SetCompileStatus(CompileStatus::kOk);

        if (!fileNamespace.IsEmpty()) {
            DsmNamespace* into = FindOrCreateNamespace(fileNamespace.Text());
            if (into) ParseNamespaceFileBody(into);
            else ParseTopLevelFile();
        } else {
            ParseTopLevelFile();
        }

        if (!ok) {
            dropModel();
            SetCompileStatus(CompileStatus::kSyntaxError);
            badOffset = scanner->TokenOffset();
            badLength = scanner->TokenLength();
            badLine = scanner->TokenLine();
            badFileName = entry;
        }
        delete scanner;
        scanner = nullptr;
    }
    files_.clear();
    fileSet_.clear();
    return ok;
}

AString DsmParser::NamespaceNameOf(const AString& filePath) const {
    if (!modelPath) return AString();
    const std::string fileDir = os::DirectoryPart(filePath.View());
    const std::string mainDir = os::DirectoryPart(modelPath->PathName());
    if (fileDir == mainDir) return AString();
    std::string prefix = mainDir;
    if (prefix.empty() || !os::IsSeparator(prefix.back())) prefix += '/';
    // Only a file below the main model's folder is read into a namespace.
    if (fileDir.size() <= prefix.size() || fileDir.compare(0, prefix.size(), prefix) != 0)
        return AString();
    std::string rest = fileDir.substr(prefix.size());
    for (char& c : rest)
        if (os::IsSeparator(c)) c = '.';
    return AString(rest.c_str());
}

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

void DsmParser::AddBuiltinTypes(DsmObjectModel* toModel, const char* languageName) {
    if (!toModel || !languageName) return;
    std::string lang(languageName);
    for (char& c : lang)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    struct Builtin {
        const char* name;
        bool useRef;
    };
    static constexpr Builtin kCxx[] = {{"bool", false},  {"BOOL", false},     {"int", false},
                                       {"unsigned", false}, {"short", false}, {"long", false},
                                       {"float", false}, {"double", false},   {"char", false},
                                       {"string", true}};
    static constexpr Builtin kJava[] = {{"int", false},     {"double", false}, {"boolean", false},
                                        {"float", false},   {"String", false}, {"Integer", false},
                                        {"Double", false},  {"Boolean", false}, {"Float", false}};
    static constexpr Builtin kAda[] = {{"integer", false}, {"natural", false}, {"positive", false},
                                       {"boolean", false}, {"string", false}};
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

void DsmParser::AddTopLevelObject(DsmClass* obj) {
    if (useNamespaces_) {
        if (DsmNamespace* ns = NamespaceForDottedObject(obj)) {
            ns->AddObject(obj);
            return;
        }
    }
    model->objects.Append(obj);
    model->RegisterClass(obj);
}

DsmNamespace* DsmParser::NamespaceForDottedObject(DsmClass* obj) {
    const AString& full = obj->name.Str();
    StrRange dot = full.FindLastChar('.');
    if (dot.len == 0) return nullptr;
    AString before = full.Before(dot);
    // A name with nothing but dots before its last dot keeps its full name.
    DsmNamespace* ns = FindOrCreateNamespace(before.Text());
    if (!ns) return nullptr;
    obj->name = IStr(full.After(dot));
    return ns;
}

void DsmParser::ParseTopLevelFile() {
    int kind = Next();
    while (ok && kind != kDsmEof) {
        if (!Expect(kind, kDsmNamespace, kDsmObject, kDsmPragma, kDsmIdentifier, kDsmEvents,
                    kDsmState, kDsmProcess, kDsmForeign, kDsmLiteral, kDsmImport))
            return;
        bool oneMoreSemi = false;
        switch (kind) {
        case kDsmObject:
            if (DsmClass* obj = ParseObject()) AddTopLevelObject(obj);
            break;
        case kDsmState:
            if (DsmState* s = ParseState()) model->states.Append(s);
            break;
        case kDsmProcess:
            if (DsmProcess* p = ParseProcess()) model->processes.Append(p);
            break;
        case kDsmEvents: ParseEvents(nullptr); break;
        case kDsmForeign: ParseForeign(); break;
        case kDsmLiteral:
            if (DsmLiteralText* l = ParseLiteral()) model->literals.Append(l);
            break;
        case kDsmImport: ParseImport(); break;
        case kDsmNamespace:
            if (DsmNamespace* ns = ParseNamespace(nullptr)) model->AddNamespace(ns);
            break;
        case kDsmPragma:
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
        if (oneMoreSemi && kind == kDsmSemi) kind = Next();
    }
}

void DsmParser::ParseNamespaceFileBody(DsmNamespace* into) {
    int kind = Next();
    while (ok && kind != kDsmEof) {
        if (!Expect(kind, kDsmNamespace, kDsmObject, kDsmImport)) return;
        if (kind == kDsmObject) {
            DsmClass* obj = ParseObject();
            if (!obj) return;
            // A dotted name counts from the model's root, not from this namespace.
            DsmNamespace* ns = NamespaceForDottedObject(obj);
            (ns ? ns : into)->AddObject(obj);
        } else if (kind == kDsmNamespace) {
            ParseNamespace(into);
        } else {
            ParseImport();
        }
        if (!ok) return;
        kind = Next();
    }
}

DsmNamespace* DsmParser::ParseNamespace(DsmNamespace* parent) {
    int kind = Next();
    if (!Expect(kind, kDsmIdentifier, kDsmStrLiteral)) return nullptr;
    auto* ns = new DsmNamespace(IStr(TokenChars()));
    Stamp(ns);
    // Without a parent the namespace is ours until it is complete.
    std::unique_ptr<DsmNamespace> holder;
    if (parent) parent->AddNamespace(ns);
    else holder.reset(ns);

    kind = Next();
    if (!Expect(kind, kDsmNamespace, kDsmObject, kDsmEnd)) return nullptr;
    while (kind != kDsmEnd) {
        if (kind == kDsmObject) {
            DsmClass* obj = ParseObject();
            if (!obj) return nullptr;
            ns->AddObject(obj);
        } else {
            ParseNamespace(ns);
            if (!ok) return nullptr;
        }
        kind = Next();
        if (kind == kDsmSemi) kind = Next();
        if (!Expect(kind, kDsmNamespace, kDsmObject, kDsmEnd)) return nullptr;
    }
    kind = Next();
    if (kind == kDsmLeftBracket) {
        ParseCharacteristics(ns);
        kind = Next();
    }
    if (!Expect(kind, kDsmSemi)) return nullptr;
    holder.release();
    return ns;
}

DsmClass* DsmParser::ParseObject() {
    int kind = Next();
    if (!Expect(kind, kDsmIdentifier, kDsmStrLiteral)) return nullptr;
    std::unique_ptr<DsmClass> obj(new DsmClass(IStr(TokenChars())));
    Stamp(obj.get());

    kind = Next();
    if (!Expect(kind, kDsmParent, kDsmIdentifier, kDsmStrLiteral, kDsmState, kDsmProcess,
                kDsmLiteral, kDsmPragma, kDsmEvents, kDsmObject, kDsmEnd))
        return nullptr;
    auto expectMember = [&](int k) {
        return Expect(k, kDsmIdentifier, kDsmStrLiteral, kDsmState, kDsmProcess, kDsmLiteral,
                      kDsmPragma, kDsmEvents, kDsmObject, kDsmEnd);
    };
    if (kind == kDsmParent) {
        do {
            kind = Next();
            if (!Expect(kind, kDsmIdentifier, kDsmStrLiteral)) return nullptr;
            auto* link = new DsmClassParent(IStr(TokenChars()));
            Stamp(link);
            obj->parents.Append(link);
            kind = Next();
            if (kind == kDsmLeftBracket) {
                ParseCharacteristics(link);
                if (!ok) return nullptr;
                kind = Next();
            }
        } while (kind == kDsmComma);
        if (!expectMember(kind)) return nullptr;
    }

    while (kind != kDsmEnd) {
        switch (kind) {
        case kDsmObject:
            if (DsmClass* nested = ParseObject()) obj->AddObject(nested);
            break;
        case kDsmState: AppendOwned(obj->states, ParseState(), obj.get()); break;
        case kDsmProcess: AppendOwned(obj->processes, ParseProcess(), obj.get()); break;
        case kDsmEvents: ParseEvents(obj.get()); break;
        case kDsmLiteral: AppendOwned(obj->literals, ParseLiteral(), obj.get()); break;
        case kDsmPragma: AppendOwned(obj->pragmas, ParsePragma(), obj.get()); break;
        default: {
            AString name = Text();
            kind = Next();
            if (!Expect(kind, kDsmColon, kDsmLeftParen)) return nullptr;
            if (kind == kDsmColon) {
                ParseAttribute(obj.get(), name);
            } else if (DsmFunction* f = ParseFunction(name)) {
                obj->functions.Append(f);
                f->owner = obj.get();
            }
            break;
        }
        }
        if (!ok) return nullptr;
        kind = Next();
        if (kind == kDsmSemi) kind = Next();
        if (!expectMember(kind)) return nullptr;
    }

    kind = Next();
    if (kind == kDsmLeftBracket) {
        ParseCharacteristics(obj.get());
        kind = Next();
    }
    if (!Expect(kind, kDsmSemi)) return nullptr;
    return obj.release();
}

void DsmParser::ParseImport() {
    int kind = Next();
    if (!Expect(kind, kDsmStrLiteral)) return;
    AString name = Text();
    int line = Line();
    kind = Next();
    if (!Expect(kind, kDsmSemi)) return;
    AddImport(name, line);
}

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
        if (!FileExists(FindInputFile(candidate.c_str()).Text())) {
            AString hit;
            if (FindInSearchPath(dsmSearchPath_.Text(), name.c_str(), hit))
                candidate = hit.Text();
        }
    }
    if (fileSet_.insert(candidate).second) files_.push_back(AString(candidate.c_str()));
}
