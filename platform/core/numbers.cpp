/*
 * Turns doubles into text and reads them back without consulting the locale. The parser copies
 * only the sign, digits, point and exponent it accepts into a string of its own and gives that to
 * Qt, so text after the number never reaches the conversion.
 */
#include "numbers.h"

#include <cmath>

namespace kb {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

QString classicNumber(double value) {
    if (!std::isfinite(value) || value == 0) return QStringLiteral(" 0");
    // 'g' with 15 digits switches to the exponent form exactly where the classic conversion does.
    QString digits = QString::number(std::fabs(value), 'g', 15).toUpper();
    // 0.5 arrives as "0.5" and leaves as ".5"; 10.5 keeps its digits.
    if (digits.startsWith(u"0.")) digits.remove(0, 1);
    return (value < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + digits;
}

double classicVal(const QString& text, bool* ok) {
    if (ok) *ok = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isBlank(text[i])) ++i;

    QString number;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) number += text[i++];
    QString whole, fraction;
    while (i < n && isDigit(text[i])) whole += text[i++];
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i])) fraction += text[i++];
    }
    if (whole.isEmpty() && fraction.isEmpty()) return 0;
    number += (whole.isEmpty() ? QStringLiteral("0") : whole);
    if (!fraction.isEmpty()) number += u'.' + fraction;

    // The exponent counts only when digits follow its letter (and sign): "1E" is 1.
    if (i < n && QStringView(u"eEdD").contains(text[i])) {
        qsizetype j = i + 1;
        QString exponent;
        // The exponent is gathered aside and joined on only after a digit is seen: "2D+3" is 2000,
        // "2D+" stays 2.
        if (j < n && (text[j] == u'+' || text[j] == u'-')) exponent += text[j++];
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j])) exponent += text[j++];
            number += u'e' + exponent;
        }
    }

    bool converted = false;
    const double v = number.toDouble(&converted);
    // A number too large for a double, such as "1E999", gives 0 with *ok still false.
    if (!converted || !std::isfinite(v)) return 0;
    if (ok) *ok = true;
    return v;
}

}  // namespace kb
