// Build tool: turns a shipped text written as UTF-8 with LF line ends into the program's own form, CP932
// with CR LF line ends, through the program's codec. Fails (and writes nothing) on a character CP932
// cannot hold, so a shipped text never carries a geta mark in place of a character.
#include "platform/core/cp932.h"
#include "platform/core/recordfile.h"

#include <QFile>
#include <QStringDecoder>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE.utf8 TARGET\n", argv[0]);
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(in.readAll());
    if (utf8.hasError()) {
        std::fprintf(stderr, "%s: not UTF-8\n", argv[1]);
        return 1;
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    int replaced = 0;
    const QByteArray bytes = kb::cp932::encode(text, &replaced);
    if (replaced > 0) {
        std::fprintf(stderr, "%s: %d characters have no CP932 form\n", argv[1], replaced);
        return 1;
    }
    const QString error = kb::saveToFile(QString::fromLocal8Bit(argv[2]), bytes);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
