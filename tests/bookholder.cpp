// Not a test: another copy of the program as far as an address book is concerned. Opens the data or group
// file given (bookholder PATH), says "open" (or "refused") on its output, then holds the book until its
// input ends or it is killed.
#include "data/datafiles.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    kb::PlainListBox list;
    kb::AddressBook ab;
    ab.mainlist = &list;
    if (!kb::loaddata(ab, QString::fromLocal8Bit(argv[1]), 0)) {
        std::puts("refused");
        return 1;
    }
    std::puts("open");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    kb::closedata(ab);
    return 0;
}
