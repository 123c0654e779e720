#include "fontnames.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace kb::fontnames {

QString installedFamily(const QString& name) {
    if (name.isEmpty()) return {};
    const QStringList families = QFontDatabase::families();
    if (families.contains(name)) return name;
    for (const QString& family : families)
        if (family.compare(name, Qt::CaseInsensitive) == 0) return family;
    // Another name of an installed family: the database knows it, and a font asked for by it resolves to
    // the family it stands for. A name the database does not know is never matched by the font engine's
    // fallback face.
    if (!QFontDatabase::hasFamily(name)) return {};
    QFont font(name);
    font.setStyleStrategy(QFont::NoFontMerging);
    const QString resolved = QFontInfo(font).family();
    return families.contains(resolved) ? resolved : QString();
}

bool sameFace(const QString& a, const QString& b) {
    if (a == b) return true;
    const bool verticalA = a.startsWith(u'@'), verticalB = b.startsWith(u'@');
    if (verticalA != verticalB) return false;
    const QString familyA = installedFamily(verticalA ? a.mid(1) : a);
    return !familyA.isEmpty() && familyA == installedFamily(verticalB ? b.mid(1) : b);
}

}  // namespace kb::fontnames
