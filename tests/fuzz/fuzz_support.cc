#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "foundation/messages.h"
#include "foundation/varmgr.h"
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

void RemoveScratch();

}  // namespace

const std::string& ScratchDir() {
    // Never destroyed: the exit handler that removes the folder still needs the name.
    static const std::string* dir = [] {
        char pattern[] = "/tmp/vexo-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) Fail("cannot create the scratch folder");
        if (chdir(made) != 0) Fail("cannot enter the scratch folder");
        std::atexit(RemoveScratch);
        return new std::string(made);
    }();
    return *dir;
}

std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size) {
    const std::string path = ScratchDir() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) Fail("cannot write a scratch file");
    return path;
}

std::string WriteScratchFile(const char* name, const std::string& text) {
    return WriteScratchFile(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string FreshScratchSubdir(const char* name) {
    const std::string path = ScratchDir() + "/" + name;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    std::filesystem::create_directories(path, ec);
    return path;
}

void SilenceMessages() {
    static QuietSink sink;
    SetMsgHandler(&sink);
}

std::string Compile(const std::string& path) {
    const char* const pairs[] = {"ModelName", path.c_str(), nullptr};
    process_cmd("CompileObjDefs", pairs);
    return theVarMgr().GetVar("CompileStatus");
}

const std::string& FixedModelPath() {
    static const std::string path = WriteScratchFile("fixed.dsm", std::string(kFixedModel));
    return path;
}

std::string Neutralised(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text) {
        if (c == '/' || c == '\\') c = '_';
    }
    const auto replaceAll = [&text](const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, from.size(), to);
    };
    replaceAll("..", "._");
    // Directive and statement names are matched here without regard to case, so
    // no spelling slips through. A loop whose condition never changes is the
    // template's own request for endless work, not a fault: ".while" goes too.
    for (const char* name : {"SHELLCMD", "COPYDIR", ".WHILE"}) {
        const std::string word(name);
        for (size_t at = 0; at + word.size() <= text.size(); ++at) {
            size_t i = 0;
            while (i < word.size() && (text[at + i] & ~0x20) == (word[i] & ~0x20)) ++i;
            if (i == word.size()) text[at + word.size() - 1] = 'X';
        }
    }
    return text;
}

namespace {

void RemoveScratch() {
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(ScratchDir(), ec);
}

}  // namespace

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz target failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
