// The sun's apparent longitude and the moments it reaches each 15°.
#include "calendar/solarterms.h"

#include <QTimeZone>

#include <array>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace kb::calendar {

namespace {

// One term A cos(B + C τ) of a VSOP87 series: A in 1e-8 rad (or au), B in rad, C in rad per millennium.
struct Term {
    double a, b, c;
};

// The Earth's heliocentric longitude L0..L5 (Meeus, appendix III).
constexpr Term kL0[] = {
    {175347046, 0, 0},           {3341656, 4.6692568, 6283.07585},
    {34894, 4.6261, 12566.1517}, {3497, 2.7441, 5753.3849},
    {3418, 2.8289, 3.5231},      {3136, 3.6277, 77713.7715},
    {2676, 4.4181, 7860.4194},   {2343, 6.1352, 3930.2097},
    {1324, 0.7425, 11506.7698},  {1273, 2.0371, 529.691},
    {1199, 1.1096, 1577.3435},   {990, 5.233, 5884.927},
    {902, 2.045, 26.298},        {857, 3.508, 398.149},
    {780, 1.179, 5223.694},      {753, 2.533, 5507.553},
    {505, 4.583, 18849.228},     {492, 4.205, 775.523},
    {357, 2.92, 0.067},          {317, 5.849, 11790.629},
    {284, 1.899, 796.298},       {271, 0.315, 10977.079},
    {243, 0.345, 5486.778},      {206, 4.806, 2544.314},
    {205, 1.869, 5573.143},      {202, 2.458, 6069.777},
    {156, 0.833, 213.299},       {132, 3.411, 2942.463},
    {126, 1.083, 20.775},        {115, 0.645, 0.98},
    {103, 0.636, 4694.003},      {102, 0.976, 15720.839},
    {102, 4.267, 7.114},         {99, 6.21, 2146.17},
    {98, 0.68, 155.42},          {86, 5.98, 161000.69},
    {85, 1.3, 6275.96},          {85, 3.67, 71430.7},
    {80, 1.81, 17260.15},        {79, 3.04, 12036.46},
    {75, 1.76, 5088.63},         {74, 3.5, 3154.69},
    {74, 4.68, 801.82},          {70, 0.83, 9437.76},
    {62, 3.98, 8827.39},         {61, 1.82, 7084.9},
    {57, 2.78, 6286.6},          {56, 4.39, 14143.5},
    {56, 3.47, 6279.55},         {52, 0.19, 12139.55},
    {52, 1.33, 1748.02},         {51, 0.28, 5856.48},
    {49, 0.49, 1194.45},         {41, 5.37, 8429.24},
    {41, 2.4, 19651.05},         {39, 6.17, 10447.39},
    {37, 6.04, 10213.29},        {37, 2.57, 1059.38},
    {36, 1.71, 2352.87},         {36, 1.78, 6812.77},
    {33, 0.59, 17789.85},        {30, 0.44, 83996.85},
    {30, 2.74, 1349.87},         {25, 3.16, 4690.48},
};
constexpr Term kL1[] = {
    {628331966747, 0, 0},       {206059, 2.678235, 6283.07585},
    {4303, 2.6351, 12566.1517}, {425, 1.59, 3.523},
    {119, 5.796, 26.298},       {109, 2.966, 1577.344},
    {93, 2.59, 18849.23},       {72, 1.14, 529.69},
    {68, 1.87, 398.15},         {67, 4.41, 5507.55},
    {59, 2.89, 5223.69},        {56, 2.17, 155.42},
    {45, 0.4, 796.3},           {36, 0.47, 775.52},
    {29, 2.65, 7.11},           {21, 5.34, 0.98},
    {19, 1.85, 5486.78},        {19, 4.97, 213.3},
    {17, 2.99, 6275.96},        {16, 0.03, 2544.31},
    {16, 1.43, 2146.17},        {15, 1.21, 10977.08},
    {12, 2.83, 1748.02},        {12, 3.26, 5088.63},
    {12, 5.27, 1194.45},        {12, 2.08, 4694},
    {11, 0.77, 553.57},         {10, 1.3, 6286.6},
    {10, 4.24, 1349.87},        {9, 2.7, 242.73},
    {9, 5.64, 951.72},          {8, 5.3, 2352.87},
    {6, 2.65, 9437.76},         {6, 4.67, 4690.48},
};
constexpr Term kL2[] = {
    {52919, 0, 0},     {8720, 1.0721, 6283.0758}, {309, 0.867, 12566.152}, {27, 0.05, 3.52},
    {16, 5.19, 26.3},  {16, 3.68, 155.42},        {10, 0.76, 18849.23},    {9, 2.06, 77713.77},
    {7, 0.83, 775.52}, {5, 4.66, 1577.34},        {4, 1.03, 7.11},         {4, 3.44, 5573.14},
    {3, 5.14, 796.3},  {3, 6.05, 5507.55},        {3, 1.19, 242.73},       {3, 6.12, 529.69},
    {3, 0.31, 398.15}, {3, 2.28, 553.57},         {2, 4.38, 5223.69},      {2, 3.75, 0.98},
};
constexpr Term kL3[] = {
    {289, 5.844, 6283.076}, {35, 0, 0},         {17, 5.49, 12566.15}, {3, 5.2, 155.42},
    {1, 4.72, 3.52},        {1, 5.3, 18849.23}, {1, 5.97, 242.73},
};
constexpr Term kL4[] = {{114, 3.142, 0}, {8, 4.13, 6283.08}, {1, 3.84, 12566.15}};
constexpr Term kL5[] = {{1, 3.14, 0}};
// The radius vector, only for the aberration (20.5" over the distance): its leading terms suffice.
constexpr Term kR0[] = {
    {100013989, 0, 0},          {1670700, 3.0984635, 6283.07585}, {13956, 3.05525, 12566.1517},
    {3084, 5.1985, 77713.7715}, {1628, 1.1739, 5753.3849},        {1576, 2.8469, 7860.4194},
};
constexpr Term kR1[] = {{103019, 1.10749, 6283.07585}, {1721, 1.0644, 12566.1517}};
constexpr Term kR2[] = {{4359, 5.7846, 6283.0758}};

template <std::size_t N>
double sum(const Term (&terms)[N], double tau) {
    double s = 0;
    for (const Term& t : terms) s += t.a * std::cos(t.b + t.c * tau);
    return s;
}

constexpr double kDeg = std::numbers::pi / 180;
constexpr double kJ2000 = 2451545.0;
constexpr double kUnixEpochJd = 2440587.5;
constexpr int kJapanOffset = 9 * 3600;

double normalized(double degrees) {
    const double d = std::fmod(degrees, 360.0);
    return d < 0 ? d + 360 : d;
}

// The longitude still to go from `from` to `to`, between -180° and 180°.
double difference(double to, double from) {
    return normalized(to - from + 180) - 180;
}

double jdOfUtc(const QDateTime& moment) {
    return kUnixEpochJd + double(moment.toMSecsSinceEpoch()) / 86400000.0;
}

// The moment (Julian day, universal time) the sun reaches longitude, from a guess within some days.
double reach(double longitude, double jd) {
    for (int i = 0; i < 20; ++i) {
        const double year = 2000 + (jd - kJ2000) / 365.25;
        const double jde = jd + detail::deltaT(year) / 86400;
        const double step = difference(longitude, detail::apparentSolarLongitude(jde)) / 0.98564736;
        jd += step;
        if (std::abs(step) < 1e-7) break;  // about 10 ms
    }
    return jd;
}

}  // namespace

