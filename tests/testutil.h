// Helpers shared by the tests: a temporary folder per test, files as bytes, and CP932 from UTF-8 literals.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

// How GoogleTest prints the two text kinds in a failure: bytes as hex, strings as UTF-8.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << "hex " << bytes.toHex(' ').constData();
}
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace kbtest {

// CP932 bytes of a literal.
QByteArray sj(const QString& text);

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// 16-bit little-endian records.
QByteArray words(std::initializer_list<int> values);
std::vector<int> wordsOf(const QByteArray& bytes);

// A temporary directory whose path ends in the separator.
struct TempDir {
    QTemporaryDir dir;
    QString path() const { return dir.path() + u'/'; }
    QString file(const QString& name) const { return path() + name; }
};

// Every file of a directory (names and bytes), to show that an action wrote nothing there.
std::vector<std::pair<QString, QByteArray>> snapshotDir(const QString& dir);

// Makes a FIFO at path and guards a test that must not block on it: if the code under test is still
// stuck in open() after a few seconds, the guard opens the FIFO's other end, which lets it go, and
// fired() then says the test would have hung.
class FifoGuard {
  public:
    explicit FifoGuard(const QString& path);
    ~FifoGuard();
    // Stops the guard; true when it had to release a blocked open.
    bool fired();

  private:
    QByteArray path_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_;
};

}  // namespace kbtest
