/*
 * Stateless string checks that never look at the disk. isAcceptedName chooses between the two name
 * rules, which measure differently: isValidShortName counts code points, isFileSystemName counts
 * encoded bytes.
 */
#include "filenames.h"

#include <QFile>
#include <QList>
#include <QRegularExpression>

namespace kb {

namespace {

constexpr QStringView forbiddenChars = u":\\*?,;/><";

}  // namespace

bool isValidShortName(const QString& name) {
    // Characters, not UTF-16 units: a name may hold a character outside the BMP.
    const QList<uint> chars = name.toUcs4();
    const qsizetype dot = chars.indexOf(uint(u'.'));
    if (dot < 0 && chars.size() > 8) return false;
    if (dot > 8) return false;
    // NENGA25.DAD has its dot at 7 and 11 characters, so 11 - 7 - 1 = 3 passes; a.b.cd leaves 4
    // after its first dot and fails.
    if (dot >= 0 && chars.size() - dot - 1 > 3) return false;
    for (QChar c : forbiddenChars) {
        if (name.contains(c)) return false;
    }
    return true;
}

bool isFileSystemName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    if (name.contains(u'/') || name.contains(QChar(0))) return false;
    return QFile::encodeName(name).size() <= 255;
}

bool isAcceptedName(const QString& name, const QString& pattern) {
    // The text files a conversion reads or writes: comma-separated text and vCard contacts.
    bool text = false;
    // Pattern and name must agree on the same ending: x.vcf typed under "*.csv" falls back to the
    // short-name rule.
    for (const QString& ending : {QStringLiteral(".csv"), QStringLiteral(".vcf")})
        text = text || (pattern.compare(u'*' + ending, Qt::CaseInsensitive) == 0 &&
                        name.endsWith(ending, Qt::CaseInsensitive));
    return text ? isFileSystemName(name) : isValidShortName(name);
}

QString fileKindLabel(const QString& name) {
    const QList<uint> chars = name.toUcs4();
    if (chars.size() <= 3) return {};
    // The size check above keeps this start inside the list; four code points are the dot and
    // three letters.
    const QString ending =
        QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()) + chars.size() - 4, 4)
            .toLower();
    if (ending == u".myd") return QStringLiteral(u"差出人住所データ");
    if (ending == u".csv") return QStringLiteral(u"ＣＳＶ形式データ");
    if (ending == u".dad") return QStringLiteral(u"住所録親データ");
    if (ending == u".gad") return QStringLiteral(u"住所録子(Group)データ");
    return {};
}

bool matchesFilePattern(const QString& fileName, const QString& pattern) {
    const QStringList parts = pattern.split(u';', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QString wildcard = part.trimmed();
        if (wildcard.isEmpty()) continue;
        // fromWildcard anchors the expression, so the whole name must match, not a part of it.
        if (QRegularExpression::fromWildcard(wildcard, Qt::CaseInsensitive).match(fileName).hasMatch())
            return true;
    }
    return false;
}

QString volumeRootOf(const QString& path, const QStringList& roots) {
    QString best;
    for (const QString& root : roots) {
        // The added slash stops /mnt/a from claiming /mnt/ab. "/" is tested apart because it would
        // become "//". For /mnt/usb/x, both "/" and /mnt/usb contain the path and the longer one
        // wins.
        const bool contains = root == u"/" || path == root || path.startsWith(root + u'/');
        if (contains && root.size() > best.size()) best = root;
    }
    return best;
}

}  // namespace kb