namespace detail {

double apparentSolarLongitude(double jde) {
    const double tau = (jde - kJ2000) / 365250;  // Julian millennia
    const double t = tau * 10;                   // Julian centuries
    const double l =
        (sum(kL0, tau) +
         tau *
             (sum(kL1, tau) +
              tau * (sum(kL2, tau) + tau * (sum(kL3, tau) + tau * (sum(kL4, tau) + tau * sum(kL5, tau)))))) /
        1e8;
    const double r = (sum(kR0, tau) + tau * (sum(kR1, tau) + tau * sum(kR2, tau))) / 1e8;
    // Geocentric, then to the FK5 frame (the latitude's part of that correction is below 0.001").
    const double theta = l / kDeg + 180 - 0.09033 / 3600;
    // Nutation in longitude, Meeus's four leading terms (good to 0.5").
    const double omega = (125.04452 - 1934.136261 * t) * kDeg;
    const double sunMean = (280.4665 + 36000.7698 * t) * kDeg;
    const double moonMean = (218.3165 + 481267.8813 * t) * kDeg;
    const double nutation = (-17.20 * std::sin(omega) - 1.32 * std::sin(2 * sunMean) -
                             0.23 * std::sin(2 * moonMean) + 0.21 * std::sin(2 * omega)) /
                            3600;
    const double aberration = -20.4898 / 3600 / r;
    return normalized(theta + nutation + aberration);
}

// Espenak and Meeus, "Five Millennium Canon of Solar Eclipses" (NASA, 2006), their polynomials for the
// years from 1800 on, and the long-term parabola outside them.
double deltaT(double y) {
    if (y >= 2150 || y < 1800) {
        const double u = (y - 1820) / 100;
        return -20 + 32 * u * u;
    }
    if (y >= 2050) {
        const double u = (y - 1820) / 100;
        return -20 + 32 * u * u - 0.5628 * (2150 - y);
    }
    if (y >= 2005) {
        const double t = y - 2000;
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    if (y >= 1986) {
        const double t = y - 2000;
        return 63.86 +
               t * (0.3345 + t * (-0.060374 + t * (0.0017275 + t * (0.000651814 + t * 0.00002373599))));
    }
    if (y >= 1961) {
        const double t = y - 1975;
        return 45.45 + 1.067 * t - t * t / 260 - t * t * t / 718;
    }
    if (y >= 1941) {
        const double t = y - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + t * t * t / 2547;
    }
    if (y >= 1920) {
        const double t = y - 1920;
        return 21.20 + t * (0.84493 + t * (-0.076100 + t * 0.0020936));
    }
    if (y >= 1900) {
        const double t = y - 1900;
        return -2.79 + t * (1.494119 + t * (-0.0598939 + t * (0.0061966 - t * 0.000197)));
    }
    if (y >= 1860) {
        const double t = y - 1860;
        return 7.62 + t * (0.5737 + t * (-0.251754 + t * (0.01680668 + t * (-0.0004473624 + t / 233174))));
    }
    const double t = y - 1800;
    return 13.72 +
           t * (-0.332447 +
                t * (0.0068612 +
                     t * (0.0041116 + t * (-0.00037436 +
                                           t * (0.0000121272 + t * (-0.0000001699 + t * 0.000000000875))))));
}

}  // namespace detail

QString solarTermName(int index) {
    static const char16_t* const names[kSolarTermCount] = {
        u"春分", u"清明", u"穀雨", u"立夏", u"小満", u"芒種", u"夏至", u"小暑",
        u"大暑", u"立秋", u"処暑", u"白露", u"秋分", u"寒露", u"霜降", u"立冬",
        u"小雪", u"大雪", u"冬至", u"小寒", u"大寒", u"立春", u"雨水", u"啓蟄",
    };
    if (index < 0 || index >= kSolarTermCount) return {};
    return QString::fromUtf16(names[index]);
}

QDateTime solarTerm(int year, int index) {
    if (index < 0 || index >= kSolarTermCount || year < 1 || year > 9999) return {};
    const QTimeZone japan(kJapanOffset);
    // Start from the mean motion counted from a 20 March noon: the terms of January to early March
    // (longitudes 285° to 345°) come before that year's 春分, the others after it.
    const double equinox = jdOfUtc(QDateTime(QDate(year, 3, 20), QTime(12, 0), QTimeZone::utc()));
    const int steps = index >= kShokan ? index - kSolarTermCount : index;
    const double guess = equinox + steps * 15 / 0.98564736;
    const double jd = reach(15.0 * index, guess);
    const qint64 ms = std::llround((jd - kUnixEpochJd) * 86400.0) * 1000;
    return QDateTime::fromMSecsSinceEpoch(ms, japan);
}

std::vector<std::pair<QDate, int>> solarTerms(int year) {
    std::vector<std::pair<QDate, int>> out;
    if (year < 1 || year > 9999) return out;
    out.reserve(kSolarTermCount);
    for (int k = 0; k < kSolarTermCount; ++k) {
        const int index = (kShokan + k) % kSolarTermCount;
        out.emplace_back(solarTerm(year, index).date(), index);
    }
    return out;
}

int solarTermOn(QDate date) {
    if (!date.isValid()) return -1;
    struct Entry {
        int year = 0;
        std::vector<std::pair<QDate, int>> terms;
    };
    // A month view asks for each of its days; December and January may be in the same view.
    thread_local std::array<Entry, 2> cache;
    thread_local std::size_t next = 0;
    const std::vector<std::pair<QDate, int>>* terms = nullptr;
    for (const Entry& e : cache)
        if (e.year == date.year()) terms = &e.terms;
    if (!terms) {
        Entry& e = cache[next];
        next = (next + 1) % cache.size();
        e.year = date.year();
        e.terms = solarTerms(date.year());
        terms = &e.terms;
    }
    for (const auto& [day, index] : *terms)
        if (day == date) return index;
    return -1;
}

}  // namespace kb::calendar
