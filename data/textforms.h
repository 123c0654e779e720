// The three forms of a record text (stored, box, list), the alignment of lines by leading blanks, the
// postal-code key of the active box, and today's date text.
#pragma once

#include "platform/core/seams.h"
#include "platform/core/textbox.h"

#include <QByteArray>
#include <QByteArrayView>

namespace kb {

// The indent code that stands for n leading blanks in stored text: byte 08, then 30 hex + n.
QByteArray indentCode(int blanks);

// The display modes of displayform.
enum DisplayMode { ListForm = 0, AddressBox = 1, NameBox = 2, CommentBox = 3, SenderBox = 4, Unfitted = 10 };

// The boxes whose font and width the box forms of modes 1 to 4 are fitted to (null: no fitting).
struct FormBoxes {
    TextBox* address = nullptr;
    TextBox* namae = nullptr;
    TextBox* comments = nullptr;
    TextBox* sendertext = nullptr;
    TextBox* forMode(int mode) const;
};

// The box's text in stored form: line ends only where typed, leading blanks as indent codes, trailing
// blanks dropped.
QByteArray storedform(const TextBox& box);

// Stored text in list form (mode 0), box form (1 to 4, fitted to that box of boxes) or unfitted box form (10).
QByteArray displayform(const QByteArray& text, int mode, const FormBoxes& boxes = {});
// Appends text in list form (displayform's ListForm) to out, without a copy of its own.
void appendListForm(QByteArray& out, QByteArrayView text);

// Right-aligns (0), centres (1) or un-aligns (2) the selected lines of box, or its caret line. active is
// the text box that has the focus, null when the focus is on another kind of control (then: beep).
void alignlines(TextBox* active, int alignment, const Seams& seams);

// The postal-code key of box: its selection, else its caret line, with full-width digits made ASCII. When
// it begins with "〒": the seven-digit code that follows (blanks skipped) as "NNN-NNNN", else the three
// characters after the mark.
QByteArray postalkey(const TextBox& box);

// The address part of a postal-code entry "NNN-NNNN,address": the text after its first comma, blanks
// removed at both ends; an entry without a comma is all address.
QByteArray addresspart(const QByteArray& entry);

// Puts the address part of a postal-code entry on a line of its own after the last line of box that is not
// empty (trailing blanks and line ends dropped); an empty box gets the address alone.
void insertpostal(TextBox& box, const QByteArray& entry);

// The clock's date as "yyyy-mm-dd".
QByteArray todaytext(const Clock& clock);

}  // namespace kb
