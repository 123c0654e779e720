// The first showing of the postal-code list with the shipped yubin.dat (read, split into entries, the
// list filled and painted), beside a baseline measured in the same run that shares none of the program's
// code: the same file read with plain POSIX calls and every line decoded with iconv into a vector of
// QString. Also reports the memory the filled list takes (resident size before and after).
#include "benchdata.h"
#include "data/addressbook.h"
#include "mainwindow/mainwindow.h"
#include "side/sidewindows.h"
#include "side/ylist.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>
#include <algorithm>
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

void BM_Baseline_PosixReadIconvEveryLine(benchmark::State& state) {
    const std::string path = kShipped.toStdString();
    iconv_t cd = iconv_open("UTF-8", "CP932");
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) {
            state.SkipWithError("no shipped yubin.dat");
            break;
        }
        std::string bytes;
        char buf[65536];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, size_t(n));
        ::close(fd);
        std::vector<QString> lines;
        size_t from = 0;
        char out[1024];
        while (from < bytes.size()) {
            size_t end = bytes.find('\n', from);
            if (end == std::string::npos) end = bytes.size();
            size_t stop = end > from && bytes[end - 1] == '\r' ? end - 1 : end;
            char* in = bytes.data() + from;
            size_t inLeft = stop - from;
            char* o = out;
            size_t outLeft = sizeof out;
            iconv(cd, &in, &inLeft, &o, &outLeft);
            lines.push_back(QString::fromUtf8(out, o - out));
            from = end + 1;
        }
        benchmark::DoNotOptimize(lines.data());
        state.counters["lines"] = double(lines.size());
    }
    iconv_close(cd);
}
BENCHMARK(BM_Baseline_PosixReadIconvEveryLine)->Unit(benchmark::kMillisecond)->Iterations(5);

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
        QCoreApplication::processEvents();
        const long before = residentKiB();
        state.ResumeTiming();

        ylist.showList();
        while (ylist.list().count() == 0 || !QTest::qWaitForWindowExposed(&ylist, 1))
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        state.PauseTiming();
        // The first run shows what the list takes; later runs reuse the memory the earlier ones freed.
        listKiB = std::max(listKiB, residentKiB() - before);
        state.counters["lines"] = ylist.list().count();
        state.ResumeTiming();
    }
    state.counters["list_KiB"] = double(listKiB);
}
BENCHMARK(BM_FirstShowingOfThePostalList)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return kbbench::runBenchmarks(argc, argv);
}
