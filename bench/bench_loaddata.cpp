// Opening a data file of 32767 records (every 97th deleted) into the member lists, beside a baseline in
// the same run that shares none of the program's code: it reads the data and order files with plain
// POSIX calls, decodes each name with iconv and puts the names, with their record numbers, into
// uniform-size QListWidgets of which the main one is shown, its first entry current. Two order files:
// one naming 10000 of the records, and one naming all of them, shuffled.
#include "benchdata.h"
#include "data/datafiles.h"
#include "plainload.h"
#include "platform/qt/qtlistbox.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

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

void BM_Baseline_PosixIconvQListWidget(benchmark::State& state) {
    const char* book = kBooks[state.range(0)];
    const std::string path =
        (files().path() + QString::fromLatin1(book) + QStringLiteral(".DAD")).toStdString();
    QListWidget mainList, deletedList;
    mainList.setUniformItemSizes(true);
    deletedList.setUniformItemSizes(true);
    mainList.show();
    for (auto _ : state) {
        kbbench::plainLoad(path, mainList, deletedList);
        // The first entry current, as an open leaves the member list (the shown list lays itself out).
        mainList.setCurrentRow(0);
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
