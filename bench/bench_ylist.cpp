// The first showing of the postal-code list with the shipped yubin.dat (read, split into entries, the
// list filled, shown and painted), beside a baseline measured in the same run that shares none of the
// program's code and does the same work: the file read with plain POSIX calls into one buffer, its line
// offsets found in one pass, and a QListView of the same size shown over a model that decodes a line
// with iconv only when the view asks for it. Also reports the memory the filled list takes (resident
// size before and after).
#include "benchdata.h"
#include "data/addressbook.h"
#include "mainwindow/mainwindow.h"
#include "side/sidewindows.h"
#include "side/ylist.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListView>
#include <QTest>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const QString kShipped = QStringLiteral(KB_SHIPPED_YUBIN);

long residentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Whether the window is on the screen; both sides wait for it event by event, with no sleep between.
bool exposed(QWidget& window) {
    return window.windowHandle() && window.windowHandle()->isExposed();
}

// The baseline's model: the file in one buffer, a line found by its offsets and decoded when asked for.
class LazyLines final : public QAbstractListModel {
  public:
    LazyLines() : cd_(iconv_open("UTF-16LE", "CP932")) {}
    ~LazyLines() override { iconv_close(cd_); }
    // False when the file cannot be read.
    bool read(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st;
        if (::fstat(fd, &st) == 0) {
            bytes_.resize(size_t(st.st_size));
            size_t done = 0;
            for (ssize_t got; done < bytes_.size() &&
                              (got = ::read(fd, bytes_.data() + done, bytes_.size() - done)) > 0;)
                done += size_t(got);
            bytes_.resize(done);
        }
        ::close(fd);
        beginResetModel();
        starts_.clear();
        ends_.clear();
        starts_.reserve(bytes_.size() / 32 + 1);
        ends_.reserve(bytes_.size() / 32 + 1);
        const char* b = bytes_.data();
        size_t from = 0;
        while (from < bytes_.size()) {
            const void* nl = std::memchr(b + from, '\n', bytes_.size() - from);
            const size_t end = nl ? size_t(static_cast<const char*>(nl) - b) : bytes_.size();
            starts_.push_back(from);
            ends_.push_back(end > from && b[end - 1] == '\r' ? end - 1 : end);
            from = end + 1;
        }
        endResetModel();
        return true;
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(starts_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        char* in = const_cast<char*>(bytes_.data()) + starts_[size_t(index.row())];
        size_t inLeft = ends_[size_t(index.row())] - starts_[size_t(index.row())];
        char16_t out[512];
        char* o = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        iconv(cd_, &in, &inLeft, &o, &outLeft);
        return QString(reinterpret_cast<const QChar*>(out), qsizetype((sizeof out - outLeft) / 2));
    }

  private:
    iconv_t cd_;
    std::string bytes_;
    std::vector<size_t> starts_, ends_;
};

// The size of the program's postal-code window once it has shown the file (it widens to show the longest
// entry whole), taken once, so that the baseline's window shows as much of each line.
QSize programListSize() {
    static QSize size;
    if (size.isEmpty()) {
        kb::ScriptedSeams seams;
        kb::AddressBook ab;
        ab.seams = seams.seams();
        kb::MainWindow win(ab);
        win.show();
        const auto side = kb::attachSideWindows(win, ab, QFileInfo(kShipped).absolutePath() + u'/');
        side->ylist().showList();
        while (side->ylist().list().count() == 0 || !exposed(side->ylist()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        size = side->ylist().size();
    }
    return size;
}

void BM_Baseline_ShownListViewOverLazilyDecodingModel(benchmark::State& state) {
    const std::string path = kShipped.toStdString();
    const QSize size = programListSize();
    for (auto _ : state) {
        state.PauseTiming();
        QWidget window;
        auto* view = new QListView(&window);
        view->setUniformItemSizes(true);
        view->setGeometry(QRect(QPoint(0, 0), size));
        window.resize(size);
        LazyLines model;
        QCoreApplication::processEvents();
        state.ResumeTiming();

        if (!model.read(path)) {
            state.SkipWithError("no shipped yubin.dat");
            break;
        }
        view->setModel(&model);
        window.show();
        while (!exposed(window)) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();

        state.PauseTiming();
        state.counters["lines"] = model.rowCount();
        view->setModel(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Baseline_ShownListViewOverLazilyDecodingModel)->Apply([](auto* b) { kbbench::repeatedRuns(b); });

void BM_FirstShowingOfThePostalList(benchmark::State& state) {
    if (!QFileInfo::exists(kShipped)) {
        state.SkipWithError("no shipped yubin.dat");
        return;
    }
    const QString dir = QFileInfo(kShipped).absolutePath() + u'/';
    kb::ScriptedSeams seams;
    long listKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kb::AddressBook ab;
        ab.seams = seams.seams();
        kb::MainWindow win(ab);
        win.show();
        const auto side = kb::attachSideWindows(win, ab, dir);
        kb::YlistWindow& ylist = side->ylist();
        // The main window is up and has done what it leaves until after its first paint (the icon,
        // the side commands): none of that is the list's showing.
        while (!exposed(win)) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 100) QCoreApplication::processEvents();
        const long before = residentKiB();
        state.ResumeTiming();

        ylist.showList();
        while (ylist.list().count() == 0 || !exposed(ylist))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();

        state.PauseTiming();
        // The first run shows what the list takes; later runs reuse the memory the earlier ones freed.
        listKiB = std::max(listKiB, residentKiB() - before);
        state.counters["lines"] = ylist.list().count();
        state.ResumeTiming();
    }
    state.counters["list_KiB"] = double(listKiB);
}
BENCHMARK(BM_FirstShowingOfThePostalList)->Apply([](auto* b) { kbbench::repeatedRuns(b); });

}  // namespace

int main(int argc, char** argv) {
    return kbbench::runBenchmarks(argc, argv);
}
