#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/astring.h"
#include "foundation/istr.h"
#include "model/compile_options.h"
#include "model/model_obj.h"
#include "platform/file_keys.h"

namespace os {
class FileSystem;
}

class DsmObjectModel;
class DsmNamespace;
class DsmClass;
class DsmModelObj;
class DsmState;
class DsmProcess;
class DsmPragma;
class DsmLiteralText;
class DsmFunction;
class DsmFunctionParam;
class DsmClassAttr;
class DsmObjWithType;
class DsmProcessFlow;
class DsmEvent;
class ScannerForDsmFile;
class DOSFilePath;
enum class DsmToken : int;

/// Recursive-descent reader of DSM model text into a DsmObjectModel.
/// Stops at the first syntax error of a parse; one process-wide instance.
class DsmParser {
public:
    DsmParser();
    virtual ~DsmParser();
    DsmParser(const DsmParser&) = delete;
    DsmParser& operator=(const DsmParser&) = delete;

    // Rule flags: set to 1 by every parse, cleared by "disable_rule" pragmas.
    int uniqueObjNames = 0;
    int uniqueAttrNames = 0;
    int parentObjInModel = 0;
    int foreignTypedefUsage = 0;
    /// The engine's current model; owned; null before the first parse and after a failed one.
    DsmObjectModel* model = nullptr;
    /// Loader of the file being parsed; owned while that file is parsed.
    ScannerForDsmFile* scanner = nullptr;
    /// 1 while no syntax error has been found.
    int ok = 0;
    /// Absolute path of the main model file; owned.
    DOSFilePath* modelPath = nullptr;
    /// Namespace the current file is read into; "" for the top level.
    AString fileNamespace;

    /// Parses a model file and everything it imports, read from `fs`; the result is
    /// published as the last compile's (PublishCompileResult). A given model becomes the
    /// current one and is never deleted by this parser.
    ParseResult ParseFile(const char* path, os::FileSystem& fs,
                          DsmObjectModel* givenModel = nullptr);
    /// The same with the main file's DSM text in memory, read as a file of that name
    /// would be; its imports are read from `fs`.
    ParseResult ParseText(const char* name, std::string_view text, os::FileSystem& fs,
                          DsmObjectModel* givenModel = nullptr);
    /// Adds the built-in types of a target language ("c++", "java", "ada") as foreign definitions.
    void AddBuiltinTypes(DsmObjectModel* toModel, const char* languageName);
    /// The namespace of a dotted name in the current model, created with its missing parents;
    /// null when the name has no parts.
    DsmNamespace* FindOrCreateNamespace(const char* qualifiedName);

    /// Expectation tests: report once and clear ok when the kind is not acceptable.
    int ExpectIdentifier(DsmToken kind);
    template <class... Accepted>
    int Expect(DsmToken kind, Accepted... accepted) {
        // The kinds as bits, so that an accepted token costs one test.
        constexpr unsigned kBits = 64;
        const uint64_t mask = ((uint64_t{1} << static_cast<unsigned>(accepted)) | ...);
        const auto at = static_cast<unsigned>(kind);
        if (ok && at < kBits && (mask >> at & 1) != 0) return 1;
        const DsmToken list[] = {accepted...};
        return ExpectList(kind, list, static_cast<int>(sizeof...(accepted)));
    }

private:
    int ExpectList(DsmToken kind, const DsmToken* kinds, int count);
    /// Reports the expectation message for the found token and ends the parse; answers 0.
    int RefuseToken(AString expected, DsmToken kind);
    /// " Keywords are lower case: write 'end' for 'End'." when the word is a keyword in
    /// another letter case, else "".
    static AString KeywordCaseHint(std::string_view word);
    DsmToken Next();
    DsmToken Kind() const;
    /// The current token's text: quotes removed, escapes resolved.
    AString Text();
    /// The same text in the loader's buffer, valid until the next token.
    const char* TokenChars();
    /// The current token's text interned, without a copy for a word.
    IStr TokenName();
    int Line();
    /// Gives a new element the current token's line and the file being read.
    void Stamp(DsmModelObj* element);

