#include "fontnames.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <fontconfig/fontconfig.h>

namespace kb::fontnames {

namespace {

// The one listed family that the fonts carrying the name also go by (IPAMincho is listed as "IPA明朝" under
// a Japanese locale), read from fontconfig's list without loading a face; empty when no font carries the
// name or its fonts go by more than one listed family.
QString listedNameOfFonts(const QString& name, const QStringList& families) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.toUtf8().constData()));
    FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = wanted ? FcFontList(nullptr, pattern, wanted) : nullptr;
    QString found;
    bool several = false;
    for (int i = 0; fonts && i < fonts->nfont && !several; ++i) {
        FcChar8* alias = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &alias) == FcResultMatch; ++n) {
            const QString family = QString::fromUtf8(reinterpret_cast<const char*>(alias));
            if (!families.contains(family) || family == found) continue;
            several = !found.isEmpty();
            found = family;
        }
    }
    if (fonts) FcFontSetDestroy(fonts);
    if (wanted) FcObjectSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return several ? QString() : found;
}

}  // namespace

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
    if (const QString listed = listedNameOfFonts(name, families); !listed.isEmpty()) return listed;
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

bool isGothicName(const QString& name) {
    for (const QString& word : {QStringLiteral("gothic"), QStringLiteral("sans"), QStringLiteral(u"ゴシック"),
                                QStringLiteral("kaku"), QStringLiteral(u"角")})
        if (name.contains(word, Qt::CaseInsensitive)) return true;
    return false;
}

namespace {

// fontconfig's first choice for the pattern, when it covers Japanese and the font database lists it.
QString matchJapanese(const char* pattern) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return {};
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match) return {};
    QString family;
    FcChar8* name = nullptr;
    FcLangSet* langs = nullptr;
    // fontconfig always answers with some face: only one that holds Japanese stands in for a Japanese one.
    if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch &&
        FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
        FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang)
        family = installedFamily(QString::fromUtf8(reinterpret_cast<const char*>(name)));
    FcPatternDestroy(match);
    return family;
}

}  // namespace

QString japaneseFallback(const QString& face) {
    if (isGothicName(face)) {
        static const QString sans = matchJapanese("sans-serif:lang=ja");
        return sans;
    }
    static const QString serif = matchJapanese("serif:lang=ja");
    return serif;
}

}  // namespace kb::fontnames
