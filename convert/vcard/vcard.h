// The reader of vCard files (.vcf, versions 2.1, 3.0 and 4.0) as phones and mail services export their
// contacts: UTF-8 or Shift-JIS, folded lines, QUOTED-PRINTABLE values and CHARSET parameters, any number
// of cards. Each card becomes one member: the name from N (family name first, "姓　名"), from ORG when
// there is no N; a card whose address is not the home one also has its ORG on a line above the person
// and its TITLE before the name. The first home address (else the first) as the 〒 code, prefecture, city
// and street on one line and the building on the next; the readings (X-PHONETIC-*) with the preferred
// (else the first) telephone number after them, and NOTE, in the comment. Everything else on a card is
// left out. Qt Core only.
#pragma once

#include <QByteArray>

#include <vector>

namespace kb::vcard {

struct ImportSettings {
    bool honorific = false;  // " 様" after each name
    QByteArray date;         // the last-change date every member gets, "yyyy-mm-dd"
};

struct ImportResult {
    enum Status {
        Done,
        NoCards,  // the file holds no card at all: it is no vCard file
        TooMany,  // the data file would be full: the cards from `cards` + 1 on were not read
    };
    Status status = Done;
    int cards = 0;                // cards found (read or not)
    int members = 0;              // members made
    std::vector<int> unreadable;  // numbers (from 1) of the cards that could not be read
    std::vector<int> empty;       // numbers of the cards with neither a name nor an address
    int replaced = 0;             // characters that became the geta mark
    int controls = 0;             // control characters left out (a tab: made a blank)
    int truncated = 0;            // members with a field cut to its size
    QByteArray records;           // the members' records, kRecordLength bytes each
};

ImportResult importCards(const QByteArray& file, const ImportSettings& settings);

}  // namespace kb::vcard
