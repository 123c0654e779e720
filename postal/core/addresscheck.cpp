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
    // Every line the address begins with, a business's own code among them: the code of any fits it.
    const std::vector<const Dictionary::Entry*> found = d.longestDistrict(key, prefecture);
    // The district the address names, which the suggestions come from: never a business's code. A Kyoto
    // address whose streets leave it at the ward alone may name its district after them.
    std::vector<const Dictionary::Entry*> district =
        d.longestDistrict(key, prefecture, Dictionary::DistrictsOnly);
    if (district.empty() || district.front()->wholeCity) {
        std::vector<const Dictionary::Entry*> after = d.districtAfterStreets(key, prefecture);
        if (!after.empty()) district = std::move(after);
    }
    // The address's own codes: a district's code before the codes of floors and of districts named with
    // numbers that share its name (霞が関ビル１階 after 霞が関ビル), which are offered when the district
    // has none of its own, or when it has only the whole city's and the address goes on after the city
    // (長沼町１区 before 長沼町).
    const auto pick = [&](bool numbered) {
        std::vector<const Dictionary::Entry*> out;
        std::copy_if(district.begin(), district.end(), std::back_inserter(out),
                     [&](const auto* e) { return e->blockCut == numbered; });
        return out;
    };
    std::vector<const Dictionary::Entry*> own = pick(false);
    const bool onlyTheCity = std::all_of(own.begin(), own.end(), [](const auto* e) { return e->wholeCity; });
    if (own.empty() || (onlyTheCity && district.front()->keyLen < key.size())) {
        std::vector<const Dictionary::Entry*> numbered = pick(true);
        if (!numbered.empty()) own = std::move(numbered);
    }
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
    // One of the code's districts is the address's district (or the business the address is).
    const auto hasCode = [&](const std::vector<const Dictionary::Entry*>& entries) {
        return std::any_of(entries.begin(), entries.end(), [&](const auto* e) { return e->code == code; });
    };
    if (hasCode(found) || hasCode(district)) return r;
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
        const District named{r.bookCode, d.address(e)};
        if (!r.codeDistricts.contains(named)) r.codeDistricts.append(named);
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
