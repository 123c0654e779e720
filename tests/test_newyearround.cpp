// The New Year round over the history lines: reading a line and its date, the lists of a round for two
// years, and appending a line without repeating it or cutting it off.
#include "data/datafiles.h"
#include "round/core/newyearround.h"
#include "roundbook.h"

#include <gtest/gtest.h>

using namespace kb;
using namespace kb::newyear;
using namespace Qt::StringLiterals;
using kbtest::sj;

namespace {

TEST(HistoryDate, ReadsEveryFormTheProgramWrites) {
    const struct {
        QString text;
        QDate date;
    } cases[] = {
        {u"20-Dec-26"_s, QDate(2026, 12, 20)},  {u"5-Jan-27"_s, QDate(2027, 1, 5)},
        {u"1-Sep-26"_s, QDate(2026, 9, 1)},     {u"1-Sept-26"_s, QDate(2026, 9, 1)},
        {u"20-12月-26"_s, QDate(2026, 12, 20)}, {u"3-1月-27"_s, QDate(2027, 1, 3)},
        {u"31-10月-00"_s, QDate(2000, 10, 31)}, {u"1-Jan-79"_s, QDate(2079, 1, 1)},
        {u"1-Jan-80"_s, QDate(1980, 1, 1)},     {u"31-Dec-99"_s, QDate(1999, 12, 31)},
        {u"05-Jan-27"_s, QDate(2027, 1, 5)},  // a day typed with its zero is still that day
    };
    for (const auto& c : cases) {
        const auto d = readHistoryDate(c.text);
        ASSERT_TRUE(d.has_value()) << c.text.toStdString();
        EXPECT_EQ(*d, c.date) << c.text.toStdString();
    }
    // Every month by both of its names.
    const char16_t* const english[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                       u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    for (int m = 1; m <= 12; ++m) {
        for (const QString& name : {QString::fromUtf16(english[m - 1]), u"%1月"_s.arg(m)}) {
            const auto d = readHistoryDate(u"9-"_s + name + u"-26"_s);
            ASSERT_TRUE(d.has_value()) << name.toStdString();
            EXPECT_EQ(*d, QDate(2026, m, 9)) << name.toStdString();
        }
    }
}

TEST(HistoryDate, AnyOtherTextIsNoDate) {
    for (const QString& text : {u""_s,           u"20-Dec-2026"_s,    u"2026-12-20"_s, u"20-dec-26"_s,
                                u"20-DEC-26"_s,  u"20-December-26"_s, u"20-Dez.-26"_s, u"20-０１月-26"_s,
                                u"20-01月-26"_s, u"20-13月-26"_s,     u"20-0月-26"_s,  u"20-１２月-26"_s,
                                u"31-Feb-27"_s,  u"0-Jan-27"_s,       u"123-Jan-27"_s, u"20-Dec-2"_s,
                                u"20/Dec/26"_s,  u"20-Dec-26 "_s,     u" 20-Dec-26"_s, u"20-Dec-26-1"_s,
                                u"２０-Dec-26"_s})
        EXPECT_FALSE(readHistoryDate(text).has_value()) << text.toStdString();
}

TEST(HistoryLine, OnlyTheProgramsOwnForm) {
    const auto sent = readHistoryLine(u"送信:年賀状/20-Dec-26"_s);
    ASSERT_TRUE(sent);
    EXPECT_TRUE(sent->sent);
    EXPECT_EQ(sent->kind, u"年賀状");
    EXPECT_EQ(sent->date, QDate(2026, 12, 20));
    const auto received = readHistoryLine(u"受信:喪中/3-11月-26  "_s);
    ASSERT_TRUE(received) << "blanks at the end are allowed";
    EXPECT_FALSE(received->sent);
    EXPECT_EQ(received->kind, u"喪中");
    for (const QString& line :
         {u"送信：年賀状/20-Dec-26"_s, u"送信:年賀状／20-Dec-26"_s, u"返信:年賀状/20-Dec-26"_s,
          u" 送信:年賀状/20-Dec-26"_s, u"送信:年賀状/20-Dec-26 済"_s, u"送信:/20-Dec-26"_s,
          u"送信:年賀 状/20-Dec-26"_s, u"メモ 送信:年賀状/20-Dec-26"_s})
        EXPECT_FALSE(readHistoryLine(line)) << line.toStdString();
}

TEST(HistoryLine, TheLinesOfAStoredComment) {
    // A comment cut at the field's end keeps a last line without its line end; a cut date is no date.
    const QByteArray comment =
        sj(u"メモ\r\n受信:年賀状/1-Jan-27\r\n手書き\r\n送信:年賀状/20-12月-26\r\n送信:暑中見舞/1-Aug-2"_s);
    const auto lines = historyOf(comment + QByteArray(20, ' '));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].date, QDate(2027, 1, 1));
    EXPECT_TRUE(lines[1].sent);
    EXPECT_EQ(historyOf(sj(u"送信:年賀状/20-Dec-26"_s)).size(), 1u) << "the last line needs no line end";
}

