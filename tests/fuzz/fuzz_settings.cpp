// The settings file reader, and what the writer makes of what was read: reading that again gives the
// same settings, so a second start writes the same file as the first.
#include "fuzzmain.h"
#include "mainwindow/settings.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    kbfuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const kb::Settings read = kb::inifileread(kbfuzz::bytesOf(data, size), kb::Settings());
    const QByteArray written = kb::inifilewrite(read, false);
    const QByteArray again = kb::inifilewrite(kb::inifileread(written, kb::Settings()), false);
    if (again != written) __builtin_trap();
    return 0;
}
