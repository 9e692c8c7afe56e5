#pragma once
// The console program's command line, split once into positional arguments
// and options. An option is an argument that begins with '/' and holds no
// further '/' or '\\' before its first '=' (so absolute paths stay
// positional), or '-' or "--" followed by a letter. "name=value" gives the
// option its value; otherwise an option takes the next argument as its value
// unless that is an option itself, and else its value is "true".

#include "foundation/astring.h"

constexpr int kMaxArgs = 64;  // per table; further arguments are ignored

/// The split command line (kept in the engine's foundation state).
struct CommandLineTable {
    AString positional[kMaxArgs];
    int positionalCount = 0;
    AString optionName[kMaxArgs];
    AString optionValue[kMaxArgs];
    // How the value came: none given ("true"), after '=', or the next argument.
    enum ValueSource : unsigned char { kNoValue, kInline, kNextArg };
    ValueSource optionSource[kMaxArgs] = {};
    int optionCount = 0;
};

/// Splits argv[1..argc-1]; both tables are emptied first.
void ParseCommandLine(int argc, const char* const* argv);

/// The n-th positional argument (1-based), or null.
const char* GetPositionalArg(int n);

/// The value of the n-th option (1-based, command-line order) whose name
/// begins with `name` (bytewise, letter case significant), or null.
const char* GetOptionValue(const char* name, int n);

/// The name of the n-th option (1-based, command-line order, without its
/// '/', '-' or "--"), or null.
const char* GetOptionName(int n);

/// How the n-th option got its value (kNoValue also when there is no n-th).
CommandLineTable::ValueSource GetOptionValueSource(int n);

/// The value of the n-th option in command-line order, or null.
const char* GetOptionValueAt(int n);

/// True when the argument counts as an option.
bool IsOptionArg(const char* arg);
