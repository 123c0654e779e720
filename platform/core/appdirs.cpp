#include "appdirs.h"

#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kb {

QString programDir(const QString& executableDir, const QString& configDir) {
    const QFileInfo exe(executableDir);
    // An installed copy (bin/ beside share/kaedebox/) keeps its settings per user, even when it could
    // write beside the executable (run by root, /usr/bin is writable).
    const bool installed =
        QFileInfo(paths::withSeparator(executableDir) + QStringLiteral("../share/kaedebox")).isDir();
    if (configDir.isEmpty() || (!installed && exe.isDir() && exe.isWritable()))
        return paths::withSeparator(executableDir);
    QDir().mkpath(configDir);
    return paths::withSeparator(configDir);
}

QString programDir() {
    return programDir(QCoreApplication::applicationDirPath(),
                      QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

SingleInstance::SingleInstance(const QString& dir)
    : lock_(paths::withSeparator(dir) + QStringLiteral("SUMIKADO.LCK")) {
    // No age limit: the program holds the lock for its whole run, however long, and a lock whose
    // process has ended is stale whatever its age.
    lock_.setStaleLockTime(0);
}

bool SingleInstance::tryLock() {
    return lock_.isLocked() || lock_.tryLock(0);
}

}  // namespace kb
