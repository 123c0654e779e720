// What an imported member is made of, and how its parts become the three text fields: the parts of a
// name on one line (family name first, a title before it), a company line above it, a postal code as the
// address's first line ("〒NNN-NNNN"), prefecture, city and street joined on the next and the building on
// a line of its own, the comment one line per part with the phone beside the readings. Also the key by
// which two members count as the same person, and the header line of a comma-separated file guessed
// from its column names. Qt Core only.
#pragma once

#include "convert/csv/csvconvert.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

namespace kb::csv {

// What a part (a column of a text file, a property of a card) is within its field. Only the roles of
// the field a part goes to matter: a family name moved to the comment is one more comment line.
enum ColumnRole {
    PlainPart = 0,  // as its column's place gives it
    FamilyName,
    GivenName,
    MiddleName,
    FullName,  // the whole name: left out when the row has the parts
    Reading,   // a name's reading (furigana)
    FamilyReading,
    GivenReading,
    Company,     // on its own line above the person
    Department,  // after the company on that line
    PostalCode,
    Region,    // prefecture
    Locality,  // city, ward, town
    Street,
    Extended,     // building and room: its own line, last
    FullAddress,  // the whole address: left out when the row has the parts
    Title,        // the person's title (部長, 課長): before the name on its line
    Phone,        // a telephone number: the first one beside the readings, any other a line of its own
};

struct Part {
    int field = 0;  // ColumnField: 1 address, 2 name, 3 comment; anything else is dropped
    int role = PlainPart;
    QByteArrayView text;  // CP932
};

struct BuiltFields {
    QByteArray addr, name, comment;  // stored form, each line ended by CR LF
    bool nameCut = false;            // the company line was shortened so that the person fits
};

// Appends one record to records: blank (a whole packed record, live and dated) with the built fields
// stored in it the way AddressRecord::set stores them (blank padded, cut without splitting a double-byte
// character). True when a field was cut to fit.
bool appendBuiltRecord(QByteArray& records, const QByteArray& blank, const BuiltFields& built);

// An imported text (CP932) without its control characters, which a record does not hold as text: a tab
// becomes a blank, the others (NUL, escape, delete, the byte the stored form uses for its indent code)
// are left out. CR and LF stay, as the line ends they are. text itself when it has none, else the text
// made in scratch; count grows by the characters changed or left out. (No byte of those is ever part of
// a double-byte character, so the text is looked at byte by byte.)
QByteArrayView withoutControls(QByteArrayView text, QByteArray& scratch, int& count);
// The same in place.
void dropControls(QByteArray& text, int& count);

// Appends item in the stored form of a record text, followed by CR LF: every line end inside it (CR LF,
// LF or a lone CR, as spreadsheets write them) becomes CR LF, and the blanks a line begins with become
// the indent code.
void appendStored(QByteArray& out, QByteArrayView item);

// The three fields of one member from its parts. Empty parts are left out; honorific appends " 様" to
// the person's name (to the company line when there is no person). A title goes before the person's
// name on its line; when company and person do not fit the name field together, the company line loses
// its last units (then its end) and the person stays whole. Prefecture, city and the first street part
// make one address line, the building (an extended part, or what follows the block number of a street
// part after a blank) the next. The readings of the family and the given name in the comment make one
// line, family first, where the first of them stands; the first phone number goes at its end (at the
// end of a whole-name reading when there are only those, else on a line of its own).
BuiltFields buildFields(const std::vector<Part>& parts, bool honorific);
// The same into out, whose buffers are used again.
void buildFields(const std::vector<Part>& parts, bool honorific, BuiltFields& out);

// "〒NNN-NNNN" when text is a postal code (seven digits, a hyphen or not, half or full width, a leading
// 〒 or not), else nothing.
std::optional<QByteArray> postalLine(QByteArrayView text);

// The key under which members count as the same: name and address (stored forms) without blanks or line
// ends, widths folded, an honorific "様" at the end of the name dropped. Empty when both are empty.
QString memberKey(const QByteArray& name, const QByteArray& addr);

// memberKey for many members at a time, with the same result: what each CP932 code folds to is learnt
// the first time it is met, so text of characters that folding leaves alone (the kanji, the full-width
// kana, ASCII) is keyed without decoding or normalising it again. Text with any other character (half-
// width kana, full-width letters, a broken code) takes memberKey's own way.
class MemberKeys {
  public:
    MemberKeys();
    ~MemberKeys();
    MemberKeys(const MemberKeys&) = delete;
    MemberKeys& operator=(const MemberKeys&) = delete;
    // name and addr as stored, without the field's trailing blanks.
    QString key(QByteArrayView name, QByteArrayView addr);
    // The same key, kept by this object (valid as long as it lives) rather than allocated on its own.
    QStringView keptKey(QByteArrayView name, QByteArrayView addr);

  private:
    struct Entry;
    // Writes the folded text of stored from out on and returns where it ends; null when a character
    // asks for memberKey's way.
    char16_t* foldQuick(QByteArrayView stored, char16_t* out);
    // What the code (bytes) is, learnt and kept.
    const Entry& learn(int code, QByteArrayView bytes);
    // The key from begin on (room for name.size() + 1 + addr.size() units): its end, begin for an empty
    // key, null when the text asks for memberKey's way.
    char16_t* writeQuick(QByteArrayView name, QByteArrayView addr, char16_t* begin);
    // Where units more of kept keys go.
    char16_t* room(qsizetype units);
    std::vector<Entry> table_;
    QByteArray squeezed_;
    std::vector<std::unique_ptr<char16_t[]>> blocks_;
    char16_t* kept_ = nullptr;
    char16_t* keptEnd_ = nullptr;
};

// Indices (from 0) of the records (kRecordLength bytes each) whose key is in known or is that of an
// earlier record of records; members with an empty key are never duplicates.
std::vector<int> duplicateRecords(const QByteArray& records, const QSet<QString>& known);

// records without the records at the given (ascending) indices.
QByteArray withoutRecords(const QByteArray& records, const std::vector<int>& indices);

// The first line of a text file read as a header: whether it is one (no item is a postal code or a date,
// and at least one is a known column name), and for each column the field and role its name gives.
struct HeaderGuess {
    bool header = false;
    std::vector<int> fields;  // ColumnField
    std::vector<int> roles;   // ColumnRole
};
HeaderGuess guessHeader(const QList<QByteArray>& items);

}  // namespace kb::csv
