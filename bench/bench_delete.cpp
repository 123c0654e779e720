// Deleting 10000 selected members of a 32767-record data file from the member list (the command of the
// Edit menu, answered Yes): the 10000 entries leave the member list and go onto the deleted list of the
// parent-list window, selected. Beside it a baseline measured in the same run that shares none of the
// program's code: bare QListWidgets loaded from the same files by the baselines' loader, the same 10000
// entries selected; the selected rows are read, their records' side-list texts made from the data file
// (mapped read-only, decoded with iconv) and put onto the second list, selected, and the rows taken out of
// the first list a run of neighbours at a time.
#include "benchdata.h"
#include "mainwindow/mainwindow.h"
#include "plainload.h"
#include "side/sidewindows.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <iconv.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kDeleted = 10000;
constexpr size_t kRecLen = 462;  // the record length, written out here for the baseline

// The data file and its order file, shuffled, in a folder of their own.
struct BookFiles {
    QTemporaryDir dir;
    QString base() const { return dir.path() + u'/'; }
    BookFiles() {
        kbbench::writeFile(base() + QStringLiteral("ADDR.DAD"), kbbench::largeDataFile(false));
        kbbench::writeFile(base() + QStringLiteral("ADDR.pnt"), kbbench::shuffledFullOrderFile());
    }
};

void BM_Baseline_BareListsDeleteSelected(benchmark::State& state) {
    BookFiles files;
    const std::string data = (files.base() + QStringLiteral("ADDR.DAD")).toStdString();
    QWidget window;
    window.show();
    for (auto _ : state) {
        state.PauseTiming();
        auto members = std::make_unique<QListWidget>(&window);
        auto deleted = std::make_unique<QListWidget>(&window);
        QListWidget* lists[] = {members.get(), deleted.get()};
        for (QListWidget* l : lists) {
            l->setUniformItemSizes(true);
            l->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
        kbbench::plainLoad(data, *members, *deleted);
        members->selectionModel()->select(
            QItemSelection(members->model()->index(0, 0), members->model()->index(kDeleted - 1, 0)),
            QItemSelectionModel::ClearAndSelect);
        members->show();
        deleted->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        // The selected rows and their record numbers.
        std::vector<int> rows;
        for (const QModelIndex& i : members->selectionModel()->selectedRows()) rows.push_back(i.row());
        std::sort(rows.begin(), rows.end());
        std::vector<int> numbers;
        numbers.reserve(rows.size());
        for (const int r : rows) numbers.push_back(members->item(r)->data(Qt::UserRole).toInt());
        // Their side-list texts from the records, from the highest row down, onto the deleted list.
        const int fd = ::open(data.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            state.SkipWithError("no data file");
            break;
        }
        void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        const char* records = static_cast<const char*>(map);
        iconv_t cd = iconv_open("UTF-16LE", "CP932");
        QStringList labels;
        labels.reserve(qsizetype(numbers.size()));
        for (auto n = numbers.rbegin(); n != numbers.rend(); ++n)
            labels << kbbench::plainSideText(cd, records + size_t(*n - 1) * kRecLen);
        iconv_close(cd);
        ::munmap(map, size_t(st.st_size));
        ::close(fd);
        const int at = deleted->count();
        deleted->addItems(labels);
        {
            const QSignalBlocker quiet(deleted->model());
            for (int k = 0; k < int(numbers.size()); ++k)
                deleted->item(at + k)->setData(Qt::UserRole, numbers[numbers.size() - 1 - size_t(k)]);
        }
        deleted->selectionModel()->select(
            QItemSelection(deleted->model()->index(at, 0), deleted->model()->index(deleted->count() - 1, 0)),
            QItemSelectionModel::Select);
        // The rows out of the member list, a run of neighbours at a time from the highest.
        for (size_t end = rows.size(); end > 0;) {
            size_t first = end - 1;
            while (first > 0 && rows[first - 1] == rows[first] - 1) --first;
            members->model()->removeRows(rows[first], int(end - first));
            end = first;
        }
        QCoreApplication::processEvents();

        state.PauseTiming();
        if (deleted->selectionModel()->selectedRows().size() != kDeleted ||
            members->count() != 32767 - kDeleted)
            state.SkipWithError("not deleted");
        members.reset();
        deleted.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Baseline_BareListsDeleteSelected)->Apply([](auto* b) { kbbench::repeatedRuns(b, 5); });

void BM_DeleteTenThousandOfAFullDataFile(benchmark::State& state) {
    BookFiles files;
    const QString base = files.base();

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
