#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/messages.h"
#include "foundation/varmgr.h"
#include "importers/import_common.h"
#include "model/classes.h"
#include "model/dsm_writer.h"
#include "model/object_model.h"
#include "model/xdsm_writer.h"
#include "template/engine_state.h"
#include "template/process_cmd.h"

#ifdef VEXO_SANITIZE
// AddressSanitizer keeps 256 MB of freed blocks out of use by default: an input
// frees megabytes, so every allocation then lands on cold memory and the targets
// run several times slower. 16 MB still holds what an input freed last.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
#endif

namespace fuzz {

namespace {

class QuietSink : public MsgHandler {
public:
    void Message(int, const char*) override {}
    void TitledError(const char*, const char*) override {}
    void FileCreated(const char*) override {}
};

constexpr const char kFixedModel[] =
    "pragma options(fast, \"two words\");\n"
    "literal banner [ kind = \"head\" ] {{Head\n"
    "  second line\n"
    "}};\n"
    "-- A small web shop: three objects with attributes and functions, and the\n"
    "-- life cycle of an order as a state machine.\n"
    "\n"
    "object Product\n"
    "    sku : string [key];\n"
    "    title : string;\n"
    "    price : double = \"0.0\";\n"
    "    stock : int = \"0\";\n"
    "    inStock () : bool [const] {{\n"
    "        return stock > 0;\n"
    "    }};\n"
    "    restock (count : int) ;\n"
    "end [table=\"products\"];\n"
    "\n"
    "object Customer\n"
    "    id : int [key];\n"
    "    name : string;\n"
    "    email : string;\n"
    "    rename (newName : string) ;\n"
    "end [table=\"customers\"];\n"
    "\n"
    "object Order\n"
    "    id : int [key];\n"
    "    customer : Customer;\n"
    "    total : double = \"0.0\";\n"
    "    addLine (product : Product, quantity : int = \"1\") ;\n"
    "    cancel () : bool ;\n"
    "    state Open\n"
    "        checkout => Paid;\n"
    "        cancel => Cancelled;\n"
    "    end;\n"
    "    state Paid\n"
    "        ship => Shipped;\n"
    "    end;\n"
    "    state Shipped\n"
    "        deliver => Delivered;\n"
    "    end;\n"
    "    state Delivered end;\n"
    "    state Cancelled end;\n"
    "end [table=\"orders\"];\n";

// The XDSM text without what the format does not carry back: a parent link's
// characteristics are not read, an empty value reads back as a flag, an empty
// type as the default stereotype, and namespaces come back only with
// "UseNamespaces" (so indentation is dropped).
std::string XdsmCarried(std::string text) {
    std::string kept;
    kept.reserve(text.size());
    bool inParent = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + at, end - at);
        const size_t tag = line.find_first_not_of(' ');
        const std::string_view body = tag == std::string_view::npos ? line : line.substr(tag);
        if (body.rfind("</parent>", 0) == 0) inParent = false;
        if (!inParent) {
            const size_t from = kept.size();
            kept.append(body);
            if (body.rfind("<attribute ", 0) == 0 || body.rfind("<parameter ", 0) == 0) {
                const size_t empty = kept.find(" stereotype=\"\"", from);
                if (empty != std::string::npos)
                    kept.insert(empty + 13, body[1] == 'a' ? "property" : "value");
            }
        }
        if (body.rfind("<parent ", 0) == 0) inParent = true;
        at = end;
    }
    imp::ReplaceAllText(kept, " value=\"\"/>", " value=\"true\"/>");
    // A value with a line break reads back as a braced text, which cannot hold
    // a doubled brace: the reader puts a blank between the two.
    for (const char* attribute : {" value=\"", " init=\"", " default=\""}) {
        for (size_t at = kept.find(attribute); at != std::string::npos;
             at = kept.find(attribute, at + 1)) {
            const size_t from = at + std::strlen(attribute);
            const size_t to = kept.find('"', from);
            if (to == std::string::npos) break;
            const std::string value = kept.substr(from, to - from);
            if (value.find("&#10;") == std::string::npos &&
                value.find("&#13;") == std::string::npos)
                continue;
            std::string notes;
            kept.replace(from, to - from, imp::BraceBlockText(value, "", notes));
        }
    }
    return kept;
}