TEST(Round, TheComingNewYearChangesInOctober) {
    EXPECT_EQ(comingRound(QDate(2026, 9, 30)), 2026);
    EXPECT_EQ(comingRound(QDate(2026, 10, 1)), 2027);
    EXPECT_EQ(comingRound(QDate(2026, 12, 31)), 2027);
    EXPECT_EQ(comingRound(QDate(2027, 1, 1)), 2027);
}

TEST(Round, TheSpansOfARound) {
    const auto card = [](const QString& date) { return sj(u"送信:年賀状/"_s + date); };
    EXPECT_FALSE(memberRound(card(u"30-Sep-26"_s), 2027).sent);
    EXPECT_TRUE(memberRound(card(u"1-Oct-26"_s), 2027).sent);
    EXPECT_TRUE(memberRound(card(u"31-3月-27"_s), 2027).sent);
    EXPECT_FALSE(memberRound(card(u"1-Apr-27"_s), 2027).sent);
    const auto mourning = [](const QString& date) { return sj(u"受信:喪中/"_s + date); };
    EXPECT_FALSE(memberRound(mourning(u"31-May-26"_s), 2027).mourning);
    EXPECT_TRUE(memberRound(mourning(u"1-Jun-26"_s), 2027).mourning);
    EXPECT_TRUE(memberRound(mourning(u"31-Jan-27"_s), 2027).mourning);
    EXPECT_FALSE(memberRound(mourning(u"1-Feb-27"_s), 2027).mourning);
    EXPECT_FALSE(memberRound(sj(u"受信:暑中見舞/1-Jan-27"_s), 2027).received) << "another kind";
}

TEST(Round, TheDatesOfARound) {
    const RoundDates d = roundDates(2027);
    EXPECT_EQ(d.mourningNoticesBy, QDate(2026, 12, 10));
    EXPECT_EQ(d.cardsAcceptedFrom, QDate(2026, 12, 15));
    EXPECT_EQ(d.cardsPostedBy, QDate(2026, 12, 25));
    EXPECT_EQ(d.delivery, QDate(2027, 1, 1));
    EXPECT_EQ(d.matsunouchiTo, QDate(2027, 1, 7));
    EXPECT_EQ(d.kanchuFrom, QDate(2027, 1, 8));
    EXPECT_EQ(d.kanchuTo, QDate(2027, 2, 3));
    EXPECT_EQ(d.yokanFrom, QDate(2027, 2, 4));
    // 立春 fell on 3 February in 2021 and 2025: the cold season ends a day earlier.
    for (const int year : {2021, 2025}) {
        EXPECT_EQ(roundDates(year).kanchuTo, QDate(year, 2, 2));
        EXPECT_EQ(roundDates(year).yokanFrom, QDate(year, 2, 3));
    }
}

