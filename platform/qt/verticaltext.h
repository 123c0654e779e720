// Vertical writing for the "@" faces: which characters are turned, the font's own vertical glyph forms
// (read from its GSUB table, since Qt 6.4 offers no way to switch a font feature on) and where a turned
// glyph's em box sits on the line.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QRawFont>

namespace kb::vertical {

// Glyph substitutions of the font's 'vert' feature ('vrt2' when it has no 'vert'): horizontal glyph id
// to vertical glyph id. Takes the feature as the Japanese scripts ('kana', 'hani', 'DFLT') list it, or
// as the feature list has it when no script names it, and reads its single-substitution lookups
// (type 1, formats 1 and 2, also inside type 7 extensions; coverage formats 1 and 2), applied in lookup
// order. Empty for a table without them, and for a damaged one (a part of it reaching past its end).
QHash<quint32, quint32> substitutions(const QByteArray& gsub);

// Half-width characters (the single-byte ones of CP932: ASCII and half-width katakana) stay unturned on
// a vertical line, sideways on the card; every other character is turned to stand upright, unless it is
// one set sideways (isSideways) that the font has no vertical form of.
bool isHalfWidth(char32_t c);

// Whether Unicode gives c the vertical orientation R or Tr (UAX #50): set sideways in vertical text, a
// quarter turn clockwise, unless the font has a vertical form of it. Covers the blocks of CP932's
// double-byte characters (the full-width hyphen, dashes, brackets, arrows, mathematical signs, box
// drawing, Greek and Cyrillic) and the dashes the input methods give.
bool isSideways(char32_t c);

// Height of the centre of the ideographic em box above the baseline, in em. A font whose OS/2 typo
// ascender and descender span exactly one em (as Japanese fonts declare their em box) gives its middle;
// any other font the usual Japanese design, 0.88 em above to 0.12 em below the baseline.
double emBoxCentre(const QRawFont& font);

}  // namespace kb::vertical
