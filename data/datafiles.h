// The data, order and group files: opening one (loaddata) fills the member lists; the list state (order
// file or group file, and the deletion marks) is written back by savelistorder and writedelmarks.
#pragma once

#include "data/addressbook.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace kb {

// Records 1 to 20 of a group file hold the parent data file's name, one character per record.
inline constexpr int kGroupHeadRecords = 20;

struct GroupHead {
    QString parentname;            // empty when the first record is no printable character
    std::vector<int16_t> members;  // records 21 on, in list order
};

// Parses the bytes of a group file (an odd last byte is ignored).
GroupHead parseGroupFile(const QByteArray& bytes);
// The bytes of a group file naming parentname (at most 20 characters are kept) with these members.
QByteArray groupFileBytes(const QString& parentname, const std::vector<int16_t>& members);

// The order file's name: the parent data file's name with its last four characters replaced by ".pnt".
QString orderFileName(const QString& parentname);

// Opens the data or group file at path (a bare name is taken in curdir) and fills the lists. position is
// the main-list entry to make current; -1 creates a new data file. True when the file was opened.
bool loaddata(AddressBook& ab, const QString& path, int position);

// Reads the head and order of curdir + groupname into parentname and orderbuf. False when the file
// cannot be read.
bool readgrouphead(AddressBook& ab);

// Writes the main list's order: the group file in group mode, else the order file. False on any error
// (the old file is then left as it was).
bool savelistorder(AddressBook& ab);

// Sets the deletion mark of every member on the deleted list to -1 in the data file, without touching
// recbuf; a member stored with another negative mark is written -1 too, one taken off the list is not.
bool writedelmarks(AddressBook& ab);

// The whole list state: savelistorder, then writedelmarks.
bool saveliststate(AddressBook& ab);

// Writes the group file curdir + name naming the open parent data: all entries of the main list, or the
// selected ones (selidx) in that order. False on any error.
bool writegroupfile(AddressBook& ab, const QString& name, bool selectedOnly);
// The same with the members given, in this order.
bool writegroupfile(AddressBook& ab, const QString& name, const std::vector<int16_t>& members);

// Opens the open file again as it now is on disk, nothing of what was open saved (another program
// changed it); the main list keeps its position where the file still has it. False when it cannot be
// opened again: the user was told why, and no file is open then.
bool reopendata(AddressBook& ab);

// Closes the open file without saving anything and empties the lists.
void closedata(AddressBook& ab);

}  // namespace kb
