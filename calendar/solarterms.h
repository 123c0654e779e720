// The twenty-four solar terms (二十四節気): the moments the sun's apparent ecliptic longitude reaches a
// multiple of 15°, in Japan time (UTC+9, no summer time), and the days they fall on.
//
// A term's index is its longitude over 15°: 0 is 春分 (0°), 6 夏至, 12 秋分, 18 冬至, 19 小寒 (285°),
// 21 立春 (315°), 23 啓蟄. In a calendar year the terms thus run 19..23 (January to early March), then
// 0..18; each falls exactly once in every year.
//
// The longitude is the abridged VSOP87 theory of the Earth (as tabulated for the higher-accuracy method
// in Meeus, Astronomical Algorithms, 2nd ed., ch. 25 and appendix III), reduced to the FK5 frame,
// corrected for nutation and aberration; dynamical time is turned into universal time with the
// polynomials for ΔT of Espenak and Meeus. The moments are good to well under a minute for the years
// near ours, so the day is right but for a term within a minute of midnight; far from our years ΔT is
// the larger doubt.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <utility>
#include <vector>

namespace kb::calendar {

inline constexpr int kSolarTermCount = 24;
// The indices the program uses by name.
inline constexpr int kShunbun = 0;   // 春分
inline constexpr int kRikka = 3;     // 立夏
inline constexpr int kGeshi = 6;     // 夏至
inline constexpr int kRisshu = 9;    // 立秋
inline constexpr int kShubun = 12;   // 秋分
inline constexpr int kRitto = 15;    // 立冬
inline constexpr int kToji = 18;     // 冬至
inline constexpr int kShokan = 19;   // 小寒
inline constexpr int kDaikan = 20;   // 大寒
inline constexpr int kRisshun = 21;  // 立春

// 春分, 清明, ... 啓蟄; empty outside 0..23.
QString solarTermName(int index);

// The moment of term index in year, in Japan time, to the second; invalid for an index outside 0..23
// or a year outside 1..9999.
QDateTime solarTerm(int year, int index);

// The days of year's 24 terms with their indices, in date order (小寒 first).
std::vector<std::pair<QDate, int>> solarTerms(int year);

// The index of the term that falls on date (Japan time), -1 where none does.
int solarTermOn(QDate date);

namespace detail {
// The sun's apparent ecliptic longitude in degrees (0 to 360) at a Julian ephemeris day.
double apparentSolarLongitude(double jde);
// ΔT = TT - UT in seconds at a decimal year.
double deltaT(double year);
}  // namespace detail

}  // namespace kb::calendar
