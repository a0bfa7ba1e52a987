// Build step: writes the game's picture.bmp and BGM.MID into the folder given.
//
//   make_dovrin_files FOLDER

#include <cstdio>

#include "ShippedFiles.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_dovrin_files FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!dovrin::writeShippedFiles(folder)) {
        std::fprintf(stderr, "make_dovrin_files: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
