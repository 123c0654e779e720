// The lists of a New Year round over a main list of 10000 members of a 32767-record data file, each comment
// holding a note and four history lines of two rounds in both month-name forms, as the window 年賀状の記録
// reads them on every activation; beside a baseline measured in the same run that does the same reading
// without the program's code: plain POSIX reads of the 10000 records, a byte scan of their comments for
// the history lines of the two kinds that count (年賀状, 喪中), each line's date read from its bytes and
// compared with the round's spans, and each member's name kept in the lists it belongs to.
#include "benchdata.h"
#include "data/datafiles.h"
#include "data/record.h"
#include "platform/core/cp932.h"
#include "platform/core/listbox.h"
#include "round/core/newyearround.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

QByteArray roundDataFile() {
    QByteArray data;
    data.reserve(qsizetype(kb::kMaxRecords) * kb::kRecordLength);
    for (int i = 1; i <= kb::kMaxRecords; ++i) {
        kb::AddressRecord r;
        r.set(kb::Field::LastChange, "2001-02-03");
        r.set(kb::Field::Name, kb::cp932::encode(QStringLiteral(u"山田 太郎 %1").arg(i)));
        r.set(kb::Field::Addr, kb::cp932::encode(QStringLiteral(u"〒105-0011\r\n東京都港区芝公園%1").arg(i)));
        r.set(
            kb::Field::Comment,
            kb::cp932::encode(QStringLiteral(u"友人 %1\r\n送信:年賀状/20-Dec-25\r\n受信:年賀状/%2-1月-26\r\n"
                                             u"送信:年賀状/%3-12月-26\r\n受信:年賀状/2-Jan-27\r\n")
                                  .arg(i)
                                  .arg(1 + i % 7)
                                  .arg(10 + i % 20)));
        data += r.pack();
    }
    return data;
}

struct Book {
    QTemporaryDir dir;
    kb::PlainListBox main;
    kb::AddressBook ab;
    QString path() const { return dir.path() + u'/'; }
    Book() {
        kbbench::writeFile(path() + QStringLiteral("ADDR.DAD"), roundDataFile());
        // A group of the 10000 members the order file names: the main list then holds exactly those.
        std::vector<int16_t> members;
        const QByteArray order = kbbench::largeOrderFile();
        for (int i = 0; i + 1 < order.size(); i += 2)
            members.push_back(int16_t(uchar(order[i]) | (uchar(order[i + 1]) << 8)));
        kbbench::writeFile(path() + QStringLiteral("G.GAD"),
                           kb::groupFileBytes(QStringLiteral("ADDR.DAD"), members));
        ab.mainlist = &main;
        ab.curdir = path();
        kb::loaddata(ab, path() + QStringLiteral("G.GAD"), 0);
    }
};

Book& book() {
    static Book b;
    return b;
}

void BM_RoundLists(benchmark::State& state) {
    Book& b = book();
    size_t members = 0;
    for (auto _ : state) {
        const kb::newyear::RoundLists lists = kb::newyear::roundlists(b.ab, 2027, QDate(2027, 1, 10));
        members = lists.sent.size() + lists.received.size();
        benchmark::DoNotOptimize(members);
    }
    if (members != 20000) state.SkipWithError("the lists are not what the book holds");
}

// The record layout and the CP932 bytes the baseline looks for, written out so that it uses nothing of the
// program.
constexpr size_t kRec = 462, kNameAt = 12, kNameLen = 100, kCommentAt = 262, kCommentLen = 200;
constexpr std::string_view kSent = "\x91\x97\x90\x4d:", kReceived = "\x8e\xf3\x90\x4d:";  // 送信: 受信:
constexpr std::string_view kCard = "\x94\x4e\x89\xea\x8f\xf3", kMourning = "\x91\x72\x92\x86";  // 年賀状 喪中
constexpr std::string_view kMonthMark = "\x8c\x8e";                                              // 月

