// The book of the New Year round tests: members whose comments hold history lines of several rounds, in
// both month-name forms, lines the user edited into other forms, and a comment that is full.
#pragma once

#include "data/record.h"
#include "platform/core/cp932.h"
#include "records.h"
#include "testutil.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace roundbook {

struct Member {
    const char16_t* name;
    QByteArray comment;
};

// Record n is members()[n - 1]; its name is "一郎", "二郎", ...
inline std::vector<Member> members() {
    using kbtest::sj;
    using namespace Qt::StringLiterals;
    // 200 bytes whose last line is a history line of the 2027 round.
    QByteArray full = sj(u"受信:年賀状/3-1月-27\r\n"_s);
    full = sj(u"メモ"_s) + QByteArray(kb::kCommentSize - 4 - 2 - full.size(), '.') + "\r\n" + full;
    return {
        {u"一郎", sj(u"送信:年賀状/20-Dec-25\r\n受信:年賀状/1-1月-26\r\n送信:年賀状/15-12月-26\r\n"_s)},
        {u"二郎", sj(u"旧友\r\n受信:年賀状/2-Jan-27"_s)},
        {u"三郎", sj(u"送信:年賀状/28-Dec-25\r\n受信:喪中/10-Nov-26\r\n"_s)},
        // Edited: a note after the date, a full-width colon, another date form, a day that does not
        // exist, an indented line, a three-digit year.
        {u"四郎",
         sj(u"送信:年賀状/20-Dec-26 済\r\n受信：年賀状/1-Jan-27\r\n送信:年賀状/2026-12-20\r\n"
            u"受信:年賀状/31-Feb-27\r\n\x08\x32送信:年賀状/21-Dec-26\r\n受信:年賀状/1-Jan-027\r\n"_s)},
        {u"五郎", full},
        {u"六郎", sj(u"送信:喪中/5-Jun-26\r\n送信:年賀状/25-Dec-80\r\n受信:年賀状/1-Jan-99\r\n"_s)},
        {u"七郎",
         sj(u"受信:年賀状/7-Jan-26\r\n送信:年賀状/4-1月-26\r\n受信:喪中/31-1月-26\r\n受信:喪中/1-Feb-26\r\n"_s)},
        {u"八郎", sj(u"受信:喪中/1-Sept-26\r\n"_s)},
    };
}

inline QByteArray dataFile() {
    QByteArray out;
    for (const Member& m : members())
        out += kbtest::recordBytes(0, kbtest::sj(QString::fromUtf16(m.name)),
                                   kbtest::sj(QStringLiteral(u"東京都")), m.comment);
    return out;
}

inline QByteArray orderFile() {
    return kbtest::words({1, 2, 3, 4, 5, 6, 7, 8});
}

}  // namespace roundbook
