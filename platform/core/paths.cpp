#include "paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <string>
#include <string_view>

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

namespace {

bool isLatinWordChar(char32_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

int utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

}  // namespace

QString fileNamePart(const QString& text, int maxBytes) {
    std::u32string kept;
    bool blankBefore = false;
    for (const char32_t c : text.toStdU32String()) {
        const QChar::Category category = QChar::category(c);
        // toStdU32String leaves a lone surrogate as U+FFFD.
        if (c == 0xFFFD || category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Other_Surrogate)
            continue;
        if (QChar::isSpace(c)) {
            blankBefore = !kept.empty();
            continue;
        }
        if (blankBefore && isLatinWordChar(kept.back()) && isLatinWordChar(c)) kept += U'_';
        blankBefore = false;
        kept += std::u32string_view(U"/\\:*?\"<>|").find(c) == std::u32string_view::npos ? c : U'_';
    }
    const auto dot = [](char32_t c) { return c == U'.'; };
    while (!kept.empty() && dot(kept.front())) kept.erase(kept.begin());
    while (!kept.empty() && dot(kept.back())) kept.pop_back();
    int bytes = 0;
    size_t whole = 0;
    while (whole < kept.size() && bytes + utf8Length(kept[whole]) <= maxBytes)
        bytes += utf8Length(kept[whole++]);
    kept.resize(whole);
    // A cut may leave a dot at the end again.
    while (!kept.empty() && dot(kept.back())) kept.pop_back();
    return QString::fromStdU32String(kept);
}

}  // namespace kb::paths
