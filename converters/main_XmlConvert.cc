// XmlConvert: prints the DSM text of one XML file on standard output.
#include <iostream>

#include "converters/converter_cli.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
    return conv::RunXmlConvert(argc, argv, std::cout, std::cerr, os::CurrentFileSystem());
}
