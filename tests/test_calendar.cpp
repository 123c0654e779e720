// The calendar room: the holidays of every year 1948-2150 against lists kept apart from the rules, and
// the solar terms against the National Astronomical Observatory's published days and moments.
#include "calendar/holidays.h"
#include "calendar/solarterms.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTimeZone>

#include <map>
#include <set>

using namespace kb::calendar;
using namespace Qt::StringLiterals;

namespace {

std::string text(const std::vector<Holiday>& days) {
    std::string out;
    for (const Holiday& h : days)
        out += h.date.toString(u"M/d "_s).toStdString() + h.name.toStdString() + ", ";
    return out;
}

// The Cabinet Office's list of the holidays and days off of 1955-2027 (内閣府「国民の祝日」について,
// syukujitsu.csv, as published with the year 2027, written here in UTF-8). It names every 振替休日 and
// 国民の休日 "休日", the 2019 ceremonies "休日（祝日扱い）", 2019's 体育の日 "体育の日（スポーツの日）" and
// the marriages "結婚の儀"; the law's names for those are what the program shows.
std::map<int, std::vector<Holiday>> cabinetOfficeList() {
    QFile file(QStringLiteral(KB_TEST_DATA "/holidays/syukujitsu.csv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const std::map<QString, QString> lawNames = {{u"休日（祝日扱い）"_s, {}},
                                                 {u"体育の日（スポーツの日）"_s, u"体育の日"_s},
                                                 {u"大喪の礼"_s, u"昭和天皇の大喪の礼"_s}};
    std::map<int, std::vector<Holiday>> years;
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split(u',');
        const QDate date = QDate::fromString(fields.at(0), u"yyyy/M/d"_s);
        QString name = fields.at(1);
        if (const auto it = lawNames.find(name); it != lawNames.end()) name = it->second;
        if (name == u"結婚の儀"_s)
            name = date.year() == 1959 ? u"皇太子明仁親王の結婚の儀"_s : u"皇太子徳仁親王の結婚の儀"_s;
        if (name.isEmpty()) name = date.month() == 5 ? u"天皇の即位の日"_s : u"即位礼正殿の儀"_s;
        years[date.year()].push_back({date, name});
    }
    return years;
}

TEST(Holidays, EveryYearFrom1955To2027IsTheCabinetOfficesList) {
    const auto published = cabinetOfficeList();
    ASSERT_EQ(published.size(), 73u);
    for (const auto& [year, listed] : published) {
        std::vector<Holiday> ours = holidays(year);
        // The list says "休日" for both kinds of day off: which kind is checked below.
        std::vector<Holiday> expected = listed;
        for (std::size_t i = 0; i < expected.size() && i < ours.size(); ++i)
            if (expected[i].name == u"休日"_s && expected[i].date == ours[i].date &&
                (ours[i].name == u"振替休日"_s || ours[i].name == u"国民の休日"_s))
                expected[i].name = ours[i].name;
        EXPECT_EQ(ours, expected) << year << "\n ours: " << text(ours) << "\n list: " << text(expected);
    }
}

TEST(Holidays, TheYearsBefore1955AreTheLawOf1948FromItsFirstDay) {
    // The law of 20 July 1948 (国民の祝日に関する法律, 昭和23年法律第178号) as it stood until 1966: 元日,
    // 成人の日 15 Jan, 春分の日, 天皇誕生日 29 Apr, 憲法記念日, こどもの日, 秋分の日, 文化の日, 勤労感謝の日;
    // none before it took effect. The equinox days are the sun's (the solar-term tests below check its
    // moments against the Observatory's): 秋分 1951 fell at 05:36 on the 24th.
    const struct {
        int year;
        int vernal, autumnal;
    } years[] = {{1949, 21, 23}, {1950, 21, 23}, {1951, 21, 24},
                 {1952, 21, 23}, {1953, 21, 23}, {1954, 21, 23}};
    EXPECT_EQ(holidays(1948), (std::vector<Holiday>{{QDate(1948, 9, 23), u"秋分の日"_s},
                                                    {QDate(1948, 11, 3), u"文化の日"_s},
                                                    {QDate(1948, 11, 23), u"勤労感謝の日"_s}}));
    for (const auto& y : years) {
        const std::vector<Holiday> expected = {{QDate(y.year, 1, 1), u"元日"_s},
                                               {QDate(y.year, 1, 15), u"成人の日"_s},
                                               {QDate(y.year, 3, y.vernal), u"春分の日"_s},
                                               {QDate(y.year, 4, 29), u"天皇誕生日"_s},
                                               {QDate(y.year, 5, 3), u"憲法記念日"_s},
                                               {QDate(y.year, 5, 5), u"こどもの日"_s},
                                               {QDate(y.year, 9, y.autumnal), u"秋分の日"_s},
                                               {QDate(y.year, 11, 3), u"文化の日"_s},
                                               {QDate(y.year, 11, 23), u"勤労感謝の日"_s}};
        EXPECT_EQ(holidays(y.year), expected) << y.year << ": " << text(holidays(y.year));
    }
    EXPECT_TRUE(holidays(1947).empty());
    EXPECT_EQ(holidayName(QDate(1948, 5, 3)), QString());
}

TEST(Holidays, TheKindOfEachDayOff) {
    const struct {
        QDate date;
        QString name;
    } cases[] = {
        {QDate(1973, 2, 12), {}},              // 建国記念の日 on a Sunday before 振替休日 existed
        {QDate(1973, 4, 30), u"振替休日"_s},   // the first
        {QDate(1987, 5, 4), u"振替休日"_s},    // 憲法記念日 on a Sunday
        {QDate(1986, 5, 4), {}},               // sandwiched, but a Sunday
        {QDate(1988, 5, 4), u"国民の休日"_s},  // the first
        {QDate(1991, 5, 4), u"国民の休日"_s},  // a Saturday
        {QDate(1992, 5, 4), u"振替休日"_s},    // sandwiched too, but the substitute for the Sunday 5/3
        {QDate(2008, 5, 6), u"振替休日"_s},    // みどりの日 on a Sunday: the next day that is none
        {QDate(2009, 9, 22), u"国民の休日"_s},
        {QDate(2019, 4, 30), u"国民の休日"_s},  // between 昭和の日 and the day of the accession
        {QDate(2019, 5, 1), u"天皇の即位の日"_s},
        {QDate(2019, 5, 2), u"国民の休日"_s},
        {QDate(2019, 5, 6), u"振替休日"_s},
        {QDate(2019, 10, 22), u"即位礼正殿の儀"_s},
        {QDate(2019, 12, 23), {}},           // no 天皇誕生日 in 2019
        {QDate(2020, 10, 12), {}},           // スポーツの日 was moved to July
        {QDate(2021, 8, 9), u"振替休日"_s},  // the Olympic 山の日 on a Sunday
        {QDate(1959, 4, 10), u"皇太子明仁親王の結婚の儀"_s},
        {QDate(1989, 2, 24), u"昭和天皇の大喪の礼"_s},
        {QDate(1993, 6, 9), u"皇太子徳仁親王の結婚の儀"_s},
        {QDate(2026, 9, 22), u"国民の休日"_s},
        {QDate(2026, 9, 24), {}},
        {QDate(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(holidayName(c.date), c.name) << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_TRUE(isHoliday(QDate(2027, 3, 22)));
    EXPECT_FALSE(isHoliday(QDate(2027, 3, 23)));
}

TEST(Holidays, TheYearsAfterThePublishedListKeepTheLawAsItStands) {
    // Japanese Wikipedia ("9月の大型連休"): the years with a 国民の休日 between 敬老の日 and 秋分の日 to
    // 2099 under the present law, on the 21st where 秋分の日 is the 22nd.
    const std::set<int> september = {2032, 2037, 2043, 2049, 2054, 2060, 2071, 2077, 2088, 2094, 2099};
    const std::set<int> on21 = {2032, 2049, 2060, 2077, 2088, 2094};
    const std::set<QString> law = {u"元日"_s,       u"成人の日"_s,     u"建国記念の日"_s, u"天皇誕生日"_s,
                                   u"春分の日"_s,   u"昭和の日"_s,     u"憲法記念日"_s,   u"みどりの日"_s,
                                   u"こどもの日"_s, u"海の日"_s,       u"山の日"_s,       u"敬老の日"_s,
                                   u"秋分の日"_s,   u"スポーツの日"_s, u"文化の日"_s,     u"勤労感謝の日"_s};
    for (int year = 2028; year <= kLastApproximatedYear; ++year) {
        const std::vector<Holiday> days = holidays(year);
        std::set<QString> names;
        for (const Holiday& h : days) {
            if (h.name == u"振替休日"_s) {
                // The first day after a Sunday holiday that is none itself.
                QDate sunday = h.date.addDays(-1);
                while (holidayName(sunday) != u"振替休日"_s && sunday.dayOfWeek() != Qt::Sunday)
                    sunday = sunday.addDays(-1);
                EXPECT_EQ(sunday.dayOfWeek(), Qt::Sunday) << h.date.toString(Qt::ISODate).toStdString();
                EXPECT_NE(holidayName(sunday), QString()) << h.date.toString(Qt::ISODate).toStdString();
            } else if (h.name == u"国民の休日"_s) {
                EXPECT_EQ(h.date.month(), 9) << year;
                if (year <= 2099) {
                    EXPECT_TRUE(september.count(year)) << year;
                }
                EXPECT_EQ(h.date.day(), on21.count(year) ? 21 : 22) << year;
            } else {
                EXPECT_TRUE(law.count(h.name)) << year << " " << h.name.toStdString();
                EXPECT_TRUE(names.insert(h.name).second) << year << " " << h.name.toStdString();
                if (h.date.dayOfWeek() == Qt::Sunday) {
                    QDate next = h.date.addDays(1);
                    while (holidayName(next) != u"振替休日"_s && isHoliday(next)) next = next.addDays(1);
                    EXPECT_EQ(holidayName(next), u"振替休日"_s) << h.date.toString(Qt::ISODate).toStdString();
                }
            }
        }
        EXPECT_EQ(names, law) << year;
        if (year <= 2099) {
            const QDate between(year, 9, on21.count(year) ? 21 : 22);
            EXPECT_EQ(september.count(year) != 0, holidayName(between) == u"国民の休日"_s) << year;
        }
    }
}

TEST(Holidays, TheEquinoxDaysAreTheSunsFrom1900To2150) {
    // The approximation and the sun's longitude, computed apart, agree on every equinox day but one: 秋分
    // 2107 falls at 23:36 by the sun, within the doubt about ΔT so far ahead, where the approximation
    // (which the holidays follow) says the 24th.
    for (int year = 1900; year <= kLastApproximatedYear; ++year) {
        EXPECT_EQ(vernalEquinoxDay(year), solarTerm(year, kShunbun).date().day()) << year;
        if (year != 2107) {
            EXPECT_EQ(autumnalEquinoxDay(year), solarTerm(year, kShubun).date().day()) << year;
        }
    }
    EXPECT_EQ(autumnalEquinoxDay(2107), 24);
    // The year term is a floor of (year - 1980) / 4: 1957 gives the 21st, as the holiday was.
    EXPECT_EQ(vernalEquinoxDay(1957), 21);
    EXPECT_EQ(vernalEquinoxDay(1899), 0);
    EXPECT_EQ(autumnalEquinoxDay(2151), 0);
    // After 2150 the holidays take the equinoxes from the sun.
    EXPECT_EQ(holidayName(solarTerm(2151, kShunbun).date()), u"春分の日"_s);
    EXPECT_EQ(holidayName(solarTerm(2151, kShubun).date()), u"秋分の日"_s);
}

// The days of the terms of 2026 and 2027 in Japan time. 国立天文台, 暦要項 令和8年 (2026) and 令和9年
// (2027), 二十四節気: 立春 4 Feb both years, 春分 20 Mar 2026 and 21 Mar 2027, 夏至 21 Jun, 秋分 23 Sep,
// 冬至 22 Dec; 2026 from 小寒 to 清明 as quoted from the Observatory by aisatsujo.runawan.com, 立秋 and 処暑
// 2026 at 20:43 and 11:19 (tupichan.net); the 2027 volume moves 啓蟄, 春分, 立夏, 立秋, 白露, 霜降 and
// 立冬 one day later than 2026 and no other term (as summarised by nanikorenet.com).
TEST(SolarTerms, TheDaysOf2026And2027) {
    const struct {
        int index;
        int month2026, day2026, month2027, day2027;
    } terms[] = {
        {19, 1, 5, 1, 5},   {20, 1, 20, 1, 20},   {21, 2, 4, 2, 4},   {22, 2, 19, 2, 19},
        {23, 3, 5, 3, 6},   {0, 3, 20, 3, 21},    {1, 4, 5, 4, 5},    {2, 4, 20, 4, 20},
        {3, 5, 5, 5, 6},    {4, 5, 21, 5, 21},    {5, 6, 6, 6, 6},    {6, 6, 21, 6, 21},
        {7, 7, 7, 7, 7},    {8, 7, 23, 7, 23},    {9, 8, 7, 8, 8},    {10, 8, 23, 8, 23},
        {11, 9, 7, 9, 8},   {12, 9, 23, 9, 23},   {13, 10, 8, 10, 8}, {14, 10, 23, 10, 24},
        {15, 11, 7, 11, 8}, {16, 11, 22, 11, 22}, {17, 12, 7, 12, 7}, {18, 12, 22, 12, 22},
    };
    std::vector<std::pair<QDate, int>> expected2026, expected2027;
    for (const auto& t : terms) {
        EXPECT_EQ(solarTerm(2026, t.index).date(), QDate(2026, t.month2026, t.day2026)) << t.index;
        EXPECT_EQ(solarTerm(2027, t.index).date(), QDate(2027, t.month2027, t.day2027)) << t.index;
        expected2026.emplace_back(QDate(2026, t.month2026, t.day2026), t.index);
        expected2027.emplace_back(QDate(2027, t.month2027, t.day2027), t.index);
    }
    EXPECT_EQ(solarTerms(2026), expected2026);
    EXPECT_EQ(solarTerms(2027), expected2027);
    EXPECT_EQ(solarTermOn(QDate(2027, 2, 4)), kRisshun);
    EXPECT_EQ(solarTermOn(QDate(2027, 2, 3)), -1);
    EXPECT_EQ(solarTermOn(QDate(2026, 12, 22)), kToji);
    EXPECT_EQ(solarTermOn(QDate()), -1);
}

TEST(SolarTerms, TheMomentsAreThePublishedOnesToTheMinute) {
    // 国立天文台, 暦要項 平成20年 (2008), 二十四節気 (as printed in 私大教 新聞 第2269号); the equinoxes of
    // 2016-2019 from the Observatory's answers (nao.ac.jp/faq/a0302.html); 立春 2021, a minute before
    // midnight, the first on 3 Feb in 124 years. The published moments are to the minute.
    const struct {
        int year, index, month, day, hour, minute;
    } moments[] = {
        {2008, 19, 1, 6, 8, 25},   {2008, 20, 1, 21, 1, 44},  {2008, 21, 2, 4, 20, 0},
        {2008, 22, 2, 19, 15, 50}, {2008, 23, 3, 5, 13, 59},  {2008, 0, 3, 20, 14, 48},
        {2008, 1, 4, 4, 18, 46},   {2008, 2, 4, 20, 1, 51},   {2008, 3, 5, 5, 12, 3},
        {2008, 4, 5, 21, 1, 1},    {2008, 5, 6, 5, 16, 12},   {2008, 6, 6, 21, 8, 59},
        {2008, 7, 7, 7, 2, 27},    {2008, 8, 7, 22, 19, 55},  {2008, 9, 8, 7, 12, 16},
        {2008, 10, 8, 23, 3, 2},   {2008, 11, 9, 7, 15, 14},  {2008, 12, 9, 23, 0, 45},
        {2008, 13, 10, 8, 6, 57},  {2008, 14, 10, 23, 10, 9}, {2008, 15, 11, 7, 10, 11},
        {2008, 16, 11, 22, 7, 44}, {2008, 17, 12, 7, 3, 2},   {2008, 18, 12, 21, 21, 4},
        {2016, 0, 3, 20, 13, 30},  {2017, 0, 3, 20, 19, 29},  {2018, 0, 3, 21, 1, 15},
        {2019, 0, 3, 21, 6, 58},   {2021, 21, 2, 3, 23, 59},  {2026, 9, 8, 7, 20, 43},
        {2026, 10, 8, 23, 11, 19},
    };
    const QTimeZone japan(9 * 3600);
    for (const auto& m : moments) {
        const QDateTime published(QDate(m.year, m.month, m.day), QTime(m.hour, m.minute), japan);
        const QDateTime ours = solarTerm(m.year, m.index);
        EXPECT_LE(std::abs(ours.secsTo(published)), 60)
            << m.year << " " << solarTermName(m.index).toStdString() << ": "
            << ours.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(ours.offsetFromUtc(), 9 * 3600);
    }
}

TEST(SolarTerms, TheSunsLongitudeIsMeeussWorkedExample) {
    // Astronomical Algorithms, example 25.b: 1992 October 13.0 TD, apparent longitude 199°54'21.818".
    EXPECT_NEAR(detail::apparentSolarLongitude(2448908.5), 199 + 54 / 60.0 + 21.818 / 3600, 1.0 / 3600);
    // ΔT near the present (observed about 69 s in 2024; the polynomial a few seconds more).
    EXPECT_NEAR(detail::deltaT(2024.5), 72, 5);
    EXPECT_NEAR(detail::deltaT(1950.5), 29.2, 1);
}

TEST(SolarTerms, NamesAndRanges) {
    EXPECT_EQ(solarTermName(kShunbun), u"春分"_s);
    EXPECT_EQ(solarTermName(kRisshun), u"立春"_s);
    EXPECT_EQ(solarTermName(kShokan), u"小寒"_s);
    EXPECT_EQ(solarTermName(23), u"啓蟄"_s);
    EXPECT_EQ(solarTermName(10), u"処暑"_s);
    EXPECT_EQ(solarTermName(24), QString());
    EXPECT_EQ(solarTermName(-1), QString());
    EXPECT_FALSE(solarTerm(2026, 24).isValid());
    EXPECT_FALSE(solarTerm(0, 0).isValid());
    // Every term of every year falls once in that year, in longitude order from 小寒.
    for (int year : {1, 1900, 1948, 2100, 2999}) {
        const auto terms = solarTerms(year);
        ASSERT_EQ(terms.size(), 24u);
        for (std::size_t i = 0; i < terms.size(); ++i) {
            EXPECT_EQ(terms[i].first.year(), year);
            EXPECT_EQ(terms[i].second, int(kShokan + i) % kSolarTermCount);
            if (i) {
                EXPECT_LT(terms[i - 1].first, terms[i].first) << year;
            }
        }
    }
}

}  // namespace
