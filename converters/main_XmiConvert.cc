// XmiConvert: prints the DSM text of one XMI file on standard output.
#include <iostream>

#include "converters/converter_cli.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
    return conv::RunXmiConvert(argc, argv, std::cout, std::cerr, os::CurrentFileSystem());
}
