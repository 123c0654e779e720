// The comma-separated text: the item reader line by line, the conversion window's first line, the
// import with a column assignment taken from the input (or from its header line's names), and the export
// of the input as a data file.
// Input: one byte of options (bit 0: skip the first line; bits 1-7 choose the columns' fields), then the
// text.
#include "convert/csv/csvconvert.h"
#include "convert/csv/csvitems.h"
#include "convert/csv/members.h"
#include "fuzzmain.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    kbfuzz::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t options = data[0];
    QByteArray text = kbfuzz::bytesOf(data + 1, size - 1);

    {
        QBuffer in(&text);
        in.open(QIODevice::ReadOnly);
        kb::csv::ItemReader reader(in);
        // Every call reads on, so a file of n bytes cannot give more than n + 1 lines.
        for (qsizetype steps = 0;; ++steps) {
            if (steps > text.size() + 1) __builtin_trap();
            const kb::csv::ItemReader::Status s = reader.next();
            if (s != kb::csv::ItemReader::Line) break;
            for (qsizetype i = 0; i < reader.itemCount(); ++i) (void)reader.item(i).size();
        }
    }

    QBuffer first(&text);
    first.open(QIODevice::ReadOnly);
    const kb::csv::FirstLine line = kb::csv::readFirstLine(first);
    if (line.status == kb::csv::FirstLine::Ok) {
        kb::csv::ImportSettings settings;
        settings.skipFirstLine = options & 1;
        settings.date = "2026-12-20";
        // The fields and roles a header line gives, else fields from the options byte.
        const kb::csv::HeaderGuess header = kb::csv::guessHeader(line.items);
        settings.roles = header.roles;
        settings.honorific = options & 2;
        for (qsizetype i = 0; i < line.items.size(); ++i)
            settings.columns.push_back(header.header ? header.fields[size_t(i)]
                                                     : int((options >> (1 + i % 7)) & 3));
        QBuffer in(&text);
        in.open(QIODevice::ReadOnly);
        const kb::csv::ImportResult r = kb::csv::importText(in, settings);
        if (r.records.size() % 462 != 0 || r.records.size() / 462 != r.members) __builtin_trap();
    }

    QBuffer dad(&text);
    dad.open(QIODevice::ReadOnly);
    const kb::csv::ExportResult e = kb::csv::exportText(dad);
    if (e.status == kb::csv::ExportResult::Done && e.records != int(text.size() / 462)) __builtin_trap();
    return 0;
}
