// The New Year round read from the history lines in the members' comments ("送信:年賀状/20-Dec-26",
// "受信:喪中/3-12月-26"): who was sent a card, who sent one, whose reply is due, whose card did not come,
// and who is in mourning; and the one way a history line is appended to a stored comment, which never
// repeats a line and never cuts one off at the end of the field.
#pragma once

#include "data/addressbook.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace kb::newyear {

// One history line as the program writes it: direction, kind and date.
struct HistoryEntry {
    bool sent = false;  // "送信"; false: "受信"
    QString kind;       // "年賀状", "喪中", ...
    QDate date;
};

// The date of a history line, "d-mmm-yy": the day (one or two digits), the abbreviated month in English
// ("Dec"; "Sept" as some English locales write it) or Japanese ("12月"), and two digits of the year, 00 to
// 79 in 2000 to 2079 and 80 to 99 in 1980 to 1999. Any other text is no date: a line the user changed is
// left out rather than guessed at.
std::optional<QDate> readHistoryDate(const QString& text);

// One line of a comment (without its line end) when it is a history line exactly as the program writes
// it: "送信" or "受信", ":", a kind, "/", a date. Blanks at its end are allowed, nothing else.
std::optional<HistoryEntry> readHistoryLine(const QString& line);

// The history lines of a stored comment (CP932, lines ended by CR LF), in their order.
std::vector<HistoryEntry> historyOf(const QByteArray& comment);

// The round the household is preparing on day today: the coming New Year, the year after today's from
// October on, otherwise today's year.
int comingRound(const QDate& today);

// The days of round year: cards of the round are dated from October of the year before to March of the
// year; mourning notices that count for it from June of the year before to January of the year.
QDate cardsFrom(int year);
QDate cardsTo(int year);
QDate mourningFrom(int year);
QDate mourningTo(int year);
// The list of cards that did not come is shown from 8 January of the year on.
QDate notArrivedFrom(int year);

// One member's part in a round.
struct MemberRound {
    bool sent = false;      // a "送信:年賀状" line in the round
    bool received = false;  // a "受信:年賀状" line in the round
    bool mourning = false;  // a "受信:喪中" or "送信:喪中" line in the mourning span
};
MemberRound memberRound(const QByteArray& comment, int year);

// An entry of a round's list: the member's record number and its text in list form (CP932).
struct RoundMember {
    int record = 0;
    QByteArray text;
};

struct RoundLists {
    int year = 0;
    std::vector<RoundMember> sent;        // 送った
    std::vector<RoundMember> received;    // 届いた
    std::vector<RoundMember> replyDue;    // 返事が必要: received, not sent
    std::vector<RoundMember> notArrived;  // 届かなかった: sent, not received (empty while too early)
    std::vector<RoundMember> mourning;    // 喪中
    bool tooEarly = false;                // today is before notArrivedFrom(year)
};

// The lists of round year over the members of the open list (the main list), in list order; today says
// whether the list of cards that did not come can be given yet. A member whose record cannot be read is
// left out. recbuf is not touched.
RoundLists roundlists(AddressBook& ab, int year, const QDate& today);

// What appending a history line to a comment came to.
enum class Appended {
    Added,         // the comment holds the new line at its end
    AlreadyThere,  // the same line (direction, kind and date text) is in the comment: nothing added
    NoRoom,        // the line does not fit into the comment field whole: nothing added
};
struct HistoryAppend {
    QByteArray comment;  // the comment to store (the old one when nothing was added)
    Appended outcome = Appended::Added;
};

// Appends line (ending with CR LF) to the stored comment: trailing blanks of the comment dropped, a line
// end put first when the comment is not empty and does not end in one. The result must fit the comment
// field (kCommentSize bytes) whole, the line's own line end included.
HistoryAppend appendHistory(const QByteArray& comment, const QByteArray& line);

// Whether one of the comment's lines is exactly line (its line end left out of the comparison).
bool hasLine(const QByteArray& comment, const QByteArray& line);

// The messages of the round, names given in list form (CP932). A long list names its first members and
// the count of the others.
// The print run's question before a run of New Year cards: "喪中の n 人を除いて印刷しますか?".
QString mourningQuestion(int count);
// The members a run left out because they are in mourning.
QString mourningSkippedMessage(const std::vector<QByteArray>& names);
// The members whose comment could not take the new history line.
QString fullCommentMessage(const std::vector<QByteArray>& names);

}  // namespace kb::newyear
