// The postal-code dictionary builder's readers: the same bytes as a JSONP file and as KEN_ALL.CSV, and
// the dictionary written from what was read; the bytes as the dictionary the program reads.
#include "fuzzmain.h"
#include "platform/core/cp932.h"
#include "postal/core/addresscheck.h"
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
    // The same bytes as the dictionary itself, and as an address checked against it.
    const kb::postal::Dictionary dictionary(bytes);
    (void)kb::postal::checkAddress(dictionary, kb::cp932::decode(bytes));
    return 0;
}
