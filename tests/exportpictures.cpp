// Writes the program's painted pictures as PNG files, each also enlarged eight times, for looking at
// them:  exportpictures FOLDER
#include "picturefamilies.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: exportpictures FOLDER\n");
        return 2;
    }
    const QString dir = args[1];
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot create the folder %s\n", qPrintable(dir));
        return 1;
    }
    int failed = 0;
    for (const kbtest::Family& family : kbtest::families()) {
        for (const kbtest::Picture& pic : family) {
            const QString base = QDir(dir).filePath(pic.name);
            if (!pic.image.save(base + QStringLiteral(".png"))) ++failed;
            if (pic.size.width() < 256 &&
                !pic.image.scaled(pic.size * 8).save(base + QStringLiteral("-x8.png")))
                ++failed;
        }
    }
    if (failed) std::fprintf(stderr, "%d pictures could not be written to %s\n", failed, qPrintable(dir));
    return failed ? 1 : 0;
}
