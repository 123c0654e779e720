// Numbers in text the classic way: the number-to-text conversion written into settings, option texts and
// labels, and the parse that reads them back.
#pragma once

#include <QString>

namespace kb {

// The classic number-to-text conversion: one blank before a number that is not negative ("-" before
// one that is), no leading zero before the point (0.5 is " .5"), up to 15 significant digits, and the
// exponent form ("1E+15", "1E-05") outside 1E-05 .. 1E+15.
QString classicNumber(double value);

// The classic number parse: skips leading blanks, takes a sign, digits, a point, digits and an exponent,
// and stops at the first character that is not part of the number. 0 when no number starts the text;
// *ok (when given) tells whether one did.
double classicVal(const QString& text, bool* ok = nullptr);

}  // namespace kb
