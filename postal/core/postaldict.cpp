#include "postal/core/postaldict.h"

#include "platform/core/cp932.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <utility>
#include <vector>

namespace kb::yubin {
namespace {

// "1050011" (or "_1050011") as "105-0011"; empty when it is not seven digits.
QString formatCode(QString digits) {
    if (digits.startsWith(QLatin1Char('_'))) digits.remove(0, 1);
    digits = digits.trimmed();
    if (digits.size() != 7) return {};
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
    return digits.left(3) + QLatin1Char('-') + digits.mid(3);
}

// One line of KEN_ALL.CSV split into its items: quoted items lose their quotes (a doubled quote inside
// stands for one), unquoted items are taken as they stand.
QStringList splitCsvLine(const QString& line) {
    QStringList items;
    QString item;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    item += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                item += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    items << item;
    return items;
}

const QChar openParen(0xFF08);   // （
const QChar closeParen(0xFF09);  // ）

}  // namespace

bool readJsonp(const QByteArray& text, QList<PostalEntry>* entries, QString* error) {
    const qsizetype open = text.indexOf('(');
    const qsizetype close = text.lastIndexOf(')');
    if (open < 0 || close <= open) {
        *error = QStringLiteral("not a JSONP file: no callback(...)");
        return false;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.mid(open + 1, close - open - 1), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isArray()) {
        *error = QStringLiteral("not a JSON array: ") + parse.errorString();
        return false;
    }
    const QJsonArray rows = doc.array();
    for (const QJsonValue& row : rows) {
        const QJsonArray r = row.toArray();
        // Each file also holds a row for its three-digit area ("_105") and the first one a version row
        // ("_000info"): neither is a district.
        const QString key = r.at(0).toString();
        if ((key.size() == 4 && key.startsWith(QLatin1Char('_'))) || key.endsWith(QStringLiteral("info")))
            continue;
        const QString code = formatCode(key);
        if (code.isEmpty() || r.size() < 4) {
            *error = QStringLiteral("an entry without a seven-digit code or an address");
            return false;
        }
        // Prefecture, city, town and, for a business code, its street part; the business's own name
        // (item 5) is no part of an address.
        QString address;
        for (int i = 1; i <= 4 && i < r.size(); ++i) address += r.at(i).toString().trimmed();
        entries->append({code, address});
    }
    return true;
}

QString townPart(const QString& townIn) {
    QString town = townIn.trimmed();
    if (town == QStringLiteral(u"以下に掲載がない場合") ||
        town.endsWith(QStringLiteral(u"の次に番地がくる場合")))
        return {};
    // A trailing note in parentheses (house-number ranges, "その他", "次のビルを除く") is dropped; a
    // floor of a tall building ("（１階）", "（地階・階層不明）") is part of its address.
    if (town.endsWith(closeParen)) {
        const qsizetype open = town.lastIndexOf(openParen);
        if (open >= 0) {
            const QString note = town.mid(open + 1, town.size() - open - 2);
            const QString base = town.left(open);
            if (note == QStringLiteral(u"地階・階層不明")) return base;
            if (note.endsWith(QChar(0x968E)) && !note.contains(QChar(0x3001)))  // 階, no 、
                return base + note;
            return base;
        }
    }
    // An opening parenthesis that was never closed (a damaged split): keep what comes before it.
    const qsizetype open = town.indexOf(openParen);
    return open >= 0 ? town.left(open) : town;
}

KenAllEncoding kenAllEncoding(const QByteArray& bytes) {
    // Text of the operator's files has no control characters but the line ends.
    for (const char c : bytes)
        if ((unsigned char)c < 0x20 && c != '\r' && c != '\n' && c != '\t') return KenAllEncoding::Neither;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    (void)utf8.decode(bytes).operator QString();
    if (!utf8.hasError()) return KenAllEncoding::Utf8;
    if (!cp932::decode(bytes).contains(QChar::ReplacementCharacter)) return KenAllEncoding::Cp932;
    return KenAllEncoding::Neither;
}

namespace {

// "一円" in the town column: the village or town is one district, named by the city column alone. Tagacho
// in Shiga has a district that is really called 一円, and keeps it.
bool wholeMunicipality(const QString& head, const QString& town) {
    return town == QStringLiteral(u"一円") && !head.endsWith(QStringLiteral(u"多賀町"));
}

}  // namespace

bool readKenAll(QIODevice& in, QList<PostalEntry>* entries, QString* error, qint64* steps) {
    QByteArray all = in.readAll();
    const KenAllEncoding encoding = kenAllEncoding(all);
    if (encoding == KenAllEncoding::Neither) {
        *error = QStringLiteral("neither KEN_ALL.CSV (Shift-JIS) nor utf_ken_all.csv (UTF-8) of Japan Post");
        if (all.startsWith("PK\x03\x04")) *error += QStringLiteral(": a ZIP archive, unpack it first");
        return false;
    }
    const bool utf8 = encoding == KenAllEncoding::Utf8;
    if (utf8 && all.startsWith("\xEF\xBB\xBF")) all.remove(0, 3);
    qint64 work = 0;

    // Every record first, with the parentheses its town opens (or, below 0, closes) on balance.
    struct Record {
        QString code, head, town;
        int open = 0;
    };
    std::vector<Record> records;
    int lineNo = 0;
    qsizetype at = 0;
    while (at < all.size()) {
        qsizetype end = all.indexOf('\n', at);
        if (end < 0) end = all.size();
        QByteArray raw = all.mid(at, end - at);
        at = end + 1;
        ++lineNo;
        while (raw.endsWith('\n') || raw.endsWith('\r')) raw.chop(1);
        if (raw.isEmpty()) continue;
        const QStringList items = splitCsvLine(utf8 ? QString::fromUtf8(raw) : cp932::decode(raw));
        const QString code = items.size() >= 9 ? formatCode(items.at(2)) : QString();
        if (items.size() < 9 || code.isEmpty()) {
            *error =
                QStringLiteral("line %1: not a line of the postal code file (15 items, a seven-digit code)")
                    .arg(lineNo);
            return false;
        }
        Record r{code, items.at(6).trimmed() + items.at(7).trimmed(), items.at(8).trimmed()};
        for (const QChar c : std::as_const(r.town)) r.open += c == openParen ? 1 : c == closeParen ? -1 : 0;
        work += r.town.size();
        records.push_back(std::move(r));
    }

    // KEN_ALL.CSV splits a long town over several lines of its code: the line with an unclosed
    // parenthesis and the lines that carry the rest, up to the one that closes it. So a town that
    // opens a parenthesis ends on the first later line of its code where as many have been closed as
    // opened (sum[k] <= sum[i], sum being the running total of the lines' balances); a parenthesis no
    // line of its code closes is damaged, and the lines after it are records of their own.
    // closedBy[i] is that line plus one (or -1), found for every line of a run of one code from its end
    // with a stack of the later sums that are each below all sums between: one push and at most one pop
    // a line, however many lines a parenthesis is left open for.
    const size_t n = records.size();
    std::vector<qint64> sum(n + 1, 0);
    for (size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + records[i].open;
    std::vector<qsizetype> closedBy(n, -1);
    if (!utf8) {
        std::vector<qsizetype> later;
        for (size_t runEnd = n; runEnd > 0;) {
            size_t runStart = runEnd - 1;
            while (runStart > 0 && records[runStart - 1].code == records[runEnd - 1].code) --runStart;
            later.assign(1, qsizetype(runEnd));
            for (size_t k = runEnd; k-- > runStart;) {
                while (!later.empty() && sum[size_t(later.back())] > sum[k]) {
                    later.pop_back();
                    ++work;
                }
                if (records[k].open > 0 && !later.empty()) closedBy[k] = later.back();
                later.push_back(qsizetype(k));
                ++work;
            }
            runEnd = runStart;
        }
    }

    for (size_t i = 0; i < n;) {
        const Record& first = records[i];
        QString town = first.town;
        size_t next = i + 1;
        if (closedBy[i] > 0) {
            for (; next < size_t(closedBy[i]); ++next) town += records[next].town;
            work += qint64(next - i);
        }
        entries->append(
            {first.code, first.head + (wholeMunicipality(first.head, town) ? QString() : townPart(town))});
        i = next;
    }
    if (steps) *steps = work;
    return true;
}

QByteArray writeDictionary(QList<PostalEntry> entries, int* replaced) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PostalEntry& a, const PostalEntry& b) { return a.code < b.code; });
    QByteArray out;
    out.reserve(entries.size() * 40);
    int lost = 0;
    QString code;
    QSet<QString> seen;  // the districts of the current code: a town split into ranges of one code
    for (const PostalEntry& e : entries) {
        if (e.code != code) {
            code = e.code;
            seen.clear();
        }
        if (seen.contains(e.address)) continue;
        seen.insert(e.address);
        const QString line = e.code + QLatin1Char(',') + e.address;
        int n = 0;
        out += cp932::encode(line, &n);
        out += "\r\n";
        lost += n;
    }
    if (replaced) *replaced = lost;
    return out;
}

}  // namespace kb::yubin
