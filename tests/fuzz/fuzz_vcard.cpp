// The vCard reader: any bytes, with and without the honorific; the members it makes are whole records.
// Input: one byte of options (bit 0: the honorific), then the file.
#include "convert/vcard/vcard.h"
#include "fuzzmain.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    kbfuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const QByteArray file = kbfuzz::bytesOf(data + 1, size - 1);
    const kb::vcard::ImportResult r = kb::vcard::importCards(file, {bool(data[0] & 1), "2026-12-20"});
    if (r.records.size() != qsizetype(r.members) * 462) __builtin_trap();
    if (r.members + int(r.unreadable.size() + r.empty.size()) > r.cards) __builtin_trap();
    return 0;
}
