/*
 * Splits the console command line once into a shared table of positional arguments and options,
 * then answers 1-based lookups from it. The getters read only what the last ParseCommandLine
 * stored. Each option keeps three things: its name without the leading '/', '-' or "--", its
 * value, and how that value was given. A value can then be found by name prefix or by position.
 */
#include "foundation/arg_table.h"

#include <cstring>

#include "foundation/astring.h"
#include "foundation/charset.h"
#include "foundation/foundation_state.h"

namespace {

CommandLineTable& Args() { return theFoundationState().commandLine; }

}  // namespace

bool IsOptionArg(const char* arg) {
    if (!arg) return false;
    if (arg[0] == '/') {
        const char* end = std::strchr(arg + 1, '=');
        const char* slash = std::strpbrk(arg + 1, "/\\");
        // A '/' word is an option unless a further '/' or '\\' comes before any '='. So "/out=a/b"
        // is an option and "/usr/x" is a path.
        return slash == nullptr || (end != nullptr && slash > end);
    }
    if (arg[0] != '-') return false;
    return LetterSet().Contains(arg[1]) || (arg[1] == '-' && LetterSet().Contains(arg[2]));
}

void ParseCommandLine(int argc, const char* const* argv) {
    CommandLineTable& t = Args();
    t.positionalCount = 0;
    t.optionCount = 0;
    if (!argv) return;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i] ? argv[i] : "";
        if (IsOptionArg(arg)) {
            const char* name = arg + (arg[1] == '-' ? 2 : 1);
            const char* equals = std::strchr(name, '=');
            const char* value = "true";
            CommandLineTable::ValueSource source = CommandLineTable::kNoValue;
            if (equals != nullptr) {
                value = equals + 1;
                source = CommandLineTable::kInline;
            } else if (i + 1 < argc && argv[i + 1] && !IsOptionArg(argv[i + 1])) {
                value = argv[++i];
                source = CommandLineTable::kNextArg;
            }
            // Past kMaxArgs the option is dropped, though a following value word has already been
            // consumed.
            if (t.optionCount < kMaxArgs) {
                // "/=x" yields an empty name. AssignRange takes an inclusive last character, hence
                // equals - 1.
                if (equals == name)
                    t.optionName[t.optionCount].AssignText("");
                else if (equals != nullptr)
                    t.optionName[t.optionCount].AssignRange(name, equals - 1);
                else
                    t.optionName[t.optionCount] = name;
                t.optionValue[t.optionCount] = value;
                t.optionSource[t.optionCount] = source;
                ++t.optionCount;
            }
        } else if (t.positionalCount < kMaxArgs) {
            t.positional[t.positionalCount++] = arg;
        }
    }
}

const char* GetPositionalArg(int n) {
    const CommandLineTable& t = Args();
    if (n < 1 || n > t.positionalCount) return nullptr;
    return t.positional[n - 1].Text();
}

const char* GetOptionName(int n) {
    const CommandLineTable& t = Args();
    if (n < 1 || n > t.optionCount) return nullptr;
    return t.optionName[n - 1].Text();
}

const char* GetOptionValue(const char* name, int n) {
    const CommandLineTable& t = Args();
    if (!name || n < 1) return nullptr;
    for (int i = 0; i < t.optionCount; ++i) {
        // Matches by prefix and counts n down over the matches: with "/ex=a /exclude=b",
        // GetOptionValue("ex", 2) yields "b".
        if (t.optionName[i].StartsWith(name) && --n == 0) return t.optionValue[i].Text();
    }
    return nullptr;
}

CommandLineTable::ValueSource GetOptionValueSource(int n) {
    const CommandLineTable& t = Args();
    if (n < 1 || n > t.optionCount) return CommandLineTable::kNoValue;
    return t.optionSource[n - 1];
}

const char* GetOptionValueAt(int n) {
    const CommandLineTable& t = Args();
    if (n < 1 || n > t.optionCount) return nullptr;
    return t.optionValue[n - 1].Text();
}
