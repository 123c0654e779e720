// The search of the search dialog: which fields of a member it looks in, the case folding on CP932 bytes,
// and the test of one member of the list snapshot in orderbuf.
#pragma once

#include "data/addressbook.h"

#include <QByteArray>

namespace kb {

// The field boxes of the search dialog, in their order.
struct SearchFields {
    bool address = false, name = false, comment = false, date = false;
    bool any() const { return address || name || comment || date; }
};

// Lower-cases the Latin letters of CP932 text: A-Z, and the full-width Ａ-Ｚ (82 60-79) to ａ-ｚ
// (82 81-9A). Only whole characters are folded: a trail byte in 41-5A (as in "ア", 83 41) is kept.
QByteArray foldcase(const QByteArray& text);

// The text a search looks in: each ticked field, in the order address, name, comment, date, followed by
// CR LF; the text fields in their list form, the date with trailing blanks removed.
QByteArray searchtext(const AddressRecord& rec, const SearchFields& fields);

// True when the member at list position p (counted from 1, in orderbuf) holds word in a ticked field,
// case folded as above and matched at character boundaries only. The record is read into a buffer of
// its own; recbuf is left alone.
bool matchmember(AddressBook& ab, int p, const QByteArray& word, const SearchFields& fields);

// The first position from from to to in steps of step (1 or -1) whose member matches; 0 when none, or
// when from lies beyond to in the direction of the step.
int findmember(AddressBook& ab, int from, int to, int step, const QByteArray& word,
               const SearchFields& fields);

}  // namespace kb
