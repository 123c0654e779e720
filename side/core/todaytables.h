// The tables of the separately distributed "Today" program, as the viewer reads them: the day's history
// and births (HISTmm.TBL), the month's events (EVENTmm.TBL), the flower of the day (flower.tbl) and the
// era table (gengo.tbl). All are CP932 text read line by line; the readers take an open device, so tests
// hand them a buffer, and none of them can be driven past the end of a line or into a loop.
#pragma once

#include <QDate>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kb::today {

// The next line of a table without its line end (CR LF or LF), decoded from CP932; nothing at the end of
// the text. A DOS end-of-file mark (byte 1A), which old tables carry, ends the text too. A line longer
// than the viewer can show keeps its beginning (see readShownLine) and sets *cut.
std::optional<QString> readTableLine(QIODevice& in, bool* cut = nullptr);

// The year of a history key: after "AD" up to the first "/", "-" + after "BC" up to the first "/", or
// before the first "/". Nothing when the key has no "/".
std::optional<QString> keyYear(const QString& key);

struct HistoryResult {
    QStringList events;    // "1945年: text"
    QStringList births;    // "1867年: person(没年：1902)"
    bool damaged = false;  // a line did not have the Today form; reading stopped there
    bool cut = false;      // a line was too long to show and keeps only its beginning
};

// Reads the lines of the day dd ("03") from a history table kept in day order: keys ending in dd give
// entries, the first key ending in a later day ends the reading. afterLine runs after every line read.
HistoryResult readHistory(QIODevice& in, const QString& dd, const std::function<void()>& afterLine = {});

// The month's events: every line after two blanks, each followed by a line end ("\n"); *cut as for
// readTableLine.
QString readEvents(QIODevice& in, bool* cut = nullptr);

// The flower text of month mm, day dd ("12", "20"), from lines "mm/dd flower" (any one separator
// character, blanks after it allowed) grouped by month. Nothing when the month has no line for the day;
// lines too short to hold a month and a day are skipped.
std::optional<QString> readFlower(QIODevice& in, const QString& mm, const QString& dd);

// The era table: one era a line, its name, a blank and its first year, in ascending order.
class EraTable {
  public:
    // Nothing when the table holds no era, or a line without a blank or without a year after it.
    static std::optional<EraTable> read(QIODevice& in);

    // The caption of the era label for a year (negative before the common era): the name of the last
    // era begun by that year with its blank, the era year as number text and "年" ("昭和  20年" for
    // 1945), or "大化以前", the years before the first era as number text and "年".
    QString caption(double year) const;

    int size() const { return int(eras_.size()); }

  private:
    struct Era {
        QString name;  // up to and including the blank
        double first;
    };
    std::vector<Era> eras_;
};

// The viewer's own lines, which need no outside table: the calendar of Japan's holidays and the
// twenty-four solar terms.
// The entries of day date, as the history list shows them (the year first, so that a click converts it
// to the era): its holiday ("2026年: 建国記念の日") and its solar term with the moment the sun reaches it,
// Japan time ("2026年: 春分（二十四節気，23時46分）"); none on a day with neither.
QStringList calendarDay(const QDate& date);
// The holidays and solar terms of a month, in date order, in the form of the month's events: two blanks,
// the day with its weekday, the name, a line end ("  4日(水) 立春（二十四節気）\n").
QString calendarMonth(int year, int month);

// The year that starts an entry's text, rounded to a whole number (0 when no number starts it).
double entryYear(const QString& text);

}  // namespace kb::today
