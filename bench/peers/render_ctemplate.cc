// The render-bound job in ctemplate: reads the model as JSON into a small
// tree, fills a dictionary from it, expands render.tpl (its lines made to end
// in CR LF as vexob's do) into one string and writes it. ctemplate has no
// conditions, so the driver shows the section of each attribute's kind.
// usage: render_ctemplate TEMPLATE MODEL.json OUT
#include <ctemplate/template.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Just the JSON the bench writes: objects, arrays and strings.
struct Value {
    // A value fills only the part that matches what Parse found: `text` for a string, `members`
    // for an object (kept in file order), `items` for an array.
    std::string text;
    std::vector<std::pair<std::string, Value>> members;
    std::vector<Value> items;
    // Searches the members in order and returns the first with that name. A missing key prints its
    // name and exits with status 1, so callers never get an empty value back.
    const Value& operator[](const char* key) const {
        for (const auto& [name, value] : members)
            if (name == key) return value;
        std::fprintf(stderr, "no member %s\n", key);
        std::exit(1);
    }
};

// `p` walks the NUL-terminated JSON text, and each method leaves it just past what it consumed.
struct Parser {
    const char* p;
    void Skip() {
        while (*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r') ++p;
    }
    // Expects `p` on the opening quote and copies the characters up to the next quote exactly as
    // they are.
    std::string String() {
        std::string s;
        ++p;
        while (*p != '"') s += *p++;
        ++p;
        return s;
    }
    // Only objects, arrays and strings are accepted. A number, true, false or null prints the next
    // 20 characters and exits.
    Value Parse() {
        Value v;
        Skip();
        if (*p == '{') {
            ++p;
            for (Skip(); *p != '}'; Skip()) {
                std::string key = String();
                Skip();
                // Steps over the colon without checking it.
                ++p;  // ':'
                v.members.emplace_back(std::move(key), Parse());
                Skip();
                // The comma is optional, so only the closing brace ends the loop.
                if (*p == ',') ++p;
            }
            ++p;
        } else if (*p == '[') {
            ++p;
            for (Skip(); *p != ']'; Skip()) {
                v.items.push_back(Parse());
                Skip();
                if (*p == ',') ++p;
            }
            ++p;
        } else if (*p == '"') {
            v.text = String();
        } else {
            std::fprintf(stderr, "unexpected JSON at %.20s\n", p);
            std::exit(1);
        }
        return v;
    }
};

// Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
// string, which Parse then reports as unexpected JSON and exits.
std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_ctemplate TEMPLATE MODEL.json OUT\n");
        return 2;
    }
    const std::string json = ReadFile(argv[2]);
    // The parser points into `json`'s buffer, so `json` must outlive the parse.
    const Value model = Parser{json.c_str()}.Parse();

    // Each AddSectionDictionary call adds one more repetition of that section: one OBJ per object,
    // with ATTR and FTN repetitions inside it and PARAM inside FTN.
    ctemplate::TemplateDictionary dict("render");
    for (const Value& o : model["objects"].items) {
        ctemplate::TemplateDictionary* od = dict.AddSectionDictionary("OBJ");
        od->SetValue("NAME", o["name"].text);
        for (const Value& a : o["attrs"].items) {
            ctemplate::TemplateDictionary* ad = od->AddSectionDictionary("ATTR");
            const std::string& kind = a["kind"].text;
            ad->SetValue("NAME", a["name"].text);
            ad->SetValue("KIND", kind);
            // For example, the kind "double" shows OTHER, "int" shows INT.
            ad->ShowSection(kind == "int" ? "INT" : kind == "string" ? "STRING" : "OTHER");
        }
        for (const Value& f : o["ftns"].items) {
            ctemplate::TemplateDictionary* fd = od->AddSectionDictionary("FTN");
            fd->SetValue("NAME", f["name"].text);
            for (const Value& p : f["params"].items) {
                ctemplate::TemplateDictionary* pd = fd->AddSectionDictionary("PARAM");
                pd->SetValue("NAME", p["name"].text);
                pd->SetValue("KIND", p["kind"].text);
            }
        }
    }
    std::string source;
    // A CR goes before every LF, so "a\nb" becomes "a\r\nb"; a CR already present stays in place.
    for (const char c : ReadFile(argv[1])) {
        if (c == '\n') source += '\r';
        source += c;
    }
    // DO_NOT_STRIP keeps whitespace and line ends as written. The cache name "render" is the one
    // the expansion looks up.
    ctemplate::StringToTemplateCache("render", source, ctemplate::DO_NOT_STRIP);
    std::string out;
    if (!ctemplate::ExpandTemplate("render", ctemplate::DO_NOT_STRIP, &dict, &out)) {
        std::fprintf(stderr, "cannot expand %s\n", argv[1]);
        return 1;
    }
    std::FILE* f = std::fopen(argv[3], "wb");
    // The short-circuit order stops at the first failure: open, a short write, then close. Any of
    // these exits with 1.
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
