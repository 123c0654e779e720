// Start-up to a shown main window with a data file of 32767 records, 10000 of them ordered, beside an
// empty Qt main window started in the same run.
#include "benchdata.h"
#include "mainwindow/application.h"
#include "platform/core/cp932.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

struct ProgramDir {
    QTemporaryDir dir;
    QString path() const { return dir.path() + u'/'; }
    ProgramDir() {
        write(QStringLiteral("ADDR.DAD"), kbbench::largeDataFile(false));
        write(QStringLiteral("ADDR.pnt"), kbbench::largeOrderFile());
        write(QStringLiteral("ME.MYD"), kb::SenderRecord::placeholder(1).pack());
    }
    void write(const QString& name, const QByteArray& bytes) const {
        kbbench::writeFile(path() + name, bytes);
    }
    // The settings file names the sender file and the data file as the most recent one; shut-down
    // rewrites it, so it is put back before every start.
    void resetSettings() const {
        write(QStringLiteral("SUMIKADO.INI"),
              kb::cp932::encode(QStringLiteral("[myaddress]\r\n") + path() +
                                QStringLiteral("ME.MYD, 1\r\n\r\n[address]\r\n") + path() +
                                QStringLiteral("ADDR.DAD, 0\r\n")));
    }
};

ProgramDir& programDir() {
    static ProgramDir d;
    return d;
}

void BM_Baseline_EmptyQtMainWindow(benchmark::State& state) {
    for (auto _ : state) {
        QMainWindow w;
        w.resize(482, 376);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) state.SkipWithError("not shown");
    }
}
BENCHMARK(BM_Baseline_EmptyQtMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartupWithLargeDataFile(benchmark::State& state) {
    kb::ScriptedSeams seams;
    for (auto _ : state) {
        state.PauseTiming();
        programDir().resetSettings();
        state.ResumeTiming();
        kb::Application app(seams.seams(), programDir().path(), QString());
        if (!app.start(true) || !QTest::qWaitForWindowExposed(&app.window()))
            state.SkipWithError("not started");
        benchmark::DoNotOptimize(app.window().mainlist().count());
        state.PauseTiming();
        app.shutdown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupWithLargeDataFile)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return kbbench::runBenchmarks(argc, argv, [] { programDir(); });
}
