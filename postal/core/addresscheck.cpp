#include "addresscheck.h"

#include "platform/core/cp932.h"
#include "postal/core/postalcode.h"

#include <algorithm>

namespace kb::postal {

QString problemText(Problem problem) {
    switch (problem) {
        case Problem::NotFound:
            return QStringLiteral(u"郵便番号がありません");
        case Problem::Mismatch:
            return QStringLiteral(u"住所と郵便番号が合いません");
        case Problem::MoreDetailed:
            return QStringLiteral(u"より詳しい郵便番号があります");
        case Problem::Missing:
            return QStringLiteral(u"郵便番号が未入力です");
        case Problem::None:
            break;
    }
    return {};
}

namespace {

// One district per code, in code order, as the dictionary spells the first district of each.
QList<District> districtsOf(const Dictionary& d, const std::vector<const Dictionary::Entry*>& entries) {
    std::vector<const Dictionary::Entry*> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto* a, const auto* b) { return a->code < b->code; });
    QList<District> out;
    uint32_t last = UINT32_MAX;
    for (const Dictionary::Entry* e : sorted) {
        if (e->code == last) continue;
        last = e->code;
        out.append({Dictionary::codeText(e->code), d.address(*e)});
    }
    return out;
}

}  // namespace

CheckResult checkAddress(const Dictionary& d, const QString& address) {
    CheckResult r;
    QString rest = address;
    const std::optional<QString> digits = takePostalCode(rest);
    // A code line the boxes cannot read (a digit too few, the hyphen misplaced) is a code the
    // dictionary does not have; the address goes on after it.
    QString unreadable;
    if (!digits) {
        const qsizetype end = rest.indexOf(u'\n');
        const QStringView first = end < 0 ? QStringView(rest) : QStringView(rest).left(end);
        if (looksLikeCodeLine(first)) {
            unreadable = first.trimmed().toString();
            rest = end < 0 ? QString() : rest.mid(end + 1);
        }
    }
    int prefecture = 0;
    const QString key = districtKey(rest, &prefecture);
    const std::vector<const Dictionary::Entry*> found = d.longestDistrict(key, prefecture);
    // The address's own codes: a district's code before the codes of businesses and floors that share
    // its name, which are offered only when the district has none of its own.
    std::vector<const Dictionary::Entry*> own;
    for (const auto* e : found)
        if (!e->blockCut) own.push_back(e);
    if (own.empty()) own = found;
    r.suggestions = districtsOf(d, own);

    if (!unreadable.isEmpty()) {
        r.problem = Problem::NotFound;
        r.bookCode = unreadable;
        return r;
    }
    if (!digits) {
        if (r.suggestions.size() == 1) r.problem = Problem::Missing;
        return r;
    }
    const uint32_t code = digits->toUInt();
    r.bookCode = Dictionary::codeText(code);
    const std::span<const Dictionary::Entry> ofCode = d.ofCode(code);
    if (ofCode.empty()) {
        r.problem = Problem::NotFound;
        return r;
    }
    for (const auto* e : found)
        if (e->code == code) return r;  // one of the code's districts is the address's district
    // The whole city's code, where the address's district has a code of its own.
    const bool cityOnly = std::any_of(ofCode.begin(), ofCode.end(), [&](const Dictionary::Entry& e) {
        return e.wholeCity && (prefecture == 0 || e.prefecture == prefecture) &&
               QStringView(key).startsWith(d.key(e));
    });
    const bool ownCode = std::any_of(own.begin(), own.end(), [](const auto* e) { return !e->wholeCity; });
    if (cityOnly && ownCode) {
        r.problem = Problem::MoreDetailed;
        return r;
    }
    r.problem = Problem::Mismatch;
    // Every district of the code, each once (a district split by block numbers is one district here).
    for (const Dictionary::Entry& e : ofCode) {
        const District district{r.bookCode, d.address(e)};
        if (!r.codeDistricts.contains(district)) r.codeDistricts.append(district);
    }
    return r;
}

QByteArray mendedAddress(const QByteArray& stored, const QString& code) {
    const QByteArray codeLine = cp932::encode(QStringLiteral(u"〒") + code);
    qsizetype end = stored.indexOf("\r\n");
    if (end < 0) end = stored.indexOf('\n');
    const QByteArray first = end < 0 ? stored : stored.left(end);
    // A line aligned by the card keeps its indent code (byte 08 and the count).
    const qsizetype indent = first.startsWith('\x08') && first.size() >= 2 ? 2 : 0;
    const QString line = cp932::decode(first.mid(indent));
    if (postalCodeOfLine(line) || looksLikeCodeLine(line))
        return first.left(indent) + codeLine + stored.mid(first.size());
    const bool empty = stored.count(' ') == stored.size();
    return empty ? codeLine : codeLine + "\r\n" + stored;
}

}  // namespace kb::postal
