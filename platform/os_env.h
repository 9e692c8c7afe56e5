#pragma once
// Environment variables and the search along an environment path.

#include <string>
#include <string_view>

namespace os {

/// The value of the variable, exact name; null when it is unset.
const char* GetEnv(std::string_view name);

/// Exact name first, then the first variable whose name matches ignoring
/// ASCII case; null when neither exists. For names taken from template text.
const char* GetEnvFolded(std::string_view name);

/// Sets (overwrites) the variable; a null value unsets it. False on failure.
bool SetEnv(std::string_view name, const char* value);

/// The full path of `name`: the name itself when it is an existing file
/// (relative to the current directory, or absolute), else the first of the
/// ';'-separated directories in the variable `envVar` that holds a file of
/// that name. "" when nothing is found. Results are lexical absolute paths.
std::string SearchEnvPath(std::string_view name, std::string_view envVar);

}  // namespace os
