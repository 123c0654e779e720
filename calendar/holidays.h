// Japan's national holidays as the law has given them since it took effect on 20 July 1948: the
// 国民の祝日 with the years each rule held, the one-off days of the imperial ceremonies, the 振替休日
// (from 12 April 1973) and the 国民の休日 (from 27 December 1985). 春分の日 and 秋分の日 come from the
// published approximation of the equinox days for 1948-2150 and from the sun's computed longitude after.
//
// The names are the law's (元日, 成人の日, ..., 振替休日, 国民の休日); the one-off days carry the name of
// their ceremony (皇太子明仁親王の結婚の儀, 天皇の即位の日, ...).
#pragma once

#include <QDate>
#include <QString>

#include <vector>

namespace kb::calendar {

struct Holiday {
    QDate date;
    QString name;
    friend bool operator==(const Holiday&, const Holiday&) = default;
};

// The first year with holidays; before 20 July 1948 there are none.
inline constexpr int kFirstHolidayYear = 1948;
// The last year the equinox approximation covers; later years take the equinoxes from the sun's longitude.
inline constexpr int kLastApproximatedYear = 2150;

// The holidays and days off of year, in date order (none before 1948 or after 9999). Cheap: the last
// years asked are kept, so a month view may ask for each of its days.
std::vector<Holiday> holidays(int year);

// The name of the holiday or day off on date, empty on a working day or a plain Sunday.
QString holidayName(QDate date);
inline bool isHoliday(QDate date) {
    return !holidayName(date).isEmpty();
}

// Day of March of 春分の日 and of September of 秋分の日 by the published approximation, valid for
// 1900-2150 (0 outside it).
int vernalEquinoxDay(int year);
int autumnalEquinoxDay(int year);

}  // namespace kb::calendar
