// Opening a data file of 32767 records, 10000 of them named in its order file, into Qt list boxes,
// beside a baseline measured in the same run: reading the same file and turning every name into a
// QString in a plain vector.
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
        QByteArray data;
        data.reserve(qsizetype(kb::kMaxRecords) * kb::kRecordLength);
        for (int i = 1; i <= kb::kMaxRecords; ++i) {
            kb::AddressRecord r;
            r.delmark = (i % 97 == 0) ? -1 : 0;
            r.set(kb::Field::LastChange, "2001-02-03");
            r.set(kb::Field::Name, kb::cp932::encode(QStringLiteral(u"山田 太郎 %1").arg(i)));
            r.set(kb::Field::Addr,
                  kb::cp932::encode(QStringLiteral(u"〒105-0011\r\n東京都港区芝公園%1").arg(i)));
            data += r.pack();
        }
        QByteArray order;
        for (int i = 0; i < 10000; ++i) order += kb::le16(int16_t((i * 7919) % kb::kMaxRecords + 1));
        QFile d(path() + QStringLiteral("ADDR.DAD")), o(path() + QStringLiteral("ADDR.pnt"));
        if (d.open(QIODevice::WriteOnly)) d.write(data);
        if (o.open(QIODevice::WriteOnly)) o.write(order);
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
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    files();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
