// The readers of the "Today" tables on small tables built in the test (CP932 bytes in a buffer), and the
// era table the program ships.
#include "platform/core/cp932.h"
#include "side/core/todaytables.h"
#include "testutil.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

using namespace kb;
using namespace kb::today;
using namespace Qt::StringLiterals;

namespace {

using Table = kbtest::TextDevice<>;

// The table is in day order. A line of an earlier day is passed over, but the first line of a
// later day ends the reading, so the 1999 line of the 3rd behind it is missing from the events.
// The kind letter counts in either case, and a line of another kind, here x, is dropped without
// being damage.
TEST(TodayHistory, ReadsTheDayOnlyAndStopsAtTheFirstLaterDay) {
    Table t(
        u"1600/02/02 e 前の日\n"
        "1945/02/03 e 四桁の年\n"
        "AD794/02/03 e:ADの三桁の年\n"
        "BC660/02/03 E 紀元前\n"
        "1867/02/03 b 1902 正岡子規\n"
        "1900/02/03 x 他の種類\n"
        "1901/02/04 e 次の日\n"
        "1999/02/03 e 日の順の後ろ\n"_s);
    int lines = 0;
    const HistoryResult r = readHistory(t.buffer, u"03"_s, [&lines] { ++lines; });
    EXPECT_FALSE(r.damaged);
    EXPECT_EQ(r.events, QStringList({u"1945年: 四桁の年"_s, u"794年: ADの三桁の年"_s, u"-660年: 紀元前"_s}));
    // In a birth line the year of death stands between the kind and the name; it moves behind the
    // name in the result.
    EXPECT_EQ(r.births, QStringList({u"1867年: 正岡子規(没年：1902)"_s}));
    // One line of the 2nd and five of the 3rd, the x line among them, make the six calls.
    EXPECT_EQ(lines, 6);  // the line of the 4th ends the reading before its turn
}

TEST(TodayHistory, KeyYears) {
    // The year is what stands before the first slash, so 12/20 gives 12 and a key without a slash
    // gives none. AD is dropped and BC turns into a minus sign.
    const struct {
        QString key;
        std::optional<QString> year;
    } cases[] = {
        {u"1945/12/20"_s, u"1945"_s}, {u"AD794/12/20"_s, u"794"_s},  {u"BC660/12/20"_s, u"-660"_s},
        {u"12/20"_s, u"12"_s},        {u"19451220"_s, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(keyYear(c.key), c.year) << c.key.toStdString();
}

TEST(TodayHistory, LinesOutOfFormStopTheReadingAndKeepWhatWasRead) {
    // The damage is in turn a line without blanks, a birth with a year of death but no name, and a
    // key without a slash. In the first two a good line of the same day follows; its absence from
    // the events shows that reading stops there instead of skipping the line.
    const QString cases[] = {
        u"1945/12/20 e 終戦の年\n一行に空白が無い\n1950/12/20 e 読まれない\n"_s,
        u"1945/12/20 e 終戦の年\n1950/12/20 b 没年だけ\n1951/12/20 e 読まれない\n"_s,
        u"1945/12/20 e 終戦の年\n19501220 e 年の区切りが無い\n"_s,
    };
    for (const QString& lines : cases) {
        Table t(lines);
        const HistoryResult r = readHistory(t.buffer, u"20"_s);
        EXPECT_TRUE(r.damaged) << lines.toStdString();
        EXPECT_EQ(r.events, QStringList({u"1945年: 終戦の年"_s}));
        EXPECT_TRUE(r.births.isEmpty());
    }
}

TEST(TodayTables, ADosEndOfFileMarkEndsTheTable) {
    Table t(u"1945/12/20 e 終戦の年\n"_s);
    // The mark stands after the last line break, as a line of its own without blanks, a form that
    // would otherwise count as damage.
    t.bytes += "\x1a";
    EXPECT_FALSE(readHistory(t.buffer, u"20"_s).damaged);
}

TEST(TodayEvents, EveryLineAfterTwoBlanks) {
    // The empty line in the middle is kept and gets its two blanks too.
    Table t(u"1日 映画の日\n\n14日 忠臣蔵\n"_s);
    EXPECT_EQ(readEvents(t.buffer), u"  1日 映画の日\n  \n  14日 忠臣蔵\n"_s);
}

TEST(TodayFlower, FindsTheDayOfTheMonth) {
    // January follows December here, and 12/02 has no flower; neither may end the search, as 12/20
    // and 01/21 come later.
    const QString table =
        u"11/30 柊\n"
        "12/01 水仙：自己愛\n"
        "12/02\n"
        "12/ 20   ポインセチア：祝福\n"
        "01/21 福寿草\n"_s;
    const struct {
        QString mm, dd;
        std::optional<QString> flower;
    } cases[] = {
        {u"12"_s, u"01"_s, u"水仙：自己愛"_s},
        {u"12"_s, u"20"_s, u"ポインセチア：祝福"_s},  // blanks after the separators
        {u"01"_s, u"21"_s, u"福寿草"_s},              // the last line is examined
        {u"11"_s, u"30"_s, u"柊"_s},
        {u"12"_s, u"21"_s, std::nullopt},  // January's 21st is not December's
        {u"02"_s, u"01"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each case has its own device, so no look-up depends on how far the one before it read.
        Table t(table);
        EXPECT_EQ(readFlower(t.buffer, c.mm, c.dd), c.flower) << c.mm.toStdString() << c.dd.toStdString();
    }
}

TEST(TodayEras, ConversionByTheLastEraBegunByTheYear) {
    Table t(u"大化 645\n大正 1912\n昭和 1926\n平成 1989\n\n"_s);
    const auto eras = EraTable::read(t.buffer);
    ASSERT_TRUE(eras);
    // Within an era the caption counts year - start + 1: 1945 - 1926 + 1 = 20. Before the first
    // era it counts back from its start: 645 - (-660) = 1305. An entry without a year counts as
    // year 0, hence 645.
    const struct {
        QString entry;
        QString caption;
    } cases[] = {
        {u"1945年: 終戦"_s, u"昭和  20年"_s},
        {u"1926年: 改元"_s, u"昭和  1年"_s},
        {u"1989"_s, u"平成  1年"_s},
        {u"2026"_s, u"平成  38年"_s},
        {u"-660年: 紀元前"_s, u"大化以前 1305年"_s},
        {u"644.6"_s, u"大化  1年"_s},  // rounded to a whole year
        {u"年の無い項目"_s, u"大化以前 645年"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eras->caption(entryYear(c.entry)), c.caption) << c.entry.toStdString();
}

TEST(TodayEras, ATableWithoutEntriesOrWithADamagedLineIsNoTable) {
    // In turn: nothing at all, no blank before the year, a year not in digits, and a good line
    // followed by one without a year, which spoils the whole table.
    for (const QString& lines : {u""_s, u"大化645\n"_s, u"大化 六四五\n"_s, u"大化 645\n昭和\n"_s}) {
        Table t(lines);
        EXPECT_FALSE(EraTable::read(t.buffer)) << lines.toStdString();
    }
}

TEST(TodayEras, TheShippedTable) {
    QFile f(QStringLiteral(KB_SHIPPED_DIR "/gengo.tbl"));
    // Opened without QIODevice::Text, which would drop the carriage returns checked below.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    // readAll left the position at the end, where the reader would find no entries and so return
    // no table.
    f.seek(0);
    const auto eras = EraTable::read(f);
    ASSERT_TRUE(eras);
    // 232 eras of the Southern Court's line and five reigns in the 7th-century years without an era.
    EXPECT_EQ(eras->size(), 237);
    // A year of change belongs wholly to the new era: 1989 is the first of 平成, not the last of 昭和.
    const struct {
        double year;
        QString caption;
    } cases[] = {
        {1945, u"昭和  20年"_s},  {2020, u"令和  2年"_s},    {645, u"大化  1年"_s},
        {644, u"大化以前 1年"_s}, {1868, u"明治  1年"_s},    {1989, u"平成  1年"_s},
        {2019, u"令和  1年"_s},   {1346, u"正平  1年"_s},    {1392, u"明徳  3年"_s},
        {1394, u"応永  1年"_s},   {749, u"天平勝宝  1年"_s}, {672, u"天武天皇  1年"_s},
        {686, u"朱鳥  1年"_s},    {700, u"文武天皇  4年"_s}, {701, u"大宝  1年"_s},
    };
    for (const auto& c : cases) EXPECT_EQ(eras->caption(c.year), c.caption) << c.year;

    // The start year of every era from 慶長 on, as the standard era lists give the year of each change
    // of era: in its first year the caption names it.
    const struct {
        const char16_t* era;
        int year;
    } starts[] = {
        {u"慶長", 1596}, {u"元和", 1615}, {u"寛永", 1624}, {u"正保", 1644}, {u"慶安", 1648}, {u"承応", 1652},
        {u"明暦", 1655}, {u"万治", 1658}, {u"寛文", 1661}, {u"延宝", 1673}, {u"天和", 1681}, {u"貞享", 1684},
        {u"元禄", 1688}, {u"宝永", 1704}, {u"正徳", 1711}, {u"享保", 1716}, {u"元文", 1736}, {u"寛保", 1741},
        {u"延享", 1744}, {u"寛延", 1748}, {u"宝暦", 1751}, {u"明和", 1764}, {u"安永", 1772}, {u"天明", 1781},
        {u"寛政", 1789}, {u"享和", 1801}, {u"文化", 1804}, {u"文政", 1818}, {u"天保", 1830}, {u"弘化", 1844},
        {u"嘉永", 1848}, {u"安政", 1854}, {u"万延", 1860}, {u"文久", 1861}, {u"元治", 1864}, {u"慶応", 1865},
        {u"明治", 1868}, {u"大正", 1912}, {u"昭和", 1926}, {u"平成", 1989}, {u"令和", 2019},
    };
    // A start entered a year late would give the era before it, one entered a year early the count
    // 2.
    for (const auto& e : starts) {
        const QString era = QString::fromUtf16(e.era);
        EXPECT_EQ(eras->caption(e.year), era + u"  1年"_s) << e.year;
    }
    EXPECT_EQ(eras->caption(2026), u"令和  8年"_s);
}

}  // namespace

// The viewer's own lines from the calendar, for the days and months the viewer shows them on.
TEST(TodayCalendar, TheDaysHolidayAndSolarTerm) {
    const struct {
        QDate date;
        QStringList lines;
    } days[] = {
        {QDate(2026, 2, 11), {u"2026年: 建国記念の日"_s}},
        // Both on one day, the holiday first; the term's moment in Japan time.
        {QDate(2026, 3, 20), {u"2026年: 春分の日"_s, u"2026年: 春分（二十四節気，23時46分）"_s}},
        {QDate(2027, 1, 1), {u"2027年: 元日"_s}},
        {QDate(2026, 2, 4), {u"2026年: 立春（二十四節気，5時2分）"_s}},
        {QDate(2026, 5, 6), {u"2026年: 振替休日"_s}},
        {QDate(2026, 2, 10), {}},
        {QDate(), {}},
    };
    for (const auto& d : days)
        EXPECT_EQ(calendarDay(d.date), d.lines) << d.date.toString(Qt::ISODate).toStdString();
    // The year starts each line, for the era conversion of a clicked entry.
    EXPECT_EQ(entryYear(calendarDay(QDate(2026, 2, 11)).front()), 2026);
}

TEST(TodayCalendar, TheMonthsHolidaysAndTermsInDateOrder) {
    EXPECT_EQ(calendarMonth(2026, 2),
              u"  4日(水) 立春（二十四節気）\n  11日(水) 建国記念の日\n  19日(木) 雨水（二十四節気）\n"
              u"  23日(月) 天皇誕生日\n"_s);
    EXPECT_EQ(calendarMonth(2026, 3),
              u"  5日(木) 啓蟄（二十四節気）\n  20日(金) 春分の日\n"
              u"  20日(金) 春分（二十四節気）\n"_s);
    EXPECT_EQ(calendarMonth(2027, 1),
              u"  1日(金) 元日\n  5日(火) 小寒（二十四節気）\n  11日(月) 成人の日\n"
              u"  20日(水) 大寒（二十四節気）\n"_s);
    EXPECT_EQ(calendarMonth(2026, 13), QString());
}
