// The texts of a card taken apart as a Japanese address is written: an address line broken between its
// parts (before the building, never inside a number or a word), a name split from its title, the given
// name found for aligning a joint name (連名), numbers as kanji numerals of the 十・百 form, and the runs
// of exactly two digits that stand side by side in one em (縦中横).
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace kb::autolayout {

// Blanks (half- or full-width) removed at both ends.
QString trimBlanks(const QString& text);

// The typed lines of a box text (CR LF, LF or CR between them), each trimmed, empty ones left out.
QStringList typedLines(const QString& text);

// The parts of an address line: one part, or two when a building or facility name follows the block
// number (the first run of kana, letters or kanji after it; blanks between the two are dropped).
// A number with its 丁目/番/番地/号/号室/階, a run of digits and a word are never split.
QStringList addressParts(const QString& line);

// The columns (or lines) of an address: the lines as typed; a single line broken into its parts.
QStringList addressColumns(const QStringList& lines);

// A name line with its title: the name as typed (a run of blanks inside it kept as its first blank) and
// the title it ends in (様, 殿, 御中, 先生, 君, くん, ちゃん, さん, 各位), or, with none and honorific
// set, 様.
struct NameLine {
    QString name;
    QString title;
    // Where the given name begins in name (after its blank); -1 without a blank.
    qsizetype given = -1;
};
NameLine splitName(const QString& line, bool honorific);

// Numbers in the 十・百 form (10 十, 14 十四, 20 二十, 105 百五, up to 9999), a hyphen between two
// digits as the long vowel mark. Numbers of more than four digits, with a leading 0, joined by hyphens
// to such a number (postal codes, telephone numbers) or after 〒 stay digit by digit (一〇五).
QString kanjiTens(const QString& text);

// One piece of a vertical column: characters set one below the other, or two digits side by side in
// one em (text then holds the two digits half-width).
struct ColumnPiece {
    QString text;
    bool pair = false;
};
// The pieces of a column; with pairs unset, one piece of the whole text.
std::vector<ColumnPiece> columnPieces(const QString& text, bool pairs);

}  // namespace kb::autolayout
