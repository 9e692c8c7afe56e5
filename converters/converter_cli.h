// Command lines of the XmiConvert and XmlConvert console filters.
#pragma once

#include <ostream>

namespace conv {

/// XmiConvert: converts argv[1] and prints DSM text on `out`; usage and
/// progress go to `err`. Returns the exit code: 1 when the file could not be
/// loaded or converted, else 0.
int RunXmiConvert(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

/// XmlConvert: converts argv[1] and prints DSM text on `out`; usage goes to
/// `err`. Returns the exit code, as for XmiConvert.
int RunXmlConvert(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace conv
