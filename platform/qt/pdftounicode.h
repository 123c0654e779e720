// The text layer of the PDF files Qt's writer makes: which character a glyph reads as. The writer gives
// each glyph the lowest code point of the font's character map that leads to it, so a glyph that a font
// shares between several characters reads as the first of them, whichever was printed: in Noto CJK
// 大 as the Kangxi radical ⼤ (U+2F24), the ideographic space as the em space, 、 in vertical writing as
// its presentation form ︑, in most faces the blank as the tab. The printer notes which character it
// printed with such a glyph, and the written file's maps are mended to say so.
#pragma once

#include <QByteArray>
#include <QHash>

namespace kb::pdftext {

// Per font, by the name the PDF gives it (its PostScript name with blanks as "_", as /BaseFont says):
// the character the file's map gives a glyph → the character printed with that glyph.
using Mends = QHash<QByteArray, QHash<char16_t, char16_t>>;

// The changed stretch of the file, [first, end); first < 0 when nothing changed.
struct Mended {
    int values = 0;
    qsizetype first = -1, end = -1;
};

// Mends the ToUnicode maps of the fonts of a PDF file in place, each value written over with one of the
// same length, so that every byte offset of the file stays. Reads the file's own cross-reference table
// to find the font objects; a map that is compressed, or that the table does not lead to, stays as it
// is, and so does a value inside a run of consecutive values (a bfrange of one destination for several
// codes: Qt writes one only for ten glyphs or more whose characters follow one another).
Mended mendToUnicode(QByteArray& pdf, const Mends& mends);

// The PostScript name (name ID 6) of a font's "name" table, as the PDF writer names the font: from the
// Windows Unicode record, else the Macintosh Roman one; empty when it has neither or is damaged.
QByteArray postscriptName(const QByteArray& nameTable);

}  // namespace kb::pdftext
