// Opening a data file with its order file, or a group file with its parent data, and writing the list
// state back. Input: one mode byte (even: parent data, odd: group), a 16-bit little-endian length of the
// data file's bytes, the data file, then the order or group file.
#include "data/datafiles.h"
#include "fuzzmain.h"

#include <QFile>

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    kbfuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const bool group = data[0] & 1;
    const size_t dataLength = std::min<size_t>(size - 3, size_t(data[1]) | size_t(data[2]) << 8);
    const QByteArray dad = kbfuzz::bytesOf(data + 3, dataLength);
    const QByteArray list = kbfuzz::bytesOf(data + 3 + dataLength, size - 3 - dataLength);

    kbfuzz::put(QStringLiteral("ADDR.DAD"), dad);
    QFile::remove(kbfuzz::dir() + QStringLiteral("ADDR.pnt"));
    if (!group) kbfuzz::put(QStringLiteral("ADDR.pnt"), list);
    kbfuzz::put(QStringLiteral("GRP.GAD"), list);

    kb::ScriptedSeams scripted;
    kb::PlainListBox mainlist;
    kb::AddressBook ab;
    ab.seams = scripted.seams();
    ab.mainlist = &mainlist;
    ab.curdir = kbfuzz::dir();
    if (kb::loaddata(ab, kbfuzz::dir() + (group ? QStringLiteral("GRP.GAD") : QStringLiteral("ADDR.DAD")),
                     0)) {
        // Every entry the load listed names a record of the file, once.
        std::vector<bool> seen(size_t(ab.reccount) + 1, false);
        for (kb::ListBox* l : {ab.mainlist, ab.parentlist, ab.deletedlist})
            for (int i = 0; i < l->count(); ++i) {
                const int r = l->data(i);
                if (r < 1 || r > ab.reccount || seen[size_t(r)]) __builtin_trap();
                seen[size_t(r)] = true;
            }
        kb::saveliststate(ab);
        kb::closedata(ab);
    }
    return 0;
}
