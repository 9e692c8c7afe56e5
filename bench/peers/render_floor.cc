// The floor of the render-bound job: a generator written by hand for this one
// model shape and this one template. It reads the model file once, appends
// the output into one buffer and writes it once.
// usage: render_floor MODEL.dsm OUT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Both fields are views into the model text, so they stay valid only while `text` lives.
struct Member {
    std::string_view name, kind;
};

// Removes leading spaces and tabs and trailing spaces, semicolons and CRs, so "  attr0 : int;\r"
// becomes "attr0 : int".
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == ';' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// "name : kind" into its two halves.
Member Split(std::string_view s) {
    // Splits at the first colon: "q0 : string" gives name "q0" and kind "string".
    const std::size_t colon = s.find(':');
    return {Trim(s.substr(0, colon)), Trim(s.substr(colon + 1))};
}

void Put(std::string& out, std::string_view s) { out.append(s.data(), s.size()); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_floor MODEL.dsm OUT\n");
        return 2;
    }
    const int in = open(argv[1], O_RDONLY);
    struct stat st {};
    if (in < 0 || fstat(in, &st) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    // The size comes from fstat and the whole file is read in one call; a short read counts as an
    // error.
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    if (read(in, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::perror(argv[1]);
        return 1;
    }
    close(in);

    std::string out;
    // Reserves twice the input size up front, so the appends rarely need to grow the buffer.
    out.reserve(text.size() * 2);
    // These hold the object being read until its "end" line; only the next "object" line clears
    // them.
    std::string_view object;
    std::vector<Member> attrs;
    std::vector<std::pair<std::string_view, std::vector<Member>>> ftns;
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        // A last line with no newline is taken whole and empties `rest`.
        rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
        line = Trim(line);
        if (line.empty()) continue;
        // Line kinds: "object NAME" starts an object, "end" writes it out, a line with '(' is a
        // function, and any other non-empty line is an attribute.
        if (line.substr(0, 7) == "object ") {
            object = Trim(line.substr(7));
            attrs.clear();
            ftns.clear();
        } else if (line == "end") {
            // The comma operator chains the appends in order within one statement.
            Put(out, "struct "), Put(out, object), Put(out, " {\r\n");
            for (const Member& a : attrs) {
                // An int attribute gets "= 0", a string becomes std::string, and any other kind is
                // written as given with "{}".
                if (a.kind == "int")
                    Put(out, "  int "), Put(out, a.name), Put(out, " = 0;\r\n");
                else if (a.kind == "string")
                    Put(out, "  std::string "), Put(out, a.name), Put(out, ";\r\n");
                else
                    Put(out, "  "), Put(out, a.kind), Put(out, " "), Put(out, a.name),
                        Put(out, "{};\r\n");
            }
            // A second pass writes one comment per attribute, e.g. "  // attr0: int".
            for (const Member& a : attrs)
                Put(out, "  // "), Put(out, a.name), Put(out, ": "), Put(out, a.kind),
                    Put(out, "\r\n");
            // "func0(p0 : int, q0 : string)" becomes "  void func0(int p0, string q0);".
            for (const auto& [name, params] : ftns) {
                Put(out, "  void "), Put(out, name), Put(out, "(");
                for (std::size_t i = 0; i < params.size(); ++i) {
                    if (i) Put(out, ", ");
                    Put(out, params[i].kind), Put(out, " "), Put(out, params[i].name);
                }
                Put(out, ");\r\n");
            }
            // Lists the attribute names again, comma-separated, e.g. "  // fields: attr0, attr1".
            Put(out, "  // fields: ");
            for (std::size_t i = 0; i < attrs.size(); ++i) {
                if (i) Put(out, ", ");
                Put(out, attrs[i].name);
            }
            Put(out, "\r\n};\r\n");
        } else if (const std::size_t open = line.find('('); open != std::string_view::npos) {
            auto& [name, params] =
                ftns.emplace_back(Trim(line.substr(0, open)), std::vector<Member>{});
            // The parameter list is the text between the first '(' and the last ')'.
            std::string_view list = line.substr(open + 1, line.rfind(')') - open - 1);
            while (!list.empty()) {
                const std::size_t comma = list.find(',');
                params.push_back(Split(list.substr(0, comma)));
                list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
            }
        } else {
            attrs.push_back(Split(line));
        }
    }
    // The output file is created or truncated with mode 0644 and written in one call.
    const int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size()) ||
        close(fd) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
