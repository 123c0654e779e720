// The lists of a New Year round over a main list of 10000 members of a 32767-record data file, each comment
// holding a note and four history lines of two rounds in both month-name forms, as the window 年賀状の記録
// reads them on every activation; beside a baseline measured in the same run that does the same reading
// without the program's code: plain POSIX reads of the 10000 records and a byte scan of their comments
// for the lines that begin "送信:年賀状/" or "受信:年賀状/", without reading the dates.
#include "benchdata.h"
#include "data/datafiles.h"
#include "data/record.h"
#include "platform/core/cp932.h"
#include "platform/core/listbox.h"
#include "round/core/newyearround.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <vector>

namespace {

QByteArray roundDataFile() {
    QByteArray data;
    data.reserve(qsizetype(kb::kMaxRecords) * kb::kRecordLength);
    for (int i = 1; i <= kb::kMaxRecords; ++i) {
        kb::AddressRecord r;
        r.set(kb::Field::LastChange, "2001-02-03");
        r.set(kb::Field::Name, kb::cp932::encode(QStringLiteral(u"山田 太郎 %1").arg(i)));
        r.set(kb::Field::Addr, kb::cp932::encode(QStringLiteral(u"〒105-0011\r\n東京都港区芝公園%1").arg(i)));
        r.set(
            kb::Field::Comment,
            kb::cp932::encode(QStringLiteral(u"友人 %1\r\n送信:年賀状/20-Dec-25\r\n受信:年賀状/%2-1月-26\r\n"
                                             u"送信:年賀状/%3-12月-26\r\n受信:年賀状/2-Jan-27\r\n")
                                  .arg(i)
                                  .arg(1 + i % 7)
                                  .arg(10 + i % 20)));
        data += r.pack();
    }
    return data;
}

struct Book {
    QTemporaryDir dir;
    kb::PlainListBox main;
    kb::AddressBook ab;
    QString path() const { return dir.path() + u'/'; }
    Book() {
        kbbench::writeFile(path() + QStringLiteral("ADDR.DAD"), roundDataFile());
        // A group of the 10000 members the order file names: the main list then holds exactly those.
        std::vector<int16_t> members;
        const QByteArray order = kbbench::largeOrderFile();
        for (int i = 0; i + 1 < order.size(); i += 2)
            members.push_back(int16_t(uchar(order[i]) | (uchar(order[i + 1]) << 8)));
        kbbench::writeFile(path() + QStringLiteral("G.GAD"),
                           kb::groupFileBytes(QStringLiteral("ADDR.DAD"), members));
        ab.mainlist = &main;
        ab.curdir = path();
        kb::loaddata(ab, path() + QStringLiteral("G.GAD"), 0);
    }
};

Book& book() {
    static Book b;
    return b;
}

void BM_RoundLists(benchmark::State& state) {
    Book& b = book();
    size_t members = 0;
    for (auto _ : state) {
        const kb::newyear::RoundLists lists = kb::newyear::roundlists(b.ab, 2027, QDate(2027, 1, 10));
        members = lists.sent.size() + lists.received.size();
        benchmark::DoNotOptimize(members);
    }
    if (members != 20000) state.SkipWithError("the lists are not what the book holds");
}

void BM_Baseline(benchmark::State& state) {
    Book& b = book();
    const QByteArray file = QFile::encodeName(b.path() + QStringLiteral("ADDR.DAD"));
    const QByteArray sent = kb::cp932::encode(QStringLiteral(u"送信:年賀状/"));
    const QByteArray received = kb::cp932::encode(QStringLiteral(u"受信:年賀状/"));
    std::vector<int> records;
    for (int i = 0; i < b.main.count(); ++i) records.push_back(b.main.data(i));
    size_t lines = 0;
    for (auto _ : state) {
        const int fd = ::open(file.constData(), O_RDONLY);
        char rec[kb::kRecordLength];
        lines = 0;
        for (int n : records) {
            if (::pread(fd, rec, sizeof rec, off_t(n - 1) * kb::kRecordLength) != kb::kRecordLength) continue;
            const char* c = rec + kb::kCommentOffset;
            for (int at = 0; at < kb::kCommentSize;) {
                const char* end =
                    static_cast<const char*>(std::memchr(c + at, '\n', size_t(kb::kCommentSize - at)));
                const int len = int((end ? end : c + kb::kCommentSize) - (c + at));
                if (len >= sent.size() &&
                    (std::memcmp(c + at, sent.constData(), size_t(sent.size())) == 0 ||
                     std::memcmp(c + at, received.constData(), size_t(received.size())) == 0))
                    ++lines;
                at += len + 1;
            }
        }
        ::close(fd);
        benchmark::DoNotOptimize(lines);
    }
    if (lines != 40000) state.SkipWithError("the baseline did not find the lines");
}

}  // namespace

BENCHMARK(BM_RoundLists)->Apply([](auto* b) { kbbench::repeatedRuns(b); });
BENCHMARK(BM_Baseline)->Apply([](auto* b) { kbbench::repeatedRuns(b); });

int main(int argc, char** argv) {
    return kbbench::runBenchmarks(argc, argv);
}
