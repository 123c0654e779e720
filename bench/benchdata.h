// What the benchmarks share: the large address book they open, and their main().
#pragma once

#include <QByteArray>
#include <QString>

namespace kbbench {

// 32767 records (every 97th deleted when deletedEvery97 is set), and an order file naming 10000 of them.
QByteArray largeDataFile(bool deletedEvery97);
QByteArray largeOrderFile();

void writeFile(const QString& path, const QByteArray& bytes);

// Runs the registered benchmarks inside a QApplication (offscreen when there is no display); before runs
// once the application exists.
int runBenchmarks(int argc, char** argv, void (*before)() = nullptr);

}  // namespace kbbench
