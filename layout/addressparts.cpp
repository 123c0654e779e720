#include "addressparts.h"

#include "textmetrics.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kb::autolayout {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\u3000' || c == u'\t';
}

int digitValue(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'０' && c <= u'９') return c.unicode() - u'０';
    return -1;
}

bool isDigit(QChar c) {
    return digitValue(c) >= 0;
}

bool isKanjiNumeral(QChar c) {
    return QStringView(u"〇一二三四五六七八九十百千").contains(c);
}

bool isHyphen(QChar c) {
    return QStringView(u"-－−‐ー").contains(c);
}

bool isKatakana(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x30A1 && u <= 0x30FA) || u == 0x30FC || (u >= 0xFF66 && u <= 0xFF9F);
}

bool isLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= 0xFF21 && u <= 0xFF3A) ||
           (u >= 0xFF41 && u <= 0xFF5A);
}

bool isHiragana(QChar c) {
    return c.unicode() >= 0x3041 && c.unicode() <= 0x3096;
}

bool isKanji(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || u == u'々' || u == u'ヶ';
}

// The suffixes a block number is written with, longest first.
constexpr const char16_t* kSuffixes[] = {u"丁目", u"番地", u"号室", u"地割", u"番",
                                         u"号",   u"階",   u"条",   u"線"};

// How a block number ends: what may follow it as a building.
enum class Ending { None, Number, Choume, Open };

// Reads a number at i (a run of digits, or of kanji numerals followed by a suffix, or anywhere in a
// chain: 二番八) and its suffix; the index after it, or i when there is none. digits tells whether the
// chain held an arabic digit.
qsizetype readNumber(const QString& s, qsizetype i, bool* digits, Ending* ending, bool inChain = false) {
    qsizetype j = i;
    bool arabic = false;
    if (j < s.size() && isDigit(s[j])) {
        while (j < s.size() && isDigit(s[j])) ++j;
        arabic = true;
    } else if (j < s.size() && isKanjiNumeral(s[j])) {
        while (j < s.size() && isKanjiNumeral(s[j])) ++j;
    } else {
        return i;
    }
    for (const char16_t* suffix : kSuffixes) {
        const QStringView sv(suffix);
        if (QStringView(s).mid(j).startsWith(sv)) {
            *digits = *digits || arabic;
            *ending = sv == u"丁目"                                   ? Ending::Choume
                      : (sv == u"条" || sv == u"線" || sv == u"地割") ? Ending::Open
                                                                      : Ending::Number;
            return j + sv.size();
        }
    }
    // Kanji numerals without a suffix are a word (八王子, 九段), not a number.
    if (!arabic && !inChain) return i;
    *digits = *digits || arabic;
    *ending = Ending::Number;
    return j;
}

}  // namespace

QString trimBlanks(const QString& text) {
    qsizetype a = 0, b = text.size();
    while (a < b && isBlank(text[a])) ++a;
    while (b > a && isBlank(text[b - 1])) --b;
    return text.mid(a, b - a);
}

QStringList typedLines(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines;
    for (const QString& line : t.split(u'\n')) {
        const QString trimmed = trimBlanks(line);
        if (!trimmed.isEmpty()) lines << trimmed;
    }
    return lines;
}

QStringList addressParts(const QString& line) {
    const QString s = trimBlanks(line);
    qsizetype i = 0;
    while (i < s.size()) {
        bool digits = false;
        Ending ending = Ending::None;
        qsizetype end = readNumber(s, i, &digits, &ending);
        if (end == i) {
            ++i;
            continue;
        }
        int numbers = 1;
        // The chain: numbers joined by hyphens or の, or following straight on a suffix (2丁目1番地).
        for (;;) {
            qsizetype next = end;
            if (next < s.size() && (isHyphen(s[next]) || s[next] == u'の' || s[next] == u'ノ')) ++next;
            bool d = digits;
            Ending e = ending;
            // Kanji numerals join a chain after a joiner or a suffix, not straight after digits (1-1千代田).
            const bool joined = next > end || (end > 0 && !isDigit(s[end - 1]));
            const qsizetype after = readNumber(s, next, &d, &e, joined);
            if (after == next) break;
            digits = d;
            ending = e;
            end = after;
            ++numbers;
        }
        // Kanji numerals alone make a block number only as a chain (四丁目二番八号, not 三番町).
        if (digits || numbers >= 2) {
            qsizetype k = end;
            while (k < s.size() && isBlank(s[k])) ++k;
            if (k < s.size()) {
                const QChar c = s[k];
                const bool building = (ending == Ending::Number &&
                                       (isKatakana(c) || isLetter(c) || isKanji(c) || isHiragana(c))) ||
                                      (ending == Ending::Choume && (isKatakana(c) || isLetter(c)));
                if (building) return {trimBlanks(s.left(end)), trimBlanks(s.mid(k))};
            }
        }
        i = end;
    }
    return {s};
}

