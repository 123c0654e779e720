// The "Today" tables: the same bytes read as a history table, an events table, a flower table and an
// era table, and the era captions of a few years.
#include "fuzzmain.h"
#include "side/core/todaytables.h"

#include <QBuffer>

namespace {
struct Reader {
    QByteArray bytes;
    QBuffer buffer{&bytes};
    explicit Reader(const QByteArray& b) : bytes(b) { buffer.open(QIODevice::ReadOnly); }
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    kbfuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = kbfuzz::bytesOf(data, size);
    {
        Reader r(bytes);
        qsizetype lines = 0;
        const kb::today::HistoryResult h =
            kb::today::readHistory(r.buffer, QStringLiteral("03"), [&] { ++lines; });
        if (lines > bytes.size() + 1) __builtin_trap();
        (void)h;
    }
    {
        Reader r(bytes);
        (void)kb::today::readEvents(r.buffer);
    }
    {
        Reader r(bytes);
        (void)kb::today::readFlower(r.buffer, QStringLiteral("12"), QStringLiteral("20"));
    }
    {
        Reader r(bytes);
        if (const auto eras = kb::today::EraTable::read(r.buffer))
            for (double year : {-660.0, 0.0, 645.0, 1868.0, 1945.0, 2026.0, 1e9}) (void)eras->caption(year);
    }
    (void)kb::today::entryYear(QString::fromLatin1(bytes));
    (void)kb::today::keyYear(QString::fromLatin1(bytes));
    return 0;
}
