// Command lines of the XmiConvert and XmlConvert console filters.
#pragma once

#include <ostream>

namespace conv {

/// XmiConvert: converts argv[1] and prints DSM text on `out`; usage and
/// progress go to `err`. Returns the exit code (always 0).
int RunXmiConvert(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

/// XmlConvert: converts argv[1] and prints DSM text on `out`; usage goes to
/// `err`. Returns the exit code (always 0).
int RunXmlConvert(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace conv
