// The postal-code dictionary "yubin.dat" and the two public data sets it is built from: the JSONP files
// of a published postal-code package (one array per code: code, prefecture, city, town, street, ...) and
// the postal operator's own download, KEN_ALL.CSV (CP932, 15 columns per line).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

namespace kb::yubin {

struct PostalEntry {
    QString code;     // "NNN-NNNN"
    QString address;  // prefecture, city, town (and, for a business code, the street part)
};

// The entries of one JSONP file ("callback([[\"_1050011\", \"東京都\", \"港区\", \"芝公園\", ...], ...])").
// False with *error set when the text is not such a file.
bool readJsonp(const QByteArray& text, QList<PostalEntry>* entries, QString* error);

// Which of the postal operator's two files the bytes are: KEN_ALL.CSV in CP932 or utf_ken_all.csv in
// UTF-8 (a byte-order mark allowed). Neither: bytes that are valid in neither encoding, or hold control
// characters no text file of the operator has (a ZIP archive, a UTF-16 file).
enum class KenAllEncoding { Cp932, Utf8, Neither };
KenAllEncoding kenAllEncoding(const QByteArray& bytes);

// The entries of KEN_ALL.CSV or utf_ken_all.csv, told apart by kenAllEncoding. In KEN_ALL.CSV a town
// name split over several lines (an opening parenthesis closed on a later line of the same code) is
// joined; an opening parenthesis that no later line of its code closes is a damaged line, kept up to the
// parenthesis, and the lines after it are read as records of their own. utf_ken_all.csv has one record
// per line. "以下に掲載がない場合" and "...の次に番地がくる場合" stand for the whole city, as "一円" does
// for a village that is a single district; a trailing note in parentheses is dropped, a floor in
// parentheses kept. False with *error set (and no entries added) when the file is neither of the two,
// or (naming the line) when a line does not have the file's columns. *steps (when given) is set to the
// work the reading of the towns took: the characters looked at for parentheses and the lines visited
// while joining, which stay within a small multiple of the file's size whatever its parentheses.
bool readKenAll(QIODevice& in, QList<PostalEntry>* entries, QString* error, qint64* steps = nullptr);

// The town name of KEN_ALL as an address part (after joining), as readKenAll uses it.
QString townPart(const QString& town);

// Sorts by code (districts of one code keep their order), drops repeated lines and writes them as
// "NNN-NNNN,address" + CR LF in CP932. *replaced counts characters CP932 could not hold.
QByteArray writeDictionary(QList<PostalEntry> entries, int* replaced = nullptr);

}  // namespace kb::yubin
