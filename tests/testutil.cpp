#include "testutil.h"

#include "platform/core/cp932.h"

#include <QFile>

namespace kbtest {

QByteArray sj(const QString& text) {
    return kb::cp932::encode(text);
}

QByteArray sjLines(const QString& lines) {
    return kb::cp932::encode(QString(lines).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QByteArray words(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    }
    return out;
}

std::vector<int> wordsOf(const QByteArray& bytes) {
    std::vector<int> out;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(int16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    return out;
}

}  // namespace kbtest