    // File level
    AString NamespaceNameOf(const AString& filePath) const;
    void ParseTopLevelFile();
    void ParseTopLevelItems();
    void ParseNamespaceFileBody(DsmNamespace* into);
    DsmNamespace* ParseNamespace(DsmNamespace* parent);
    DsmClass* ParseObject();
    // Out of the recursion of ParseObject, so that its frame stays small for deep nesting.
    /// An attribute or a function, kept among the members read until its object takes it.
    [[gnu::noinline]] bool ParseMember();
    [[gnu::noinline]] void WarnObjectStatesAndParents(DsmClass& obj);
    void ParseImport();
    void AddImport(const AString& name, int line);
    /// Which file the path names: the same key for every path to one file.
    std::string FileKey(std::string_view path);
    void AddTopLevelObject(DsmClass* obj);
    /// Enters the top-level objects parsed since the last call in the name maps, sized
    /// once for all of them, in the order they were read.
    void RegisterPendingObjects();
    /// Cuts a dotted object name at its last dot and answers the namespace named before it.
    DsmNamespace* NamespaceForDottedObject(DsmClass* obj);

    // Elements
    void ParseCharacteristics(DsmModelObj* element);
    DsmToken ParseTypeWords(DsmObjWithType* member, DsmToken kind);
    /// The attribute waits among the members read until its object takes it.
    void ParseAttribute(const IStr& name);
    DsmFunction* ParseFunction(const IStr& name);
    DsmState* ParseState();
    void ParseTransition(DsmState* state);
    void ParseAction(DsmState* state);
    DsmProcess* ParseProcess();
    DsmProcessFlow* ParseFlow();
    DsmPragma* ParsePragma();
    DsmLiteralText* ParseLiteral();
    void ParseEvents(DsmClass* owner);
    void ParseForeign();
    void ParseTopLevelIdentifier();
    void ParseInstance(const AString& name);
    void ApplyDisableRule(DsmPragma* pragma);
    /// Hands the object the attributes and functions read since the given counts.
    [[gnu::noinline]] void HandOverMembers(DsmClass& obj, size_t attributesFrom,
                                           size_t functionsFrom);
    struct ObjectMembers;
    struct FunctionParams;
    /// Enters one more level of object or namespace nesting; past the limit it
    /// reports the current token's line, ends the parse and answers false.
    bool EnterNesting();

    /// Objects and namespaces nest at most this deep: each level costs the
    /// recursive parse and every walk of the model stack space.
    static constexpr int kMaxNesting = 10000;

    int allowAda_ = 1;
    int allowCxx_ = 1;
    int allowJava_ = 1;
    int useNamespaces_ = 0;
    AString dsmSearchPath_;  // read when the parse starts
    AString currentFile_;
    std::vector<AString> files_;
    /// The files read, by key: their place in files_.
    std::unordered_map<std::string, size_t> fileSet_;
    os::FileKeys fileKeys_;
    /// Where each file of files_ was first imported (nothing for the main file).
    struct ImportPlace {
        int line = 0;
        AString file;
    };
    std::vector<ImportPlace> importedFrom_;
    const std::string_view* mainText_ = nullptr;  // ParseText's text for the main file
    SourceFileRef scannerFile_;                   // the scanner's path, looked up once
    const IStr simpleType_{"simple"};             // the type of a member given a kind only
    int nesting_ = 0;                             // objects and namespaces being parsed
    os::FileSystem* fs_ = nullptr;                // what the parse in progress reads
    // Names read lately, by a hash of their bytes: member and type names repeat,
    // and a name found here costs no lookup in the string pool.
    std::array<IStr, 256> recentNames_;
    // The word before the current token (a keyword, or an identifier that could be
    // one in another letter case, "End"), for the syntax error it may cause a token later.
    char previousWord_[10] = {};
    size_t previousWordLength_ = 0;
    DsmToken previousKind_{};  // of the token before the current one
    // Top-level objects read but not yet in the name maps, and the objects, attributes
    // and functions read since they were last entered.
    std::vector<DsmClass*> pendingObjects_;
    size_t objectsRead_ = 0;
    size_t attributesRead_ = 0;
    size_t functionsRead_ = 0;
    // Members read whose owner is not complete yet, innermost object last: each owner
    // takes its own at its end, so that its lists are made once at their final size.
    std::vector<DsmClassAttr*> readAttributes_;
    std::vector<DsmFunction*> readFunctions_;
    std::vector<DsmFunctionParam*> readParams_;
};

/// The process-wide parser; its model is the engine's current model.
DsmParser& theDsmParser();
