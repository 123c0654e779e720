#include "fuzzmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kbfuzz {

namespace {
QCoreApplication* app = nullptr;
QTemporaryDir* folder = nullptr;
}  // namespace

void init(int* argc, char*** argv) {
    if (app) return;
    app = new QCoreApplication(*argc, *argv);
    const QString shm = QStringLiteral("/dev/shm");
    folder =
        QDir(shm).exists() ? new QTemporaryDir(shm + QStringLiteral("/kbfuzz-XXXXXX")) : new QTemporaryDir();
}

QString dir() {
    return folder->path() + u'/';
}

void put(const QString& name, const QByteArray& bytes) {
    QFile f(dir() + name);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

}  // namespace kbfuzz
