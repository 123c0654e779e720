// The address check of 10000 members against the shipped yubin.dat, as the File menu command runs it
// the first time in a run (the dictionary read and indexed, every member's record read, its address
// matched, the rows of the members with a problem put in the window). Beside it a baseline measured in
// the same run that shares none of the program's code: the same dictionary and the same data file read
// with plain POSIX calls, every dictionary line and every member's address decoded with iconv into a
// QString. The check should take at most twice as long as the baseline.
#include "benchdata.h"
#include "data/record.h"
#include "mainwindow/mainwindow.h"
#include "platform/core/cp932.h"
#include "postal/postalcheck.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMembers = 10000;
const QString kShipped = QStringLiteral(KB_SHIPPED_YUBIN);

// 10000 members living in districts of the dictionary: most with their right code, every tenth with a
// digit changed, every seventeenth without a code, every twenty-third without its prefecture.
QByteArray membersFile(const QByteArray& dictionary) {
    QList<QByteArray> lines = dictionary.split('\n');
    QByteArray out;
    for (int i = 0; i < kMembers; ++i) {
        QString line = kb::cp932::decode(lines[(qsizetype(i) * 14) % (lines.size() - 1)]).trimmed();
        QString code = line.left(8), address = line.mid(9);
        if (i % 10 == 3) code[7] = QChar(u'0' + (code[7].unicode() - u'0' + 1) % 10);
        if (i % 23 == 5) address = address.mid(3);
        QString text = (i % 17 == 2 ? QString() : QStringLiteral(u"〒") + code + QStringLiteral("\r\n")) +
                       address + QStringLiteral(u"1-2-3");
        kb::AddressRecord r;
        r.set(kb::Field::LastChange, "2001-02-03");
        r.set(kb::Field::Name, kb::cp932::encode(QStringLiteral(u"会員%1").arg(i + 1)));
        r.set(kb::Field::Addr, kb::cp932::encode(text));
        out += r.pack();
    }
    return out;
}

std::string readAll(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return bytes;
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, size_t(n));
    ::close(fd);
    return bytes;
}

QString decoded(iconv_t cd, const char* from, size_t length) {
    char out[1024];
    char* in = const_cast<char*>(from);
    char* o = out;
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv(cd, &in, &length, &o, &outLeft);
    return QString::fromUtf8(out, o - out);
}

struct Book {
    QTemporaryDir dir;
    QString base;
    bool ok = false;
    Book() {
        base = dir.path() + u'/';
        QFile f(kShipped);
        if (!f.open(QIODevice::ReadOnly)) return;
        const QByteArray dictionary = f.readAll();
        kbbench::writeFile(base + QStringLiteral("yubin.dat"), dictionary);
        kbbench::writeFile(base + QStringLiteral("ADDR.DAD"), membersFile(dictionary));
        ok = true;
    }
};

Book& book() {
    static Book b;
    return b;
}

void BM_Baseline_ReadAndDecodeDictionaryAndAddresses(benchmark::State& state) {
    if (!book().ok) {
        state.SkipWithError("no shipped yubin.dat");
        return;
    }
    const std::string dictionaryPath = (book().base + QStringLiteral("yubin.dat")).toStdString();
    const std::string dataPath = (book().base + QStringLiteral("ADDR.DAD")).toStdString();
    iconv_t cd = iconv_open("UTF-8", "CP932");
    for (auto _ : state) {
        const std::string dictionary = readAll(dictionaryPath);
        std::vector<QString> lines;
        size_t from = 0;
        while (from < dictionary.size()) {
            size_t end = dictionary.find('\n', from);
            if (end == std::string::npos) end = dictionary.size();
            const size_t stop = end > from && dictionary[end - 1] == '\r' ? end - 1 : end;
            lines.push_back(decoded(cd, dictionary.data() + from, stop - from));
            from = end + 1;
        }
        const std::string data = readAll(dataPath);
        std::vector<QString> addresses;
        for (size_t at = 0; at + 462 <= data.size(); at += 462)
            addresses.push_back(decoded(cd, data.data() + at + 112, 150));
        benchmark::DoNotOptimize(lines.data());
        benchmark::DoNotOptimize(addresses.data());
        state.counters["lines"] = double(lines.size());
        state.counters["members"] = double(addresses.size());
    }
    iconv_close(cd);
}
BENCHMARK(BM_Baseline_ReadAndDecodeDictionaryAndAddresses)->Apply([](auto* b) {
    kbbench::repeatedRuns(b, 5);
});

void BM_CheckTenThousandMembers(benchmark::State& state) {
    if (!book().ok) {
        state.SkipWithError("no shipped yubin.dat");
        return;
    }
    kb::ScriptedSeams seams;
    kb::AddressBook ab;
    ab.seams = seams.seams();
    ab.curdir = book().base;
    kb::MainWindow window(ab);
    window.show();
    if (!window.openPath(book().base + QStringLiteral("ADDR.DAD"), 0) ||
        window.mainlist().count() != kMembers) {
        state.SkipWithError("the book did not open");
        return;
    }
    std::vector<int> records;
    for (int i = 0; i < window.mainlist().count(); ++i) records.push_back(window.mainlist().data(i));
    for (auto _ : state) {
        // A new window each time: the dictionary is read and indexed as in the first check of a run.
        auto check = std::make_unique<kb::PostalCheckWindow>(window, ab, book().base);
        check->checkMembers(records);
        state.PauseTiming();
        state.counters["problems"] = double(check->rows().size());
        if (check->checkedCount() != kMembers) state.SkipWithError("not every member checked");
        check.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CheckTenThousandMembers)->Apply([](auto* b) { kbbench::repeatedRuns(b, 5); });

}  // namespace

int main(int argc, char** argv) {
    return kbbench::runBenchmarks(argc, argv);
}
