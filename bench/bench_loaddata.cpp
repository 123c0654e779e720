// Opening a data file of 32767 records, 10000 of them named in its order file, into Qt list boxes,
// beside a baseline measured in the same run: reading the same file and turning every name into a
// QString in a plain vector.
#include "benchdata.h"
#include "data/datafiles.h"
#include "platform/core/cp932.h"
#include "platform/qt/qtlistbox.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Files {
    QTemporaryDir dir;
    QString path() const { return dir.path() + u'/'; }
    Files() {
        kbbench::writeFile(path() + QStringLiteral("ADDR.DAD"), kbbench::largeDataFile(true));
        kbbench::writeFile(path() + QStringLiteral("ADDR.pnt"), kbbench::largeOrderFile());
    }
};

Files& files() {
    static Files f;
    return f;
}

void BM_Baseline_ReadNamesIntoVector(benchmark::State& state) {
    const QString path = files().path() + QStringLiteral("ADDR.DAD");
    for (auto _ : state) {
        std::vector<QString> names;
        names.reserve(kb::kMaxRecords);
        QByteArray rec;
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly)) state.SkipWithError("cannot open");
        kb::RecordFile records(std::move(file), kb::kRecordLength);
        for (qint64 n = 1; n <= records.count(); ++n) {
            records.read(n, rec);
            names.push_back(kb::cp932::decode(kb::mainEntryText(kb::AddressRecord::unpack(rec))));
        }
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_Baseline_ReadNamesIntoVector)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadDataIntoQtLists(benchmark::State& state) {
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
        if (!kb::loaddata(ab, files().path() + QStringLiteral("ADDR.DAD"), 0))
            state.SkipWithError("not opened");
        benchmark::DoNotOptimize(mainlist.count());
        state.PauseTiming();
        kb::closedata(ab);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadDataIntoQtLists)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return kbbench::runBenchmarks(argc, argv, [] { files(); });
}
