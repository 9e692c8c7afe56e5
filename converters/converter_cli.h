// Command lines of the XmiConvert and XmlConvert console filters.
#pragma once

#include <ostream>

namespace os {
class FileSystem;
}

namespace conv {

/// The version texts that "--version" prints.
constexpr const char kXmiConvertVersion[] = "XmiConvert 3.8.75";
constexpr const char kXmlConvertVersion[] = "XmlConvert 3.8.75";

/// Both read the file and look at their arguments through `fs`.
///
/// XmiConvert: converts the first argument that is no option and prints DSM
/// text on `out`; usage, progress, warnings about arguments and the reason of a
/// failed conversion go to `err` ("--help" and "--version" print on `out`).
/// Returns the exit code: 1 when the file could not be loaded or converted, or
/// when `out` failed ("cannot write the DSM: REASON" on `err`), else 0.
int RunXmiConvert(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                  os::FileSystem& fs);

/// XmlConvert: converts the first argument that is no option and prints DSM
/// text on `out`; usage and warnings go to `err`. Returns the exit code, as for XmiConvert.
int RunXmlConvert(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                  os::FileSystem& fs);

}  // namespace conv
