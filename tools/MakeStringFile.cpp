// Writes the English string table of the program to the file named on the
// command line.
#include "platform/ResourceModule.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
#define ZM_STRING(id, ja, en) {id, en},
    const std::vector<STRINGENTRY> entries = {
#include "res/StringTable.inc"
    };
#undef ZM_STRING
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << CResourceModule::Serialize(entries);
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
