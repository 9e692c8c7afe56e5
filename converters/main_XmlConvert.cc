// XmlConvert: prints the DSM text of one XML file on standard output.
#include <iostream>

#include "converters/converter_cli.h"
#include "platform/fd_stream.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
    // Standard output through a buffer that keeps the reason of a failed write.
    os::FdStreamBuf buffer(1);
    std::ostream out(&buffer);
    return conv::RunXmlConvert(argc, argv, out, std::cerr, os::CurrentFileSystem());
}
