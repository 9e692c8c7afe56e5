// XmiConvert: prints the DSM text of one XMI file on standard output.
#include <iostream>

#include "converters/converter_cli.h"
#include "platform/fd_stream.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
    // Standard output through a buffer that keeps the reason of a failed write.
    os::FdStreamBuf buffer(1);
    std::ostream out(&buffer);
    return conv::RunXmiConvert(argc, argv, out, std::cerr, os::CurrentFileSystem());
}
