// How an address gives up its postal code: the code line the card's red boxes and the address check
// read (the first line, nothing but the code on it), and the code at the start of a line that the
// postal-code list looks up.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace kb {

// The seven digits (ASCII) of a line that is "〒" or nothing, then a seven-digit code in half- or
// full-width digits, with or without its hyphen after the third digit (blanks around it allowed).
std::optional<QString> postalCodeOfLine(QStringView line);

// A line that stands where a code would, holding no code the boxes can read: the postal mark, digits,
// hyphens and blanks only, the mark or a digit among them ("〒2891-738", "〒105-00", "〒").
bool looksLikeCodeLine(QStringView line);

// The code of the first line of lines (a text of lines each ending in a line end), as postalCodeOfLine
// reads it. When there is one, the first line is taken out of lines.
std::optional<QString> takePostalCode(QString& lines);

// A seven-digit postal code at the start of CP932 text, blanks before it skipped: three digits, a hyphen
// (half- or full-width, the hyphen or the long vowel mark that input methods give) or none, and four
// digits, not followed by a further digit. Returns it as "NNN-NNNN", or nothing. The digits must be ASCII already.
QByteArray codeAtStart(const QByteArray& text);

}  // namespace kb
