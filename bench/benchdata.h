// What the benchmarks share: the large address book they open, and their main().
#pragma once

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

namespace kbbench {

// 32767 records (every 97th deleted when deletedEvery97 is set), and an order file naming 10000 of them.
QByteArray largeDataFile(bool deletedEvery97);
QByteArray largeOrderFile();
// An order file naming all 32767 records, shuffled (the same order on every run).
QByteArray shuffledFullOrderFile();

// Runs a benchmark as timed runs of iterations each, repeated (runs times, or KB_BENCH_RUNS when set),
// and reports their minimum beside mean and median.
benchmark::internal::Benchmark* repeatedRuns(benchmark::internal::Benchmark* b, int runs = 9,
                                             int iterations = 1);

void writeFile(const QString& path, const QByteArray& bytes);

// Runs the registered benchmarks inside a QApplication (offscreen when there is no display); before runs
// once the application exists.
int runBenchmarks(int argc, char** argv, void (*before)() = nullptr);

}  // namespace kbbench
