// Helpers shared by the tests: a temporary folder per test, files as bytes, and CP932 from UTF-8 literals.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <initializer_list>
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

}  // namespace kbtest
