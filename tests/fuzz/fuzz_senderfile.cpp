// The sender file: every record read, the entry number clamped, an empty file given its first record.
// Input: two bytes of the entry number in use, then the file.
#include "data/senderfile.h"
#include "fuzzmain.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    kbfuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int index = int16_t(uint16_t(data[0]) | uint16_t(data[1]) << 8);
    kbfuzz::put(QStringLiteral("ME.MYD"), kbfuzz::bytesOf(data + 2, size - 2));
    kb::ScriptedSeams scripted;
    auto file = kb::SenderFile::open(scripted.seams(), kbfuzz::dir() + QStringLiteral("ME.MYD"));
    if (!file) return 0;
    file->ensureFirstRecord();
    const int use = file->clampIndex(index);
    if (use < 1 || use > file->count()) __builtin_trap();
    for (int n = 1; n <= file->count(); ++n) {
        const auto rec = file->read(n);
        if (!rec) __builtin_trap();
        if (kb::SenderRecord::unpack(rec->pack()).pack() != rec->pack()) __builtin_trap();
        (void)rec->text();
        (void)rec->isPlaceholder();
    }
    // A short or over-long buffer is unpacked too.
    const kb::SenderRecord any = kb::SenderRecord::unpack(kbfuzz::bytesOf(data, size));
    if (any.pack().size() != kb::kSenderRecordLength) __builtin_trap();
    return 0;
}