// Who is owed a 寒中見舞い in the round of 2027, by the lines of the comment and the day.
TEST(Round, WhoIsOwedAKanchuMimai) {
    const QDate december(2026, 12, 20), matsu(2027, 1, 7), after(2027, 1, 8), february(2027, 2, 10);
    const struct {
        const char* why;
        QString comment;
        std::vector<QDate> due, notDue;
    } cases[] = {
        {"their household mourns", u"受信:喪中/10-Nov-26"_s, {december, after, february}, {}},
        {"a notice of the last round", u"受信:喪中/10-Nov-25"_s, {}, {after}},
        {"a 年賀状 went before the notice came",
         u"送信:年賀状/20-Dec-26\r\n受信:喪中/28-Dec-26"_s,
         {},
         {after}},
        {"a card unanswered is late after the 松の内",
         u"受信:年賀状/2-Jan-27"_s,
         {after, february},
         {december, matsu}},
        {"answered with a 年賀状", u"受信:年賀状/2-Jan-27\r\n送信:年賀状/5-Jan-27"_s, {}, {after}},
        {"a card came while the user's household mourns",
         u"送信:喪中/1-Dec-26\r\n受信:年賀状/1-Jan-27"_s,
         {matsu, after},
         {}},
        {"the user's notice alone asks for no card", u"送信:喪中/1-Dec-26"_s, {}, {after}},
        {"sent already", u"受信:喪中/10-Nov-26\r\n送信:寒中見舞い/9-Jan-27"_s, {}, {after, february}},
        {"one of the last round does not count",
         u"受信:喪中/10-Nov-26\r\n送信:寒中見舞い/9-Jan-26"_s,
         {after},
         {}},
        {"one received is no answer", u"受信:年賀状/2-Jan-27\r\n受信:寒中見舞い/9-Jan-27"_s, {after}, {}},
        {"a card sent with no answer due", u"送信:年賀状/20-Dec-26"_s, {}, {after}},
    };
    for (const auto& c : cases) {
        const std::vector<MemberComment> members{{7, sj(u"七郎"_s), sj(c.comment)}};
        for (const QDate& day : c.due) {
            const auto list = kanchuList(members, 2027, day);
            ASSERT_EQ(list.size(), 1u) << c.why << " on " << day.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(list[0].record, 7);
            EXPECT_EQ(list[0].text, sj(u"七郎"_s));
        }
        for (const QDate& day : c.notDue)
            EXPECT_TRUE(kanchuList(members, 2027, day).empty())
                << c.why << " on " << day.toString(Qt::ISODate).toStdString();
    }
}

struct RoundBook : ::testing::Test {
    kbtest::TempDir tmp;
    ScriptedSeams scripted;
    PlainListBox main;
    AddressBook ab;

    void SetUp() override {
        ab.seams = scripted.seams();
        ab.mainlist = &main;
        ab.curdir = tmp.path();
        kbtest::writeBytes(tmp.file(u"ADDR.DAD"_s), roundbook::dataFile());
        kbtest::writeBytes(tmp.file(u"ADDR.pnt"_s), roundbook::orderFile());
        ASSERT_TRUE(loaddata(ab, tmp.file(u"ADDR.DAD"_s), 0));
    }
    static QStringList names(const std::vector<RoundMember>& list) {
        QStringList out;
        for (const RoundMember& m : list) out << cp932::decode(m.text);
        return out;
    }
};

TEST_F(RoundBook, TheFiveListsOfTwoYears) {
    const AddressRecord before = ab.recbuf;
    const RoundLists y2027 = roundlists(ab, 2027, QDate(2027, 1, 10));
    EXPECT_EQ(names(y2027.sent), QStringList{u"一郎"_s});
    EXPECT_EQ(names(y2027.received), (QStringList{u"二郎"_s, u"五郎"_s}));
    EXPECT_EQ(names(y2027.replyDue), (QStringList{u"二郎"_s, u"五郎"_s}));
    EXPECT_EQ(names(y2027.notArrived), QStringList{u"一郎"_s});
    EXPECT_EQ(names(y2027.mourning), (QStringList{u"三郎"_s, u"六郎"_s, u"八郎"_s}));
    // 六郎's mourning is the user's own notice, with no card from 六郎 to answer.
    EXPECT_EQ(names(y2027.kanchu), (QStringList{u"二郎"_s, u"三郎"_s, u"五郎"_s, u"八郎"_s}));
    EXPECT_EQ(names(roundlists(ab, 2027, QDate(2026, 12, 20)).kanchu), (QStringList{u"三郎"_s, u"八郎"_s}));
    EXPECT_FALSE(y2027.tooEarly);
    EXPECT_EQ(y2027.sent[0].record, 1);

    const RoundLists y2026 = roundlists(ab, 2026, QDate(2027, 1, 10));
    EXPECT_EQ(names(y2026.sent), (QStringList{u"一郎"_s, u"三郎"_s, u"七郎"_s}));
    EXPECT_EQ(names(y2026.received), (QStringList{u"一郎"_s, u"七郎"_s}));
    EXPECT_TRUE(y2026.replyDue.empty());
    EXPECT_EQ(names(y2026.notArrived), QStringList{u"三郎"_s});
    EXPECT_EQ(names(y2026.mourning), QStringList{u"七郎"_s});

    // Two-digit years of the last century.
    EXPECT_EQ(names(roundlists(ab, 1981, QDate(2027, 1, 10)).sent), QStringList{u"六郎"_s});
    EXPECT_EQ(names(roundlists(ab, 1999, QDate(2027, 1, 10)).replyDue), QStringList{u"六郎"_s});
    EXPECT_EQ(ab.recbuf.pack(), before.pack()) << "the current record is not touched";
}

