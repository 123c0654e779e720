// The holiday rules, year by year as the law and its amendments gave them.
#include "calendar/holidays.h"

#include "calendar/solarterms.h"

#include <algorithm>
#include <array>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace kb::calendar {

namespace {

const QDate kLawInForce(1948, 7, 20);
const QDate kSubstituteInForce(1973, 4, 12);  // 振替休日: the next day
const QDate kNextFreeDayInForce(2007, 1, 1);  // 振替休日: the next day that is no holiday
const QDate kSandwichInForce(1985, 12, 27);   // 国民の休日

QDate nthMonday(int year, int month, int n) {
    const QDate first(year, month, 1);
    return first.addDays((8 - first.dayOfWeek()) % 7 + 7 * (n - 1));
}

// A floor, not a truncation, also for negative numerators.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// floor(c + 0.242194 (year - 1980) - floor((year - 1980) / 4)), c in millionths of a day so that the sum
// is exact. The leap-year term steps down at each leap year before 1980 as after it. The published form
// for 1900-1979 writes it as [(year - 1983) / 4] meaning a division that truncates toward zero, which is
// the same number; read as a floor it would put 春分の日 a day late in three years of four (1957: the
// 22nd, where 21 March was the holiday).
int approximatedDay(int year, std::int64_t c) {
    const std::int64_t v = c + 242194LL * (year - 1980) - floorDiv(year - 1980, 4) * 1000000;
    return int(floorDiv(v, 1000000));
}

QDate vernalEquinox(int year) {
    if (year <= kLastApproximatedYear) return QDate(year, 3, vernalEquinoxDay(year));
    return solarTerm(year, kShunbun).date();
}

QDate autumnalEquinox(int year) {
    if (year <= kLastApproximatedYear) return QDate(year, 9, autumnalEquinoxDay(year));
    return solarTerm(year, kShubun).date();
}

// The 国民の祝日 of year (the one-off ceremony days among them, since the days off are reckoned from
// them alike), in date order.
std::vector<Holiday> nationalHolidays(int y) {
    std::vector<Holiday> out;
    const auto add = [&](QDate date, const QString& name) { out.push_back({date, name}); };
    const auto on = [y](int month, int day) { return QDate(y, month, day); };

    add(on(1, 1), u"元日"_s);
    add(y <= 1999 ? on(1, 15) : nthMonday(y, 1, 2), u"成人の日"_s);
    if (y >= 1967) add(on(2, 11), u"建国記念の日"_s);
    if (y >= 2020) add(on(2, 23), u"天皇誕生日"_s);
    add(vernalEquinox(y), u"春分の日"_s);
    add(on(4, 29), y <= 1988 ? u"天皇誕生日"_s : y <= 2006 ? u"みどりの日"_s : u"昭和の日"_s);
    add(on(5, 3), u"憲法記念日"_s);
    if (y >= 2007) add(on(5, 4), u"みどりの日"_s);
    add(on(5, 5), u"こどもの日"_s);
    // The Olympic years moved 海の日, スポーツの日 and 山の日 to the days of the opening and the closing.
    if (y == 2020) {
        add(on(7, 23), u"海の日"_s);
        add(on(7, 24), u"スポーツの日"_s);
        add(on(8, 10), u"山の日"_s);
    } else if (y == 2021) {
        add(on(7, 22), u"海の日"_s);
        add(on(7, 23), u"スポーツの日"_s);
        add(on(8, 8), u"山の日"_s);
    } else {
        if (y >= 2003)
            add(nthMonday(y, 7, 3), u"海の日"_s);
        else if (y >= 1996)
            add(on(7, 20), u"海の日"_s);
        if (y >= 2016) add(on(8, 11), u"山の日"_s);
    }
    if (y >= 2003)
        add(nthMonday(y, 9, 3), u"敬老の日"_s);
    else if (y >= 1966)
        add(on(9, 15), u"敬老の日"_s);
    add(autumnalEquinox(y), u"秋分の日"_s);
    if (y >= 1966 && y <= 1999)
        add(on(10, 10), u"体育の日"_s);
    else if (y >= 2000 && y <= 2019)
        add(nthMonday(y, 10, 2), u"体育の日"_s);
    else if (y >= 2022)
        add(nthMonday(y, 10, 2), u"スポーツの日"_s);
    add(on(11, 3), u"文化の日"_s);
    add(on(11, 23), u"勤労感謝の日"_s);
    if (y >= 1989 && y <= 2018) add(on(12, 23), u"天皇誕生日"_s);

    // The days of the imperial ceremonies, each made a holiday by a law of its own.
    static const struct {
        QDate date;
        const char16_t* name;
    } ceremonies[] = {
        {QDate(1959, 4, 10), u"皇太子明仁親王の結婚の儀"},
        {QDate(1989, 2, 24), u"昭和天皇の大喪の礼"},
        {QDate(1990, 11, 12), u"即位礼正殿の儀"},
        {QDate(1993, 6, 9), u"皇太子徳仁親王の結婚の儀"},
        {QDate(2019, 5, 1), u"天皇の即位の日"},
        {QDate(2019, 10, 22), u"即位礼正殿の儀"},
    };
    for (const auto& c : ceremonies)
        if (c.date.year() == y) add(c.date, QString::fromUtf16(c.name));

    std::sort(out.begin(), out.end(), [](const Holiday& a, const Holiday& b) { return a.date < b.date; });
    // Before the law took effect in 1948 there were no such holidays.
    std::erase_if(out, [](const Holiday& h) { return h.date < kLawInForce; });
    return out;
}

std::vector<Holiday> computeHolidays(int year) {
    if (year < kFirstHolidayYear || year > 9999) return {};
    const std::vector<Holiday> national = nationalHolidays(year);
    const auto isNational = [&](QDate date) {
        return std::any_of(national.begin(), national.end(),
                           [&](const Holiday& h) { return h.date == date; });
    };
    std::vector<Holiday> all = national;
    const auto isDayOff = [&](QDate date) {
        return std::any_of(all.begin(), all.end(), [&](const Holiday& h) { return h.date == date; });
    };

    // 振替休日: a holiday on a Sunday gives the next day off; from 2007 the next day that is no holiday
    // (the Sunday 5/3 of 2008 gives 5/6); before, a Monday that is a holiday itself gave nothing.
    for (const Holiday& h : national) {
        if (h.date.dayOfWeek() != Qt::Sunday || h.date < kSubstituteInForce) continue;
        QDate day = h.date.addDays(1);
        if (h.date >= kNextFreeDayInForce)
            while (isNational(day)) day = day.addDays(1);
        if (!isNational(day) && !isDayOff(day) && day.year() == year) all.push_back({day, u"振替休日"_s});
    }
    // 国民の休日: a day between two holidays that is none itself; until 2006 not on a Sunday nor on a
    // 振替休日 (the text of 2007 keeps only "no holiday", a Sunday never being sandwiched under it).
    if (year >= kSandwichInForce.year()) {
        for (const Holiday& h : national) {
            const QDate day = h.date.addDays(1);
            if (day < kSandwichInForce || day.year() != year) continue;
            if (!isNational(day.addDays(1)) || isDayOff(day)) continue;
            if (day < kNextFreeDayInForce && day.dayOfWeek() == Qt::Sunday) continue;
            all.push_back({day, u"国民の休日"_s});
        }
    }
    std::sort(all.begin(), all.end(), [](const Holiday& a, const Holiday& b) { return a.date < b.date; });
    return all;
}

// The last few years asked, per thread: a month view asks for each of its days, and December and
// January of a year's turn in the same view.
const std::vector<Holiday>& cachedHolidays(int year) {
    struct Entry {
        int year = 0;
        std::vector<Holiday> days;
    };
    thread_local std::array<Entry, 4> cache;
    thread_local std::size_t next = 0;
    for (const Entry& e : cache)
        if (e.year == year) return e.days;
    Entry& e = cache[next];
    next = (next + 1) % cache.size();
    e.year = year;
    e.days = computeHolidays(year);
    return e.days;
}

}  // namespace

int vernalEquinoxDay(int year) {
    if (year < 1900 || year > kLastApproximatedYear) return 0;
    if (year < 1980) return approximatedDay(year, 20835700);
    if (year < 2100) return approximatedDay(year, 20843100);
    return approximatedDay(year, 21851000);
}

int autumnalEquinoxDay(int year) {
    if (year < 1900 || year > kLastApproximatedYear) return 0;
    if (year < 1980) return approximatedDay(year, 23258800);
    if (year < 2100) return approximatedDay(year, 23248800);
    return approximatedDay(year, 24248800);
}

std::vector<Holiday> holidays(int year) {
    return cachedHolidays(year);
}

QString holidayName(QDate date) {
    if (!date.isValid()) return {};
    for (const Holiday& h : cachedHolidays(date.year()))
        if (h.date == date) return h.name;
    return {};
}

}  // namespace kb::calendar
