#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/messages.h"
#include "foundation/varmgr.h"
#include "template/engine.h"
#include "template/process_cmd.h"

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

}  // namespace

Input::Input() {
    static QuietSink sink;
    // Output that doubles on each reopen of a file (a section written back twice)
    // is work the template asks for; a full disk ends it as it would for a user.
    fs_.SetFileSizeLimit(size_t{1} << 16);
    // Making a folder path costs its depth times its length; fuzzed templates
    // build paths of thousands of bytes, which a short limit keeps cheap.
    fs_.SetPathLimit(1024);
    theEngine().Reset();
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

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz target failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
