#include "appdirs.h"

#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kb {

QString programDir(const QString& executableDir, const QString& configDir) {
    const QFileInfo exe(executableDir);
    if (configDir.isEmpty() || (exe.isDir() && exe.isWritable())) return paths::withSeparator(executableDir);
    QDir().mkpath(configDir);
    return paths::withSeparator(configDir);
}

QString programDir() {
    return programDir(QCoreApplication::applicationDirPath(),
                      QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

QStringList shippedFileDirs(const QString& inidir) {
    QStringList dirs;
    auto add = [&dirs](const QString& dir) {
        if (dir.isEmpty()) return;
        const QString d = paths::withSeparator(QDir::cleanPath(dir));
        if (!dirs.contains(d)) dirs << d;
    };
    add(inidir);
    const QString exeDir = QCoreApplication::applicationDirPath();
    add(exeDir);
    if (!exeDir.isEmpty()) add(exeDir + QStringLiteral("/../share/kaedebox"));
    for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::AppDataLocation)) add(d);
    return dirs;
}

QString findShippedFile(const QString& inidir, const QString& name) {
    for (const QString& dir : shippedFileDirs(inidir)) {
        const QString found = paths::findInDir(dir, name);
        if (!found.isEmpty()) return found;
    }
    return {};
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
