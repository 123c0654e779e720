// Helpers shared by the tests: a temporary folder per test, files as bytes, and CP932 from UTF-8 literals.
#pragma once

#include "platform/core/recordfile.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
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

// For a test of the postal dictionary the set-up builds (yubin.dat) where there is none: skipped, or,
// in the build of the test command (which always makes the dictionary), failed.
#ifdef KB_SHIPPED_DICTIONARY_REQUIRED
#define KB_NO_SHIPPED_DICTIONARY(why) FAIL() << why << " (the test command builds it: see its output)"
#else
#define KB_NO_SHIPPED_DICTIONARY(why) GTEST_SKIP() << why
#endif

namespace kbtest {

// CP932 bytes of a literal.
QByteArray sj(const QString& text);

// CP932 bytes of text lines, each "\n" written as CR LF, as the program's text files hold them.
QByteArray sjLines(const QString& lines);

// Text lines (sjLines) in a buffer open for reading; Device may be a QBuffer that watches its reads.
template <class Device = QBuffer>
struct TextDevice {
    QByteArray bytes;
    Device buffer;
    explicit TextDevice(const QString& lines) : bytes(sjLines(lines)) {
        buffer.setBuffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
    }
};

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

// Ends the test run as failed when it is still alive after the given seconds: for code that used to
// hang or crawl (a FIFO, a line of many megabytes), so that such a fault fails at once instead of
// holding the run until CTest's own time limit.
class Deadline {
  public:
    Deadline(int seconds, std::string what);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

  private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// Answers the next modal dialog: act is called with the dialog once it is the active modal widget. The
// test fails when none appears within the time, or when the guard ends before one appeared (the code
// under test showed no dialog). The dialog must be closed by act; a dialog that would stay open is
// caught by CTest's time limit rather than hanging the run.
class ModalAnswer {
  public:
    explicit ModalAnswer(std::function<void(QWidget*)> act, int withinMs = 5000);
    ~ModalAnswer();
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

  private:
    std::unique_ptr<QTimer> poll_;
    bool answered_ = false;
    bool timedOut_ = false;
};

// Makes a folder or a file read-only while it lives, so that the failed-save paths can be run: a folder
// refuses new files, a file refuses being opened for writing. Root writes whatever the modes say, so for
// root the calling thread also gives up, for the same time, the capabilities that bypass file modes (access
// checks included) and takes them back at the end. why() is empty when writes are refused, otherwise it
// says why this machine cannot refuse them.
class ReadOnly {
  public:
    explicit ReadOnly(const QString& path);
    ~ReadOnly();
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;

    QString why() const { return why_; }

  private:
    struct Capabilities;
    QString path_;
    int oldMode_ = 0;
    std::unique_ptr<Capabilities> dropped_;
    QString why_;
};

// Every write to disk while it lives, in order, as "write NAME", "sync NAME" or "replace NAME" (bare file
// names), through the file-operation observer.
struct FileOpLog final : kb::FileOpObserver {
    QStringList ops;
    FileOpLog();
    ~FileOpLog() override;
    void fileOp(kb::FileOp op, const QString& path) override;

  private:
    kb::FileOpObserver* before_;
};

// text as a UTF-16 file in the byte order given, its byte-order mark first.
QByteArray utf16File(const QString& text, bool littleEndian);

}  // namespace kbtest
