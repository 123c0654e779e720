// The help text's sections: every Help menu item looked up twice (the second time from the remembered
// position), which must give the same text.
#include "fuzzmain.h"
#include "side/core/helptext.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    kbfuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray text = kbfuzz::bytesOf(data, size);
    QBuffer file(&text);
    file.open(QIODevice::ReadOnly);
    kb::HelpSections sections;
    for (int item = 0; item < kb::kHelpSections; ++item) {
        const std::optional<QString> once = sections.section(file, item);
        const std::optional<QString> again = sections.section(file, item);
        if (once != again) __builtin_trap();
    }
    return 0;
}
