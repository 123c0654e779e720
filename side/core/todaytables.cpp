#include "todaytables.h"

#include "calendar/holidays.h"
#include "calendar/solarterms.h"
#include "platform/core/cp932.h"
#include "platform/core/numbers.h"
#include "platform/core/textlines.h"

#include <algorithm>
#include <cmath>

namespace kb::today {

namespace {

QString ltrim(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ') ++i;
    return s.mid(i);
}

bool isTwoDigits(const QString& s) {
    return s.size() >= 2 && s[0].isDigit() && s[1].isDigit();
}

}  // namespace

std::optional<QString> readTableLine(QIODevice& in, bool* cut) {
    // A line longer than the viewer can show keeps its beginning; the rest is skipped unread.
    const auto read = readShownLine(in, cut);
    if (!read) return std::nullopt;
    QByteArray line = *read;
    const qsizetype eof = line.indexOf('\x1a');
    if (eof >= 0) {
        // Nothing after the mark is text; later reads see the end at once.
        in.seek(in.size());
        line.truncate(eof);
        if (line.isEmpty()) return std::nullopt;
    }
    if (line.endsWith('\n')) line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    return cp932::decode(line);
}

std::optional<QString> keyYear(const QString& key) {
    QString k = key;
    k.remove(u' ');
    QString sign;
    if (k.startsWith(u"AD")) {
        k.remove(0, 2);
    } else if (k.startsWith(u"BC")) {
        k.remove(0, 2);
        sign = QStringLiteral("-");
    }
    const qsizetype slash = k.indexOf(u'/');
    if (slash < 0) return std::nullopt;
    return sign + k.left(slash);
}

HistoryResult readHistory(QIODevice& in, const QString& dd, const std::function<void()>& afterLine) {
    HistoryResult r;
    while (const auto line = readTableLine(in, &r.cut)) {
        const qsizetype blank = line->indexOf(u' ');
        if (blank < 0) {
            r.damaged = true;
            return r;
        }
        const QString key = line->left(blank);
        const QString rest = ltrim(line->mid(blank + 1));
        const QString day = key.right(2);
        if (day == dd) {
            const auto year = keyYear(key);
            if (!year) {
                r.damaged = true;
                return r;
            }
            const QChar kind = rest.isEmpty() ? QChar() : rest[0];
            const QString text = ltrim(rest.mid(2));
            if (kind == u'e' || kind == u'E') {
                r.events << *year + QStringLiteral(u"年: ") + text;
            } else if (kind == u'b' || kind == u'B') {
                const qsizetype gap = text.indexOf(u' ');
                if (gap < 0) {
                    r.damaged = true;
                    return r;
                }
                const QString died = text.left(gap);
                const QString person = ltrim(text.mid(gap + 1));
                r.births << *year + QStringLiteral(u"年: ") + person + QStringLiteral(u"(没年：") + died +
                                u')';
            }
        } else if (day > dd) {
            return r;  // the table is in day order: the day is over
        }
        if (afterLine) afterLine();
    }
    return r;
}

QString readEvents(QIODevice& in, bool* cut) {
    QString text;
    while (const auto line = readTableLine(in, cut)) text += QStringLiteral("  ") + *line + u'\n';
    return text;
}

std::optional<QString> readFlower(QIODevice& in, const QString& mm, const QString& dd) {
    bool inMonth = false;
    while (const auto line = readTableLine(in)) {
        if (!line->startsWith(mm)) {
            // The lines of a month come together: a line of another month after them ends the month,
            // so a day the month lacks never shows the same day of the next month.
            if (inMonth && isTwoDigits(*line)) return std::nullopt;
            continue;
        }
        inMonth = true;
        if (line->size() < 5) continue;
        const QString dayAndFlower = ltrim(line->mid(3));
        if (dayAndFlower.startsWith(dd)) return ltrim(dayAndFlower.mid(3));
    }
    return std::nullopt;
}

std::optional<EraTable> EraTable::read(QIODevice& in) {
    EraTable t;
    while (const auto line = readTableLine(in)) {
        if (line->trimmed().isEmpty()) continue;
        const qsizetype blank = line->indexOf(u' ');
        if (blank < 0) return std::nullopt;
        bool ok = false;
        const double first = classicVal(line->mid(blank + 1), &ok);
        if (!ok) return std::nullopt;
        t.eras_.push_back({line->left(blank + 1), first});
    }
    if (t.eras_.empty()) return std::nullopt;
    return t;
}

QString EraTable::caption(double year) const {
    const Era* found = nullptr;
    for (const Era& e : eras_) {
        if (year < e.first) break;
        found = &e;
    }
    if (found) return found->name + classicNumber(year - found->first + 1) + u'年';
    return QStringLiteral(u"大化以前") + classicNumber(eras_.front().first - year) + u'年';
}

double entryYear(const QString& text) {
    const double v = std::nearbyint(classicVal(text));
    return std::isfinite(v) ? v : 0;
}

namespace {

QString weekday(const QDate& date) {
    static const char16_t* const names[] = {u"月", u"火", u"水", u"木", u"金", u"土", u"日"};
    return QString::fromUtf16(names[date.dayOfWeek() - 1]);
}

QString termCaption(int index) {
    return calendar::solarTermName(index) + QStringLiteral(u"（二十四節気");
}

}  // namespace

QStringList calendarDay(const QDate& date) {
    QStringList out;
    if (!date.isValid()) return out;
    const QString year = QStringLiteral(u"%1年: ").arg(date.year());
    if (const QString holiday = calendar::holidayName(date); !holiday.isEmpty()) out << year + holiday;
    if (const int term = calendar::solarTermOn(date); term >= 0) {
        // To the nearest minute, as the almanacs give the moments; not past the day's end, which would
        // name the next day's midnight on this day.
        const QTime exact = calendar::solarTerm(date.year(), term).time();
        const QTime at = exact.secsTo(QTime(23, 59, 30)) < 0 ? QTime(23, 59) : exact.addSecs(30);
        out << year + termCaption(term) + QStringLiteral(u"，%1時%2分）").arg(at.hour()).arg(at.minute());
    }
    return out;
}

QString calendarMonth(int year, int month) {
    struct Line {
        QDate date;
        QString text;
    };
    std::vector<Line> lines;
    for (const calendar::Holiday& h : calendar::holidays(year))
        if (h.date.month() == month) lines.push_back({h.date, h.name});
    for (const auto& [date, index] : calendar::solarTerms(year))
        if (date.month() == month) lines.push_back({date, termCaption(index) + u'）'});
    // A holiday before the term of its day (春分の日, 春分).
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.date < b.date; });
    QString out;
    for (const Line& l : lines)
        out += QStringLiteral(u"  %1日(%2) ").arg(l.date.day()).arg(weekday(l.date)) + l.text + u'\n';
    return out;
}

}  // namespace kb::today
