/*
 * Reads and sets process environment variables, and searches for a file along a ';'-separated
 * directory list held in one of them. A name that is empty or contains '=' is refused before it
 * reaches getenv, setenv or unsetenv.
 */
#include "platform/os_env.h"

#include <cstdlib>
#include <cstring>

#include "platform/os_dir.h"
#include "platform/os_file.h"
#include "platform/os_path.h"

extern char** environ;

namespace os {

const char* GetEnv(std::string_view name) {
    std::string n(name);
    if (n.empty() || n.find('=') != std::string::npos) return nullptr;
    return std::getenv(n.c_str());
}

const char* GetEnvFolded(std::string_view name) {
    if (const char* v = GetEnv(name)) return v;
    if (name.empty()) return nullptr;
    // Scans the raw environ array only after the exact lookup missed; the first entry in environ
    // order whose name matches ignoring case wins, and its value starts just past its first '='.
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq && EqualsFolded(std::string_view(*e, static_cast<size_t>(eq - *e)), name))
            return eq + 1;
    }
    return nullptr;
}

bool SetEnv(std::string_view name, const char* value) {
    std::string n(name);
    if (n.empty() || n.find('=') != std::string::npos) return false;
    if (!value) return ::unsetenv(n.c_str()) == 0;
    return ::setenv(n.c_str(), value, 1) == 0;
}

std::string SearchEnvPath(std::string_view name, std::string_view envVar) {
    if (name.empty()) return std::string();
    std::string cwd = GetCwd();
    // A name that already names a regular file, relative to the current directory or absolute,
    // wins before the list is read.
    if (IsRegularFile(name)) return LexicalAbsolute(name, cwd);
    // An absolute name that is not a file is never joined to a listed directory.
    if (IsAbsolute(name)) return std::string();
    const char* list = GetEnv(envVar);
    if (!list) return std::string();
    std::string_view rest(list);
    while (!rest.empty()) {
        size_t semi = rest.find(';');
        std::string_view dir = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        // Empty items, as in "a;;b" or after a trailing ';', are skipped rather than taken as the
        // current directory.
        if (dir.empty()) continue;
        std::string candidate = JoinPath(dir, name);
        if (IsRegularFile(candidate)) return LexicalAbsolute(candidate, cwd);
    }
    return std::string();
}

}  // namespace os
