// The postal-code dictionary builder's readers: the same bytes as a JSONP file and as KEN_ALL.CSV, and
// the dictionary written from what was read.
#include "fuzzmain.h"
#include "postal/core/postaldict.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    kbfuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes = kbfuzz::bytesOf(data, size);
    QList<kb::yubin::PostalEntry> entries;
    QString error;
    if (kb::yubin::readJsonp(bytes, &entries, &error)) (void)kb::yubin::writeDictionary(entries);
    entries.clear();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    if (kb::yubin::readKenAll(in, &entries, &error)) (void)kb::yubin::writeDictionary(entries);
    return 0;
}