TEST_F(RoundBook, BeforeTheEighthOfJanuaryItIsTooEarlyForCardsThatDidNotCome) {
    for (const QDate today : {QDate(2026, 12, 20), QDate(2027, 1, 7)}) {
        const RoundLists lists = roundlists(ab, 2027, today);
        EXPECT_TRUE(lists.tooEarly);
        EXPECT_TRUE(lists.notArrived.empty());
        EXPECT_EQ(names(lists.sent), QStringList{u"一郎"_s}) << "the other lists are there already";
    }
    EXPECT_FALSE(roundlists(ab, 2027, QDate(2027, 1, 8)).tooEarly);
}

TEST(AppendHistory, LineEndsRepeatsAndRoom) {
    const QByteArray line = sj(u"送信:年賀状/20-Dec-26\r\n"_s);
    const struct {
        QByteArray comment;
        QByteArray stored;
        Appended outcome;
    } cases[] = {
        {QByteArray(), line, Appended::Added},
        {sj(u"コメント   "_s), sj(u"コメント\r\n"_s) + line, Appended::Added},
        {sj(u"旧友\r\n"_s), sj(u"旧友\r\n"_s) + line, Appended::Added},
        // The same line is not added again, wherever it stands and whether or not it ends the comment.
        {sj(u"送信:年賀状/20-Dec-26\r\nメモ"_s), sj(u"送信:年賀状/20-Dec-26\r\nメモ"_s),
         Appended::AlreadyThere},
        {sj(u"メモ\r\n送信:年賀状/20-Dec-26"_s), sj(u"メモ\r\n送信:年賀状/20-Dec-26"_s),
         Appended::AlreadyThere},
        // Another date, another direction, the same date in the other month form: another line.
        {sj(u"送信:年賀状/19-Dec-26\r\n"_s), sj(u"送信:年賀状/19-Dec-26\r\n"_s) + line, Appended::Added},
        {sj(u"受信:年賀状/20-Dec-26\r\n"_s), sj(u"受信:年賀状/20-Dec-26\r\n"_s) + line, Appended::Added},
        {sj(u"送信:年賀状/20-12月-26\r\n"_s), sj(u"送信:年賀状/20-12月-26\r\n"_s) + line, Appended::Added},
        // A line that fits exactly, and one byte too many.
        {QByteArray(kCommentSize - 2 - line.size(), 'x'),
         QByteArray(kCommentSize - 2 - line.size(), 'x') + "\r\n" + line, Appended::Added},
        {QByteArray(kCommentSize - 1 - line.size(), 'x'), QByteArray(kCommentSize - 1 - line.size(), 'x'),
         Appended::NoRoom},
        {QByteArray(kCommentSize, 'x'), QByteArray(kCommentSize, 'x'), Appended::NoRoom},
    };
    for (const auto& c : cases) {
        const HistoryAppend a = appendHistory(c.comment, line);
        EXPECT_EQ(a.outcome, c.outcome) << cp932::decode(c.comment).toStdString();
        EXPECT_EQ(rtrimBlanks(a.comment), c.stored) << cp932::decode(c.comment).toStdString();
        if (a.outcome == Appended::Added) {
            EXPECT_LE(a.comment.size(), kCommentSize);
        }
    }
}

TEST(RoundMessages, NamesAndCounts) {
    EXPECT_EQ(mourningQuestion(3), u"喪中の 3 人を除いて印刷しますか?");
    EXPECT_EQ(mourningSkippedMessage({sj(u"三郎"_s), sj(u"八郎"_s)}),
              u"喪中のため印刷しなかったメンバー（2 人）:\r\n三郎\r\n八郎");
    std::vector<QByteArray> many(20, sj(u"会員"_s));
    const QString text = fullCommentMessage(many);
    EXPECT_TRUE(
        text.startsWith(u"コメント欄がいっぱいのため，通信記録を追加できなかったメンバー（20 人）:\r\n会員"));
    EXPECT_TRUE(text.endsWith(u"\r\n会員\r\nほか 5 人"));
}

}  // namespace
