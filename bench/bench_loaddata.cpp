// Opening a data file of 32767 records (every 97th deleted) into the member lists, beside a baseline in
// the same run that shares none of the program's code: it reads the data and order files with plain
// POSIX calls, decodes each name with iconv and puts the names, with their record numbers, into
// uniform-size QListWidgets of which the main one is shown. Two order files: one naming 10000 of the
// records, and one naming all of them, shuffled.
#include "benchdata.h"
#include "data/datafiles.h"
#include "platform/qt/qtlistbox.h"

#include <QApplication>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The record layout, written out again here so that the baseline knows nothing of the program.
constexpr int kRecLen = 462, kNameAt = 12, kNameLen = 100;

struct Files {
    QTemporaryDir dir;
    QString path() const { return dir.path() + u'/'; }
    Files() {
        const QByteArray data = kbbench::largeDataFile(true);
        kbbench::writeFile(path() + QStringLiteral("ADDR.DAD"), data);
        kbbench::writeFile(path() + QStringLiteral("ADDR.pnt"), kbbench::largeOrderFile());
        kbbench::writeFile(path() + QStringLiteral("FULL.DAD"), data);
        kbbench::writeFile(path() + QStringLiteral("FULL.pnt"), kbbench::shuffledFullOrderFile());
    }
};

Files& files() {
    static Files f;
    return f;
}

const char* const kBooks[] = {"ADDR", "FULL"};

// The whole file in one read; empty when it cannot be read.
std::string readWholeFile(const std::string& path) {
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        out.resize(size_t(st.st_size));
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t got = ::read(fd, out.data() + done, out.size() - done);
            if (got <= 0) break;
            done += size_t(got);
        }
        out.resize(done);
    }
    ::close(fd);
    return out;
}

// The name field of a record, trailing blanks removed, decoded from CP932.
QString decodeName(iconv_t cd, const char* rec) {
    size_t len = kNameLen;
    while (len > 0 && rec[kNameAt + len - 1] == ' ') --len;
    char16_t out[kNameLen];
    char* in = const_cast<char*>(rec + kNameAt);
    char* outp = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv(cd, &in, &len, &outp, &outLeft);
    return QString(reinterpret_cast<const QChar*>(out), qsizetype((sizeof out - outLeft) / 2));
}

struct Entries {
    QStringList names;
    std::vector<int> numbers;
};

// All the entries in one insert, then each entry's record number beside its text.
void fillList(QListWidget& list, const Entries& e) {
    list.addItems(e.names);
    const QSignalBlocker quiet(list.model());
    for (int i = 0; i < int(e.numbers.size()); ++i) list.item(i)->setData(Qt::UserRole, e.numbers[size_t(i)]);
}

void plainLoad(const std::string& dir, const char* book, QListWidget& mainList, QListWidget& deletedList) {
    const std::string data = readWholeFile(dir + book + ".DAD");
    const std::string order = readWholeFile(dir + book + ".pnt");
    const int count = int(data.size() / kRecLen);
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    std::vector<bool> listed(size_t(count) + 1, false);
    Entries main, deleted;
    auto name = [&](int n) { return decodeName(cd, data.data() + size_t(n - 1) * kRecLen); };
    for (size_t i = 0; i + 1 < order.size(); i += 2) {
        int16_t n;
        std::memcpy(&n, order.data() + i, 2);
        if (n < 1 || n > count || listed[size_t(n)]) continue;
        listed[size_t(n)] = true;
        main.names << name(n);
        main.numbers.push_back(n);
    }
    for (int n = 1; n <= count; ++n) {
        if (listed[size_t(n)]) continue;
        int16_t mark;
        std::memcpy(&mark, data.data() + size_t(n - 1) * kRecLen, 2);
        Entries& to = mark < 0 ? deleted : main;
        to.names << name(n);
        to.numbers.push_back(n);
    }
    iconv_close(cd);
    fillList(mainList, main);
    fillList(deletedList, deleted);
}

void BM_Baseline_PosixIconvQListWidget(benchmark::State& state) {
    const char* book = kBooks[state.range(0)];
    const std::string dir = files().path().toStdString();
    QListWidget mainList, deletedList;
    mainList.setUniformItemSizes(true);
    deletedList.setUniformItemSizes(true);
    mainList.show();
    for (auto _ : state) {
        plainLoad(dir, book, mainList, deletedList);
        benchmark::DoNotOptimize(mainList.count());
        state.PauseTiming();
        if (mainList.count() + deletedList.count() != kb::kMaxRecords) state.SkipWithError("lists short");
        mainList.clear();
        deletedList.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Baseline_PosixIconvQListWidget)->Apply([](auto* b) {
    kbbench::repeatedRuns(b->ArgName("fullorder")->Arg(0)->Arg(1));
});

void BM_LoadDataIntoQtLists(benchmark::State& state) {
    const QString name = QString::fromLatin1(kBooks[state.range(0)]) + QStringLiteral(".DAD");
    QListWidget mainWidget, parentWidget, deletedWidget;
    kb::QtListBox mainlist(&mainWidget), parentlist(&parentWidget), deletedlist(&deletedWidget);
    mainWidget.show();
    kb::ScriptedSeams seams;
    for (auto _ : state) {
        kb::AddressBook ab;
        ab.seams = seams.seams();
        ab.mainlist = &mainlist;
        ab.parentlist = &parentlist;
        ab.deletedlist = &deletedlist;
        ab.curdir = files().path();
        if (!kb::loaddata(ab, files().path() + name, 0)) state.SkipWithError("not opened");
        benchmark::DoNotOptimize(mainlist.count());
        state.PauseTiming();
        if (mainlist.count() + deletedlist.count() != kb::kMaxRecords) state.SkipWithError("lists short");
        kb::closedata(ab);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadDataIntoQtLists)->Apply([](auto* b) {
    kbbench::repeatedRuns(b->ArgName("fullorder")->Arg(0)->Arg(1));
});

}  // namespace

int main(int argc, char** argv) {
    return kbbench::runBenchmarks(argc, argv, [] { files(); });
}