QStringList addressColumns(const QStringList& lines) {
    if (lines.size() == 1) return addressParts(lines.front());
    return lines;
}

NameLine splitName(const QString& line, bool honorific) {
    static const QStringList titles{u"御中"_s, u"先生"_s, u"各位"_s, u"ちゃん"_s, u"くん"_s,
                                    u"さん"_s, u"様"_s,   u"殿"_s,   u"君"_s};
    NameLine n;
    n.name = trimBlanks(line);
    for (const QString& t : titles) {
        if (n.name.size() > t.size() && n.name.endsWith(t)) {
            n.title = t;
            n.name = trimBlanks(n.name.chopped(t.size()));
            break;
        }
    }
    if (n.title.isEmpty() && honorific) n.title = QStringLiteral(u"様");
    for (qsizetype i = 0; i < n.name.size(); ++i) {
        if (!isBlank(n.name[i])) continue;
        qsizetype j = i;
        while (j < n.name.size() && isBlank(n.name[j])) ++j;
        // One blank between surname and given name, the first typed (blanks typed to line names up
        // by hand are not needed any more).
        n.name.remove(i + 1, j - i - 1);
        n.given = i + 1;
        break;
    }
    return n;
}

namespace {

QString tensForm(int n) {
    static const QString kanji = QStringLiteral(u"〇一二三四五六七八九");
    if (n == 0) return kanji.left(1);
    static const QString units = QStringLiteral(u"千百十");
    QString out;
    const int places[] = {1000, 100, 10};
    for (int p = 0; p < 3; ++p) {
        const int d = n / places[p] % 10;
        if (d == 0) continue;
        if (d > 1) out += kanji[d];
        out += units[p];
    }
    if (n % 10) out += kanji[n % 10];
    return out;
}

}  // namespace

QString kanjiTens(const QString& text) {
    static const QString kanji = QStringLiteral(u"〇一二三四五六七八九");
    // A hyphen between two digits across a line end (where a box wrapped a column) is a joiner too.
    const auto lineEnd = [](QChar c) { return c == u'\r' || c == u'\n'; };
    const auto digitBefore = [&](qsizetype k) {
        while (--k >= 0 && lineEnd(text[k])) {
        }
        return k >= 0 && isDigit(text[k]);
    };
    const auto digitAfter = [&](qsizetype k) {
        while (++k < text.size() && lineEnd(text[k])) {
        }
        return k < text.size() && isDigit(text[k]);
    };
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isDigit(text[i])) {
            out += isHyphen(text[i]) && digitBefore(i) && digitAfter(i) ? QChar(u'ー') : text[i];
            ++i;
            continue;
        }
        // A chain of digit runs joined by single hyphens.
        std::vector<std::pair<qsizetype, qsizetype>> runs;
        qsizetype j = i;
        for (;;) {
            const qsizetype start = j;
            while (j < text.size() && isDigit(text[j])) ++j;
            runs.emplace_back(start, j);
            if (j + 1 < text.size() && isHyphen(text[j]) && isDigit(text[j + 1])) {
                ++j;
                continue;
            }
            break;
        }
        qsizetype before = i;
        while (before > 0 && isBlank(text[before - 1])) --before;
        bool digitByDigit = before > 0 && text[before - 1] == u'〒';
        for (const auto& [a, b] : runs)
            if (b - a > 4 || (b - a > 1 && digitValue(text[a]) == 0)) digitByDigit = true;
        for (size_t r = 0; r < runs.size(); ++r) {
            const auto [a, b] = runs[r];
            if (r > 0) out += u'ー';
            if (digitByDigit) {
                for (qsizetype k = a; k < b; ++k) out += kanji[digitValue(text[k])];
            } else {
                int n = 0;
                for (qsizetype k = a; k < b; ++k) n = n * 10 + digitValue(text[k]);
                out += tensForm(n);
            }
        }
        i = j;
    }
    return out;
}

std::vector<ColumnPiece> columnPieces(const QString& text, bool pairs) {
    std::vector<ColumnPiece> pieces;
    auto add = [&](const QString& t, bool pair) {
        if (t.isEmpty()) return;
        if (!pair && !pieces.empty() && !pieces.back().pair)
            pieces.back().text += t;
        else
            pieces.push_back({t, pair});
    };
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype j = i;
        while (j < text.size() && isDigit(text[j])) ++j;
        if (j == i) {
            add(text.mid(i, 1), false);
            ++i;
            continue;
        }
        if (pairs && j - i == 2) {
            QString two;
            for (qsizetype k = i; k < j; ++k) two += QChar(u'0' + digitValue(text[k]));
            add(two, true);
        } else {
            add(text.mid(i, j - i), false);
        }
        i = j;
    }
    return pieces;
}

}  // namespace kb::autolayout
