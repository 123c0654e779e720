// Helpers shared by the tests: a temporary folder per test, files as bytes, and CP932 from UTF-8 literals.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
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

}  // namespace kbtest