// The DSM text without what the format does not carry back: an empty type word
// is written as nothing, and the kind alone reads back with the type "simple".
std::string DsmCarried(std::string text) {
    imp::ReplaceAllText(text, "\" :  \"", "\" : \"");
    return text;
}

bool HoldsNestedObject(const TPtrList<DsmClass>& objects) {
    TIterator<DsmClass> it(objects);
    for (DsmClass* c = it.First(); c; c = it.Next())
        if (!c->objects.IsEmpty()) return true;
    return false;
}

bool HoldsNestedObject(const TPtrList<DsmNamespace>& namespaces) {
    TIterator<DsmNamespace> it(namespaces);
    for (DsmNamespace* n = it.First(); n; n = it.Next())
        if (HoldsNestedObject(n->objects) || HoldsNestedObject(n->namespaces)) return true;
    return false;
}

}  // namespace

Input::Input() {
    static QuietSink sink;
    // Output that doubles on each reopen of a file (a section written back twice)
    // is work the template asks for; a full disk ends it as it would for a user.
    fs_.SetFileSizeLimit(size_t{1} << 16);
    // Making a folder path costs its depth times its length; fuzzed templates
    // build paths of thousands of bytes, which a short limit keeps cheap.
    fs_.SetPathLimit(1024);
    SetMsgHandler(&sink);
}

Input::~Input() = default;

std::string Input::AddFile(const char* name, std::string_view bytes) {
    std::string path = std::string(kDir) + "/" + name;
    fs_.AddFile(path, bytes);
    return path;
}

std::string Input::AddFile(const char* name, const uint8_t* data, size_t size) {
    return AddFile(name, Text(data, size));
}

std::string Input::AddDir(const char* name) {
    std::string path = std::string(kDir) + "/" + name;
    fs_.MakeDirs(path);
    return path;
}

std::string Compile(const std::string& path) {
    const char* const pairs[] = {"ModelName", path.c_str(), nullptr};
    process_cmd("CompileObjDefs", pairs);
    return theVarMgr().GetVar("CompileStatus");
}

std::string CompileFixedModel(Input& input) {
    const std::string path = input.AddFile("fixed.dsm", kFixedModel);
    if (Compile(path) != "ok") Fail("the fixed model does not compile");
    return path;
}

void CheckRoundTrips(Input& input) {
    if (theVarMgr().GetVar("CompileStatus") != std::string("ok") || !CurrentDsmModel()) return;
    const std::string dsm = DsmModelText(CurrentDsmModel());
    const std::string xdsm = XdsmModelText(CurrentDsmModel());
    const bool nested = HoldsNestedObject(CurrentDsmModel()->objects) ||
                        HoldsNestedObject(CurrentDsmModel()->namespaces);
    // The XDSM text of a model can be several times the input, and so can the DSM
    // text its reader converts it to: that is no output a template asked for.
    input.LiftFileSizeLimit();

    // Names that only namespaces kept apart are written as equal qualified names,
    // which the checks may then refuse; the text must still parse.
    std::string status = Compile(input.AddFile("again.dsm", dsm));
    if (status == "syntax-error" || status == "file-error")
        Fail("the DSM text of a model does not load again");
    if (status == "ok" && DsmCarried(DsmModelText(CurrentDsmModel())) != DsmCarried(dsm))
        Fail("the DSM text changes on a second load");

    status = Compile(input.AddFile("again.xdsm", xdsm));
    if (status == "syntax-error" || status == "file-error")
        Fail("the XDSM text of a model does not load again");
    // Only objects go into XDSM: without the rest, the checks may refuse the model.
    // Nested objects are not written either, so a type that named one may name
    // another element when the text is read back: such a model only has to load.
    if (status == "ok" && !nested &&
        XdsmCarried(XdsmModelText(CurrentDsmModel())) != XdsmCarried(xdsm))
        Fail("the XDSM text changes on a second load");
}

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz target failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
