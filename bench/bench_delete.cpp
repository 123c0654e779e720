// Deleting 10000 selected members of a 32767-record data file from the member list (the command of the
// Edit menu, answered Yes): the 10000 entries leave the member list and go onto the deleted list of the
// parent-list window, selected. Beside it a baseline measured in the same run that shares none of the
// program's code: a bare QListWidget filled with 10000 entries of the same texts and then selected.
#include "benchdata.h"
#include "mainwindow/mainwindow.h"
#include "side/sidewindows.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kDeleted = 10000;

void BM_Baseline_BareListFilledAndSelected(benchmark::State& state) {
    // The texts a deleted-list entry shows: name, a slash, the address's first line.
    QStringList labels;
    for (int i = 1; i <= kDeleted; ++i) labels << QStringLiteral(u"山田 太郎 %1/ 〒105-0011").arg(i);
    QWidget window;
    window.show();
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<QListWidget>(&window);
        list->setUniformItemSizes(true);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        list->addItems(labels);
        list->selectAll();
        QCoreApplication::processEvents();

        state.PauseTiming();
        if (list->selectionModel()->selectedRows().size() != kDeleted) state.SkipWithError("not selected");
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Baseline_BareListFilledAndSelected)->Apply([](auto* b) { kbbench::repeatedRuns(b, 5); });

void BM_DeleteTenThousandOfAFullDataFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString base = dir.path() + u'/';
    kbbench::writeFile(base + QStringLiteral("ADDR.DAD"), kbbench::largeDataFile(false));
    kbbench::writeFile(base + QStringLiteral("ADDR.pnt"), kbbench::shuffledFullOrderFile());

    kb::ScriptedSeams seams;
    kb::AddressBook ab;
    ab.seams = seams.seams();
    ab.curdir = base;
    kb::MainWindow window(ab);
    const auto side = kb::attachSideWindows(window, ab);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (ab.isOpen()) window.closeData();
        // The close wrote the shortened order: every run starts from the full one.
        kbbench::writeFile(base + QStringLiteral("ADDR.pnt"), kbbench::shuffledFullOrderFile());
        if (!window.openPath(base + QStringLiteral("ADDR.DAD"), 0)) {
            state.SkipWithError("not opened");
            break;
        }
        kb::QtListBox& list = window.mainlist();
        QListWidget* widget = list.widget();
        widget->selectionModel()->select(
            QItemSelection(widget->model()->index(0, 0), widget->model()->index(kDeleted - 1, 0)),
            QItemSelectionModel::ClearAndSelect);
        window.readselection(list);
        seams.msg.answers = {kb::mb::Yes};
        QCoreApplication::processEvents();
        state.ResumeTiming();

        window.onDeleteMembers();
        QCoreApplication::processEvents();

        state.PauseTiming();
        if (ab.deletedlist->count() != kDeleted || list.count() != kb::kMaxRecords - kDeleted)
            state.SkipWithError("not deleted");
        // The marks of the deleted members would be written by the close: the file stays as it was.
        ab.deletedlist->clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteTenThousandOfAFullDataFile)->Apply([](auto* b) { kbbench::repeatedRuns(b, 3); });

}  // namespace

int main(int argc, char** argv) {
    return kbbench::runBenchmarks(argc, argv);
}
