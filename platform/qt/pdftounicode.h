// The text layer of the PDF files Qt's writer makes: which character a glyph reads as. The writer gives
// each glyph the lowest code point of the font's character map that leads to it, so a glyph that a font
// shares between several characters reads as the first of them, whichever was printed: in Noto CJK
// 大 as the Kangxi radical ⼤ (U+2F24), the ideographic space as the em space, 、 in vertical writing as
// its presentation form ︑, in most faces the blank as the tab; a glyph outside the character map (a
// vertical form: IPA's ー, Noto's vertical kana) reads as nothing. The printer notes the glyphs it drew
// and the characters it printed with them, and the written file's maps are mended to say so.
#pragma once

#include <QByteArray>
#include <QHash>

#include <vector>

namespace kb::pdftext {

// A glyph drawn in a font: the character the writer's map gives it (the lowest of the font's character
// map that leads to it; 0 for a glyph no character leads to, such as a vertical form) and the character
// printed with it first (0 when not known).
struct Glyph {
    char16_t value;
    char32_t printed;
};

// Per font, by the name the PDF gives it (its PostScript name with blanks as "_", as /BaseFont says):
// the glyphs drawn in the order they were first drawn, in which the writer numbers them (from 1).
using Mends = QHash<QByteArray, std::vector<Glyph>>;

// What changed: values written over, codes put in, and the changed stretch of the file [first, end)
// (first < 0 when nothing changed); resized when the file changed length (then the stretch is all of it).
struct Mended {
    int values = 0, added = 0;
    qsizetype first = -1, end = -1;
    bool resized = false;
};

// Mends the ToUnicode maps of the fonts of a PDF file: a value that reads as another character than the
// one printed with its glyph is written over with one of the same length, in place, so that every byte
// offset of the file stays; and, when the map gives every other glyph the value the glyphs drawn say,
// so that its codes are known to be numbered in the order drawn, the glyphs it gives no character (a
// vertical form outside the font's character map) are given theirs, the file's cross-reference table
// moved on to match. Reads the file's own table to find the font objects; a map that is compressed, or
// that the table does not lead to, stays as it is, and so does a value inside a run of consecutive values
// (a bfrange of one destination for several codes: Qt writes one only for ten glyphs or more whose
// characters follow one another).
Mended mendToUnicode(QByteArray& pdf, const Mends& mends);

// The PostScript name (name ID 6) of a font's "name" table, as the PDF writer names the font: from the
// Windows Unicode record, else the Macintosh Roman one; empty when it has neither or is damaged.
QByteArray postscriptName(const QByteArray& nameTable);

}  // namespace kb::pdftext
