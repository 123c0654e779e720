#include "paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace kb::paths {

QString withSeparator(const QString& dir) {
    if (dir.isEmpty() || dir.endsWith(separator)) return dir;
    return dir + separator;
}

QString directoryPart(const QString& path) {
    const qsizetype i = path.lastIndexOf(separator);
    return i < 0 ? QString() : path.left(i + 1);
}

QString namePart(const QString& path) {
    const qsizetype i = path.lastIndexOf(separator);
    return i < 0 ? path : path.mid(i + 1);
}

bool isBareName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u"..";
}

QString upperName(const QString& path) {
    return directoryPart(path) + namePart(path).toUpper();
}

QString withExtension(const QString& name, const QString& ext) {
    const qsizetype dot = name.indexOf(u'.');
    return (dot < 0 ? name + u'.' : name.left(dot + 1)) + ext;
}

QString findInDir(const QString& dir, const QString& name) {
    if (!isBareName(name)) return {};
    const QString exact = withSeparator(dir) + name;
    QFileInfo fi(exact);
    if (fi.exists() && !fi.isDir()) return exact;
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0) return withSeparator(dir) + e;
    }
    return {};
}

PathKind kindOf(const QString& path) {
    if (path.isEmpty()) return PathKind::Missing;
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) == 0) return S_ISREG(st.st_mode) ? PathKind::Regular : PathKind::Other;
    // stat fails for a dangling link or a loop of links, where lstat still finds the link itself.
    return ::lstat(native.constData(), &st) == 0 ? PathKind::Other : PathKind::Missing;
}

QString resolveInDir(const QString& dir, const QString& name) {
    const QString found = findInDir(dir, name);
    return found.isEmpty() ? withSeparator(dir) + name : found;
}

}  // namespace kb::paths