bool digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}
int value(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

// A date "d-mmm-yy" (English or "12月" month) as yyyymmdd, 0 when it is none.
int plainDate(std::string_view t) {
    const size_t a = t.find('-'), b = a == t.npos ? t.npos : t.find('-', a + 1);
    if (b == t.npos || t.find('-', b + 1) != t.npos) return 0;
    const std::string_view day = t.substr(0, a), mon = t.substr(a + 1, b - a - 1), yy = t.substr(b + 1);
    if (day.size() > 2 || !digits(day) || yy.size() != 2 || !digits(yy)) return 0;
    static constexpr std::string_view names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int m = 0;
    for (int i = 0; i < 12 && m == 0; ++i)
        if (mon == names[i]) m = i + 1;
    if (mon == "Sept") m = 9;
    if (m == 0 && mon.size() > kMonthMark.size() && mon.ends_with(kMonthMark)) {
        const std::string_view n = mon.substr(0, mon.size() - kMonthMark.size());
        if (n.size() <= 2 && digits(n) && n[0] != '0') m = value(n) <= 12 ? value(n) : 0;
    }
    const int y = value(yy) < 80 ? 2000 + value(yy) : 1900 + value(yy), d = value(day);
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m == 0 || d < 1 || d > days[m - 1] + (m == 2 && leap)) return 0;
    return y * 10000 + m * 100 + d;
}

void BM_Baseline(benchmark::State& state) {
    Book& b = book();
    const QByteArray file = QFile::encodeName(b.path() + QStringLiteral("ADDR.DAD"));
    std::vector<int> records;
    const QByteArray order = kbbench::largeOrderFile();
    for (qsizetype i = 0; i + 1 < order.size(); i += 2) records.push_back(uchar(order[i]) | (uchar(order[i + 1]) << 8));
    const int year = 2027;
    const int cardsFrom = (year - 1) * 10000 + 1001, cardsTo = year * 10000 + 331;
    const int mourningFrom = (year - 1) * 10000 + 601, mourningTo = year * 10000 + 131;
    size_t members = 0;
    for (auto _ : state) {
        struct Member {
            int record;
            std::string name;
        };
        std::vector<Member> sentList, receivedList, replyDue, notArrived, mourningList;
        const int fd = ::open(file.constData(), O_RDONLY);
        char rec[kRec];
        for (int n : records) {
            if (::pread(fd, rec, sizeof rec, off_t(n - 1) * kRec) != ssize_t(kRec)) continue;
            bool sent = false, received = false, mourning = false;
            std::string_view comment(rec + kCommentAt, kCommentLen);
            while (!comment.empty() && comment.back() == ' ') comment.remove_suffix(1);
            for (size_t at = 0; at <= comment.size();) {
                size_t end = comment.find('\n', at);
                if (end == comment.npos) end = comment.size();
                std::string_view line = comment.substr(at, end - at);
                at = end + 1;
                if (line.ends_with('\r')) line.remove_suffix(1);
                while (line.ends_with(' ')) line.remove_suffix(1);
                const bool isSent = line.starts_with(kSent);
                if (!isSent && !line.starts_with(kReceived)) continue;
                line.remove_prefix(kSent.size());
                const size_t slash = line.rfind('/');
                if (slash == line.npos) continue;
                const std::string_view kind = line.substr(0, slash);
                const int date = plainDate(line.substr(slash + 1));
                if (kind == kCard && date >= cardsFrom && date <= cardsTo)
                    (isSent ? sent : received) = true;
                else if (kind == kMourning && date >= mourningFrom && date <= mourningTo)
                    mourning = true;
            }
            if (!sent && !received && !mourning) continue;
            size_t nameLen = kNameLen;
            while (nameLen > 0 && rec[kNameAt + nameLen - 1] == ' ') --nameLen;
            const Member m{n, std::string(rec + kNameAt, nameLen)};
            if (sent) sentList.push_back(m);
            if (received) receivedList.push_back(m);
            if (received && !sent) replyDue.push_back(m);
            if (sent && !received) notArrived.push_back(m);
            if (mourning) mourningList.push_back(m);
        }
        ::close(fd);
        members = sentList.size() + receivedList.size();
        benchmark::DoNotOptimize(members);
    }
    if (members != 20000) state.SkipWithError("the baseline did not find the members");
}

}  // namespace

BENCHMARK(BM_RoundLists)->Apply([](auto* b) { kbbench::repeatedRuns(b); });
BENCHMARK(BM_Baseline)->Apply([](auto* b) { kbbench::repeatedRuns(b); });

int main(int argc, char** argv) {
    return kbbench::runBenchmarks(argc, argv);
}
