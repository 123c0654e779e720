// The comma-separated text without windows: the item reader as a table of texts and the items read,
// line numbers and stops, UTF-8 input, the two conversions over record bytes, and how an imported
// member's parts make its fields (header names, joined names, postal codes, duplicates).
#include "convert/csv/csvconvert.h"
#include "convert/csv/csvitems.h"
#include "convert/csv/members.h"
#include "data/record.h"
#include "data/textforms.h"
#include "records.h"
#include "testutil.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace kb;
using kbtest::sj;
using namespace Qt::StringLiterals;

namespace {

// Every line the reader gives, items joined by "|", lines ended by "/"; then "#" and how it stopped.
QByteArray readAll(const QByteArray& text) {
    QBuffer buf;
    buf.setData(text);
    buf.open(QIODevice::ReadOnly);
    csv::ItemReader reader(buf);
    QByteArray out;
    QList<QByteArray> items;
    for (;;) {
        const csv::ItemReader::Status s = reader.readLine(items);
        if (s != csv::ItemReader::Line) {
            out += s == csv::ItemReader::End        ? "#end"
                   : s == csv::ItemReader::Unclosed ? "#unclosed"
                                                    : "#failed";
            return out;
        }
        out += items.join('|') + '/';
    }
}

// A device that gives its data up to a point and then fails to read.
class FailingDevice final : public QIODevice {
  public:
    FailingDevice(QByteArray data, qint64 failAt) : data_(std::move(data)), failAt_(failAt) {
        open(QIODevice::ReadOnly);
    }
    qint64 size() const override { return data_.size(); }

  protected:
    qint64 readData(char* out, qint64 max) override {
        if (pos_ >= failAt_) return -1;
        const qint64 n = std::min(max, failAt_ - pos_);
        memcpy(out, data_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    QByteArray data_;
    qint64 failAt_;
    qint64 pos_ = 0;
};

struct Imported {
    csv::ImportResult result;
    std::vector<AddressRecord> records;
};

Imported import(const QByteArray& text, std::vector<int> columns, bool skipFirst = false) {
    QBuffer buf;
    buf.setData(text);
    buf.open(QIODevice::ReadOnly);
    csv::ImportSettings settings;
    settings.columns = std::move(columns);
    settings.skipFirstLine = skipFirst;
    settings.date = "2026-12-20";
    Imported out;
    out.result = csv::importText(buf, settings);
    EXPECT_EQ(out.result.records.size(), qsizetype(out.result.members) * kRecordLength);
    for (qsizetype at = 0; at < out.result.records.size(); at += kRecordLength)
        out.records.push_back(AddressRecord::unpack(out.result.records.mid(at, kRecordLength)));
    return out;
}

}  // namespace

TEST(CsvWriter, QuotesEveryItemAndDoublesQuotesInside) {
    QByteArray out;
    csv::appendLine(out, {"a", "", "say \"hi\", then go", sj(u"ソ表"_s)});
    EXPECT_EQ(out, "\"a\",\"\",\"say \"\"hi\"\", then go\",\"" + sj(u"ソ表"_s) + "\"\r\n");
}

TEST(CsvReader, ItemsLineByLine) {
    struct Case {
        const char* text;
        const char* lines;
    };
    const Case cases[] = {
        {"a,b,c\r\n", "a|b|c/#end"},
        {"a,b,c", "a|b|c/#end"},                                   // no line end after the last line
        {"  a  , b ,c  \r\n", "a|b|c/#end"},                       // blanks before skipped, trailing lost
        {"\"a,b\",\"c\r\nd\"\r\ne,f\r\n", "a,b|c\r\nd/e|f/#end"},  // commas and a line end in quotes
        {"\"say \"\"hi\"\"\",x\n", "say \"hi\"|x/#end"},           // doubled quotes
        {"\" a \" ,b\n", " a |b/#end"},                            // blanks inside quotes are kept
        {"\"ab\"cd ,e\n", "abcd|e/#end"},                          // text after a closing quote is kept
        {"ab\"cd,e\n", "ab\"cd|e/#end"},                           // a quote inside an unquoted item
        {"a,,\n", "a||/#end"},                                     // empty items, a trailing comma
        {"a\n\r\n   \nb\n\n", "a/b/#end"},                         // blank lines skipped
        {"a\rb\nc\r\n", "a/b/c/#end"},                             // CR, LF and CR LF end lines
        {"", "#end"},
        {"\r\n  \r\n", "#end"},
        {"a,\"bc\r\nd,e\n", "#unclosed"},
    };
    // Each form also as the very first thing after a UTF-8 byte-order mark, where a reader that set
    // up its state only after the mark would see the file's first item differently.
    for (const Case& c : cases) {
        EXPECT_EQ(readAll(c.text), QByteArray(c.lines)) << c.text;
        EXPECT_EQ(readAll("\xEF\xBB\xBF" + QByteArray(c.text)), QByteArray(c.lines)) << "BOM " << c.text;
    }
    EXPECT_EQ(readAll("\xEF\xBB\xBF\"" + QStringLiteral(u"佐々木, 浩二\",東京").toUtf8()),
              sj(u"佐々木, 浩二|東京/#end"_s));
}

TEST(CsvReader, NeverSplitsADoubleByteCharacter) {
    // ソ and 表 end in 5C, ー in 5B; none of the separators can be a trail byte.
    const QByteArray text = sj(u"ソ表, \"ー,能\"\r\n"_s);
    EXPECT_EQ(readAll(text), sj(u"ソ表|ー,能/#end"_s));
}

TEST(CsvReader, LineNumbersCountLineEndsInsideQuotes) {
    QBuffer buf;
    buf.setData("a,b\r\n\r\n\"x\r\ny\",z\r\nc,d\n");
    buf.open(QIODevice::ReadOnly);
    csv::ItemReader reader(buf);
    QList<QByteArray> items;
    std::vector<int> starts;
    while (reader.readLine(items) == csv::ItemReader::Line) starts.push_back(reader.lineNumber());
    EXPECT_EQ(starts, (std::vector<int>{1, 3, 5}));
}

TEST(CsvReader, Utf8WithByteOrderMarkBecomesCp932) {
    // 鷗 (U+9DD7) has no CP932 code: it becomes the geta mark and is counted.
    QBuffer buf;
    buf.setData("\xEF\xBB\xBF" + QStringLiteral(u"森鷗外,東京\r\n\"ソ\",x\r\n").toUtf8());
    buf.open(QIODevice::ReadOnly);
    csv::ItemReader reader(buf);
    QList<QByteArray> items;
    ASSERT_EQ(reader.readLine(items), csv::ItemReader::Line);
    EXPECT_TRUE(reader.isUtf8());
    EXPECT_EQ(items, (QList<QByteArray>{sj(u"森〓外"_s), sj(u"東京"_s)}));
    ASSERT_EQ(reader.readLine(items), csv::ItemReader::Line);
    EXPECT_EQ(items, (QList<QByteArray>{sj(u"ソ"_s), "x"}));
    EXPECT_EQ(reader.replaced(), 1);
}

// A UTF-16 file in either byte order reads as the UTF-8 one does, whatever the chunk a character or a
// pair of surrogates is split across.
TEST(CsvReader, Utf16InBothByteOrdersReadsAsUtf8Does) {
    const QString text = u"森鷗外,東京\r\n\"ソ\",x\r\n"_s + QString(40000, u'あ') + u",𠮷\r\n"_s;
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "FF FE" : "FE FF");
        const QByteArray bytes = kbtest::utf16File(text, little);
        QBuffer buf;
        buf.setData(bytes);
        buf.open(QIODevice::ReadOnly);
        csv::ItemReader reader(buf);
        QList<QByteArray> items;
        ASSERT_EQ(reader.readLine(items), csv::ItemReader::Line);
        EXPECT_TRUE(reader.isUtf8());
        EXPECT_EQ(items, (QList<QByteArray>{sj(u"森〓外"_s), sj(u"東京"_s)}));
        ASSERT_EQ(reader.readLine(items), csv::ItemReader::Line);
        EXPECT_EQ(items, (QList<QByteArray>{sj(u"ソ"_s), "x"}));
        ASSERT_EQ(reader.readLine(items), csv::ItemReader::Line);
        EXPECT_TRUE(items == (QList<QByteArray>{sj(QString(40000, u'あ')), sj(u"〓"_s)}));
        EXPECT_EQ(reader.readLine(items), csv::ItemReader::End);
        EXPECT_EQ(reader.replaced(), 2);
    }
}

TEST(CsvReader, ReadFailureIsNotTheEnd) {
    QByteArray text;
    for (int i = 0; i < 20000; ++i) text += "abc,def\r\n";  // more than one chunk
    FailingDevice dev(text, 70000);
    csv::ItemReader reader(dev);
    QList<QByteArray> items;
    int lines = 0;
    csv::ItemReader::Status s;
    while ((s = reader.readLine(items)) == csv::ItemReader::Line) ++lines;
    EXPECT_EQ(s, csv::ItemReader::Failed);
    EXPECT_LT(lines, 20000);
}

TEST(CsvExport, FourQuotedColumnsPerRecordDeletedIncluded) {
    const QByteArray data =
        kbtest::recordBytes(0, sj(u"\"山田\" 太郎, 様"_s), sj(u"〒105-0011\r\n東京都港区\r\n芝公園1-1"_s), "",
                            "2001-02-03") +
        kbtest::recordBytes(-1, sj(u"削除済"_s), sj(u"大阪"_s), indentCode(3) + sj(u"右"_s), "1999-12-31") +
        QByteArray(100, ' ');  // a partial record at the end is not a record
    QBuffer buf;
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    std::vector<int> progress;
    const csv::ExportResult r = csv::exportText(buf, [&](int done, int total) {
        progress.push_back(done * 10 + total);
        return true;
    });
    EXPECT_EQ(r.status, csv::ExportResult::Done);
    EXPECT_EQ(r.text, "\"2001-02-03\",\"" + sj(u"\"\"山田\"\" 太郎, 様"_s) + "\",\"" +
                          sj(u"〒105-0011東京都港区芝公園1-1"_s) + "\",\"\"\r\n" + "\"1999-12-31\",\"" +
                          sj(u"削除済"_s) + "\",\"" + sj(u"大阪"_s) + "\",\"" + sj(u"右"_s) + "\"\r\n");
    EXPECT_EQ(progress, (std::vector<int>{12, 22}));
}

// The list form written in place: control characters dropped, the blanks they leave at the end trimmed,
// a lead byte keeping whatever byte follows it, quotes doubled at either end of an item.
TEST(CsvExport, ListFormAndQuotesAtTheEdgesOfEachItem) {
    const QByteArray data =
        kbtest::recordBytes(0, "\"a\t\"b\"  \r\n  ", QByteArray("\x81\rx\"", 4), "   ", "2001-2-3");
    QBuffer buf;
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    const csv::ExportResult r = csv::exportText(buf);
    EXPECT_EQ(r.text, QByteArray("\"2001-2-3\",\"\"\"a\"\"b\"\"\",\"\x81\rx\"\"\",\"\"\r\n"));
}

// Many records, read a few hundred at a time: every one is written in order; a file that cannot be read
// on stops with the text of the whole records read before.
TEST(CsvExport, ManyRecordsInOrderAndAReadErrorKeepsTheWholeRecordsBefore) {
    QByteArray data, text;
    for (int i = 0; i < 600; ++i) {
        // Names of every length up to a few blanks short of the field, so the blanks after each differ.
        const QByteArray name = QByteArray::number(i) + QByteArray(i % 90, 'n') + (i % 3 ? " x" : "");
        data += kbtest::recordBytes(i % 5 ? 0 : -1, name, "a" + QByteArray::number(i), " ", "2001-02-03");
        text += "\"2001-02-03\",\"" + name + "\",\"a" + QByteArray::number(i) + "\",\"\"\r\n";
    }
    QBuffer buf;
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    const csv::ExportResult all = csv::exportText(buf);
    EXPECT_EQ(all.status, csv::ExportResult::Done);
    EXPECT_EQ(all.records, 600);
    EXPECT_EQ(all.text, text);

    FailingDevice failing(data, 300 * kRecordLength + 100);
    const csv::ExportResult cut = csv::exportText(failing);
    EXPECT_EQ(cut.status, csv::ExportResult::Failed);
    EXPECT_EQ(cut.records, 300);
    EXPECT_EQ(cut.text, text.left(text.indexOf("\"2001-02-03\",\"300")));
}

TEST(CsvExport, ProgressFalseBreaksOff) {
    const QByteArray data = kbtest::recordBytes(0, "a", "b", "c") + kbtest::recordBytes(0, "d", "e", "f");
    QBuffer buf;
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    const csv::ExportResult r = csv::exportText(buf, [](int, int) { return false; });
    EXPECT_EQ(r.status, csv::ExportResult::Broken);
}

TEST(CsvImport, ColumnsJoinedIntoFieldsEachEndingInALineBreak) {
    // Columns 2 and 4 both on the comment, 3 on the name, 1 off; every member dated today.
    const Imported im = import("d1,n1,c1,m1\r\nd2,\"n,2\",c2,m2\r\n", {0, 3, 2, 3});
    EXPECT_EQ(im.result.status, csv::ImportResult::Done);
    ASSERT_EQ(im.records.size(), 2u);
    EXPECT_EQ(im.records[0].trimmed(Field::Comment), "n1\r\nm1\r\n");
    EXPECT_EQ(im.records[0].trimmed(Field::Name), "c1\r\n");
    EXPECT_EQ(im.records[0].trimmed(Field::Addr), "");
    EXPECT_EQ(im.records[1].trimmed(Field::Comment), "n,2\r\nm2\r\n");
    for (const AddressRecord& r : im.records) {
        EXPECT_EQ(r.delmark, 0);
        EXPECT_EQ(r.lastchange, "2026-12-20");
    }
}

TEST(CsvImport, SingleLineOfThreeItems) {
    const Imported im = import("a,b,c", {1, 0, 0});
    EXPECT_EQ(im.result.status, csv::ImportResult::Done);
    ASSERT_EQ(im.records.size(), 1u);
    EXPECT_EQ(im.records[0].trimmed(Field::Addr), "a\r\n");
}

TEST(CsvImport, SecondLineStartingWithAFirstLineItemStaysInStep) {
    const QByteArray text = sj(u"港区,山田\r\n港区,鈴木\r\n"_s);
    const Imported im = import(text, {1, 2});
    ASSERT_EQ(im.records.size(), 2u);
    EXPECT_EQ(im.records[1].trimmed(Field::Addr), sj(u"港区\r\n"_s));
    EXPECT_EQ(im.records[1].trimmed(Field::Name), sj(u"鈴木\r\n"_s));
}

TEST(CsvImport, LineWithOtherItemCountStopsAndKeepsMembersBefore) {
    const Imported im = import("a,b\r\nc,d\r\n\r\n\"e\r\nf\",g\r\nh\r\ni,j\r\n", {2, 1});
    EXPECT_EQ(im.result.status, csv::ImportResult::WrongItemCount);
    EXPECT_EQ(im.result.line, 6);
    ASSERT_EQ(im.result.members, 3);
    // A line end inside an item is CR LF in the stored text.
    EXPECT_EQ(im.records[2].trimmed(Field::Name), "e\r\nf\r\n");
}

TEST(CsvImport, UnclosedQuoteNamesTheLineItBegins) {
    const Imported im = import("a,b\r\nc,\"d\r\ne,f\r\n", {2, 1});
    EXPECT_EQ(im.result.status, csv::ImportResult::Unclosed);
    EXPECT_EQ(im.result.line, 2);
    EXPECT_EQ(im.result.members, 1);
}

TEST(CsvImport, HeaderLineSkippedInATwelveColumnFile) {
    QByteArray text = "Name,Kana,Tel,Mobile,Mail,Zip,Pref,City,Street,Building,Birthday,Memo\r\n";
    text += sj(u"山田,やまだ,03,090,y@x,105-0011,東京都,港区,芝公園1-1,\"A棟, 3F\",0101,友人\r\n"_s);
    text += sj(u"鈴木,すずき,06,080,s@x,530-0001,大阪府,北区,梅田1,,0202,\"会社\r\n同期\"\r\n"_s);
    std::vector<int> columns(12, 0);
    columns[0] = 2;
    for (int c : {5, 6, 7, 8, 9}) columns[size_t(c)] = 1;
    columns[11] = 3;
    const Imported im = import(text, columns, true);
    EXPECT_EQ(im.result.status, csv::ImportResult::Done);
    ASSERT_EQ(im.records.size(), 2u);
    EXPECT_EQ(im.records[0].trimmed(Field::Name), sj(u"山田\r\n"_s));
    EXPECT_EQ(im.records[0].trimmed(Field::Addr),
              sj(u"〒105-0011\r\n東京都\r\n港区\r\n芝公園1-1\r\nA棟, 3F\r\n"_s));
    // The postal code becomes the 〒 line; an empty item (no building) leaves no empty line.
    EXPECT_EQ(im.records[1].trimmed(Field::Addr), sj(u"〒530-0001\r\n大阪府\r\n北区\r\n梅田1\r\n"_s));
    EXPECT_EQ(im.records[1].trimmed(Field::Comment), sj(u"会社\r\n同期\r\n"_s));
}

TEST(CsvImport, StoredFormOfItemsAndFieldsCutToTheirSize) {
    // Leading blanks of a line inside an item become the indent code; a lone LF becomes CR LF.
    // The name field's last byte would be the first of 漢: the name keeps the 99 bytes before it.
    const QByteArray longName = QByteArray(99, 'x') + sj(u"漢"_s) + QByteArray(19, 'x');
    const Imported im = import("\"  a\nb\r   c\"," + longName + "\r\n", {3, 2});
    ASSERT_EQ(im.records.size(), 1u);
    EXPECT_EQ(im.records[0].trimmed(Field::Comment), indentCode(2) + "a\r\nb\r\n" + indentCode(3) + "c\r\n");
    EXPECT_EQ(im.records[0].trimmed(Field::Name), QByteArray(99, 'x'));
    EXPECT_EQ(im.result.truncated, 1);

    // One code stands for at most 207 blanks (its count byte, 30 + n, is at most FF); the rest stay blanks.
    for (int blanks : {206, 207, 208}) {
        const Imported wide = import("\"" + QByteArray(blanks, ' ') + "x\"\r\n", {3});
        ASSERT_EQ(wide.records.size(), 1u) << blanks;
        EXPECT_EQ(wide.records[0].trimmed(Field::Comment),
                  indentCode(std::min(blanks, 207)) + QByteArray(std::max(blanks - 207, 0), ' ') + "x\r\n")
            << blanks;
    }
}

// Control characters are no text of a record: left out (a tab made a blank) and counted, so that a NUL or
// a byte 08 read as the indent code never reaches the stored fields.
TEST(CsvImport, ControlCharactersAreLeftOutAndCounted) {
    const QByteArray text = QByteArrayLiteral(
        "\"Nul\0Name\",\"\x08"
        "3a\tb\x1b\x7f\"\r\nplain,\"  c\"\r\n");
    const Imported im = import(text, {2, 3});
    ASSERT_EQ(im.records.size(), 2u);
    EXPECT_EQ(im.records[0].trimmed(Field::Name), "NulName\r\n");
    EXPECT_EQ(im.records[0].trimmed(Field::Comment), "3a b\r\n");
    EXPECT_EQ(im.records[1].trimmed(Field::Comment), indentCode(2) + "c\r\n")
        << "the indent code is still made";
    EXPECT_EQ(im.result.controls, 5);
    // A Shift-JIS character whose second byte is a control byte's neighbour is left whole.
    const Imported sjis = import(sj(u"表\t示"_s) + "\r\n", {2});
    ASSERT_EQ(sjis.records.size(), 1u);
    EXPECT_EQ(sjis.records[0].trimmed(Field::Name), sj(u"表 示\r\n"_s));
    EXPECT_EQ(sjis.result.controls, 1);
}

TEST(CsvImport, DataFileFullStopsAtItsLimit) {
    QByteArray text;
    for (int i = 0; i <= kMaxRecords; ++i) text += "a\r\n";
    const Imported im = import(text, {2});
    EXPECT_EQ(im.result.status, csv::ImportResult::TooMany);
    EXPECT_EQ(im.result.members, kMaxRecords);
    EXPECT_EQ(im.result.line, kMaxRecords + 1);
}

TEST(CsvRoundTrip, ExportThenImportGivesTheSingleLineTexts) {
    const QByteArray data =
        kbtest::recordBytes(0, sj(u"\"山田\" 太郎, 様"_s), sj(u"〒105-0011\r\n東京都港区\r\n芝公園1-1"_s),
                            sj(u"年賀状\r\n送信:年賀/2025-12-20"_s)) +
        kbtest::recordBytes(-1, sj(u"削除済"_s), sj(u"大阪"_s), sj(u"メモ"_s));
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    const csv::ExportResult out = csv::exportText(in);
    const Imported im = import(out.text, {0, 2, 1, 3});
    ASSERT_EQ(im.records.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const AddressRecord before = AddressRecord::unpack(data.mid(i * kRecordLength, kRecordLength));
        const AddressRecord& after = im.records[size_t(i)];
        EXPECT_EQ(after.trimmed(Field::Name), displayform(before.name, ListForm) + "\r\n");
        EXPECT_EQ(after.trimmed(Field::Addr), displayform(before.addr, ListForm) + "\r\n");
        EXPECT_EQ(after.trimmed(Field::Comment), displayform(before.comment, ListForm) + "\r\n");
        EXPECT_EQ(after.lastchange, "2026-12-20");
        EXPECT_EQ(after.delmark, 0);
    }
}

// ---- the parts of a member ----

namespace {

QList<QByteArray> sjItems(const QString& line) {
    QList<QByteArray> out;
    for (const QString& item : line.split(u',')) out << sj(item);
    return out;
}

}  // namespace

TEST(CsvHeader, NamesChooseFieldsAndRoles) {
    struct Case {
        QString line;
        bool header;
        std::vector<int> fields, roles;
    };
    using namespace csv;
    const Case cases[] = {
        // A spreadsheet of the issue: 姓, 名, 郵便番号, 住所1, 住所2, 電話.
        {u"姓,名,郵便番号,住所1,住所2,電話"_s,
         true,
         {NameField, NameField, AddressField, AddressField, AddressField, CommentField},
         {FamilyName, GivenName, PostalCode, PlainPart, PlainPart, Phone}},
        {u"氏名,フリガナ,〒,都道府県,市区町村,番地,建物名,会社名,部署,メモ,誕生日"_s,
         true,
         {NameField, CommentField, AddressField, AddressField, AddressField, AddressField, AddressField,
          NameField, NameField, CommentField, NoField},
         {FullName, Reading, PostalCode, Region, Locality, Street, Extended, Company, Department, PlainPart,
          PlainPart}},
        {u"セイ,メイ,姓（フリガナ）,名（フリガナ）,名前よみ"_s,
         true,
         {CommentField, CommentField, CommentField, CommentField, CommentField},
         {FamilyReading, GivenReading, FamilyReading, GivenReading, Reading}},
        // A phone service's export: the first address only, labels and the country off.
        {u"Name,Given Name,Family Name,Given Name Yomi,Address 1 - Type,Address 1 - Formatted,"
         u"Address 1 - Street,Address 1 - City,Address 1 - Region,Address 1 - Postal Code,"
         u"Address 1 - Country,Address 2 - Street,Notes"_s,
         true,
         {NameField, NameField, NameField, CommentField, NoField, AddressField, AddressField, AddressField,
          AddressField, AddressField, NoField, NoField, CommentField},
         {FullName, GivenName, FamilyName, GivenReading, PlainPart, FullAddress, Street, Locality, Region,
          PostalCode, PlainPart, PlainPart, PlainPart}},
        // A business sheet; a desktop mail program's "Title" (Mr., Ms.) is no job title.
        {u"会社名,部署,役職,姓,名,電話,携帯,Job Title,Organization 1 - Title,Title"_s,
         true,
         {NameField, NameField, NameField, NameField, NameField, CommentField, CommentField, NameField,
          NameField, NoField},
         {Company, Department, Title, FamilyName, GivenName, Phone, Phone, Title, Title, PlainPart}},
        // A desktop mail program's export, full-width letters folded.
        {u"First Name,Last Name,Ｈｏｍｅ Ｐｏｓｔａｌ Ｃｏｄｅ,Home Street,E-mail Address"_s,
         true,
         {NameField, NameField, AddressField, AddressField, CommentField},
         {GivenName, FamilyName, PostalCode, Street, PlainPart}},
        // A member, not a header: a postal code or a date among the items, or no known name at all.
        {u"姓,名,105-0011"_s, false, {}, {}},
        {u"氏名,2026/1/2"_s, false, {}, {}},
        {u"山田,太郎,東京都"_s, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const HeaderGuess g = guessHeader(sjItems(c.line));
        EXPECT_EQ(g.header, c.header);
        EXPECT_EQ(g.fields, c.fields);
        EXPECT_EQ(g.roles, c.roles);
    }
}

// Every column name the guess knows, each alone on a header line, with the field and role it gives:
// a name dropped from the guess, or moved to another field or role, fails here by name.
TEST(CsvHeader, EveryKnownNameGivesItsFieldAndRole) {
    struct Case {
        QString name;
        int field, role;
    };
    using namespace csv;
    const Case cases[] = {
        {u"姓"_s, NameField, FamilyName},
        {u"苗字"_s, NameField, FamilyName},
        {u"名字"_s, NameField, FamilyName},
        {u"名"_s, NameField, GivenName},
        {u"氏名"_s, NameField, FullName},
        {u"名前"_s, NameField, FullName},
        {u"宛名"_s, NameField, FullName},
        {u"会社"_s, NameField, Company},
        {u"会社名"_s, NameField, Company},
        {u"勤務先"_s, NameField, Company},
        {u"部署"_s, NameField, Department},
        {u"部署名"_s, NameField, Department},
        {u"役職"_s, NameField, Title},
        {u"役職名"_s, NameField, Title},
        {u"肩書"_s, NameField, Title},
        {u"肩書き"_s, NameField, Title},
        {u"郵便番号"_s, AddressField, PostalCode},
        {u"〒"_s, AddressField, PostalCode},
        {u"住所"_s, AddressField, PlainPart},
        {u"都道府県"_s, AddressField, Region},
        {u"市区町村"_s, AddressField, Locality},
        {u"市町村"_s, AddressField, Locality},
        {u"番地"_s, AddressField, Street},
        {u"町名番地"_s, AddressField, Street},
        {u"建物名"_s, AddressField, Extended},
        {u"建物"_s, AddressField, Extended},
        {u"メモ"_s, CommentField, PlainPart},
        {u"備考"_s, CommentField, PlainPart},
        {u"電話"_s, CommentField, Phone},
        {u"電話番号"_s, CommentField, Phone},
        {u"携帯"_s, CommentField, Phone},
        {u"携帯電話"_s, CommentField, Phone},
        {u"メール"_s, CommentField, PlainPart},
        {u"メールアドレス"_s, CommentField, PlainPart},
        {u"family name"_s, NameField, FamilyName},
        {u"last name"_s, NameField, FamilyName},
        {u"surname"_s, NameField, FamilyName},
        {u"given name"_s, NameField, GivenName},
        {u"first name"_s, NameField, GivenName},
        {u"middle name"_s, NameField, MiddleName},
        {u"additional name"_s, NameField, MiddleName},
        {u"name"_s, NameField, FullName},
        {u"full name"_s, NameField, FullName},
        {u"display name"_s, NameField, FullName},
        {u"company"_s, NameField, Company},
        {u"organization name"_s, NameField, Company},
        {u"organization 1 - name"_s, NameField, Company},
        {u"department"_s, NameField, Department},
        {u"organization department"_s, NameField, Department},
        {u"organization 1 - department"_s, NameField, Department},
        {u"job title"_s, NameField, Title},
        {u"organization title"_s, NameField, Title},
        {u"organization 1 - title"_s, NameField, Title},
        {u"address 1 - postal code"_s, AddressField, PostalCode},
        {u"home postal code"_s, AddressField, PostalCode},
        {u"postal code"_s, AddressField, PostalCode},
        {u"zip code"_s, AddressField, PostalCode},
        {u"address 1 - region"_s, AddressField, Region},
        {u"home state"_s, AddressField, Region},
        {u"address 1 - city"_s, AddressField, Locality},
        {u"home city"_s, AddressField, Locality},
        {u"address 1 - street"_s, AddressField, Street},
        {u"home street"_s, AddressField, Street},
        {u"home street 2"_s, AddressField, Street},
        {u"address 1 - po box"_s, AddressField, Street},
        {u"address 1 - extended address"_s, AddressField, Extended},
        {u"address 1 - formatted"_s, AddressField, FullAddress},
        {u"notes"_s, CommentField, PlainPart},
        {u"note"_s, CommentField, PlainPart},
        {u"memo"_s, CommentField, PlainPart},
        {u"phone 1 - value"_s, CommentField, Phone},
        {u"mobile phone"_s, CommentField, Phone},
        {u"home phone"_s, CommentField, Phone},
        {u"primary phone"_s, CommentField, Phone},
        {u"e-mail 1 - value"_s, CommentField, PlainPart},
        {u"e-mail address"_s, CommentField, PlainPart},
        {u"email address"_s, CommentField, PlainPart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const HeaderGuess g = guessHeader({sj(c.name)});
        EXPECT_TRUE(g.header);
        EXPECT_EQ(g.fields, std::vector<int>{c.field});
        EXPECT_EQ(g.roles, std::vector<int>{c.role});
    }
}

TEST(CsvMember, PostalCodesInAnyWidthBecomeTheFirstLine) {
    const std::pair<QString, QString> cases[] = {
        {u"4890015"_s, u"〒489-0015"_s},
        {u"489-0015"_s, u"〒489-0015"_s},
        {u"４８９－００１５"_s, u"〒489-0015"_s},
        {u"〒 489ー0015"_s, u"〒489-0015"_s},
        {u"48900150"_s, QString()},
        {u"489-001"_s, QString()},
        {u"東京都港区1-1"_s, QString()},
    };
    for (const auto& [text, line] : cases) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<QByteArray> got = csv::postalLine(sj(text));
        EXPECT_EQ(got.value_or(QByteArray()), sj(line));
    }
}

TEST(CsvMember, NamePartsOnOneLineFamilyFirstAndTheHonorific) {
    using namespace csv;
    const QByteArray given = sj(u"太郎"_s), family = sj(u"山田"_s), full = sj(u"山田 太郎"_s),
                     company = sj(u"株式会社サンプル"_s), dept = sj(u"営業部"_s), zip = sj(u"1000001"_s),
                     street = sj(u"千代田1-1"_s), city = sj(u"千代田区"_s), building = sj(u"パレス101"_s),
                     formatted = sj(u"東京都千代田区千代田1-1"_s);
    // Given name before family name, a full-name column beside the parts, building before the street.
    BuiltFields f = buildFields({{NameField, FullName, full},
                                 {NameField, GivenName, given},
                                 {NameField, FamilyName, family},
                                 {AddressField, Extended, building},
                                 {AddressField, FullAddress, formatted},
                                 {AddressField, Street, street},
                                 {AddressField, Locality, city},
                                 {AddressField, PostalCode, zip},
                                 {CommentField, PlainPart, QByteArrayView()}},
                                true);
    EXPECT_EQ(f.name, sj(u"山田　太郎 様\r\n"_s));
    EXPECT_EQ(f.addr, sj(u"〒100-0001\r\n千代田区千代田1-1\r\nパレス101\r\n"_s));
    EXPECT_EQ(f.comment, "");
    // Without the parts the full name and the formatted address stand; a company goes on its own line.
    f = buildFields({{NameField, FullName, full},
                     {NameField, GivenName, QByteArrayView()},
                     {NameField, Company, company},
                     {NameField, Department, dept},
                     {AddressField, FullAddress, formatted}},
                    false);
    EXPECT_EQ(f.name, sj(u"株式会社サンプル　営業部\r\n山田 太郎\r\n"_s));
    EXPECT_EQ(f.addr, sj(u"東京都千代田区千代田1-1\r\n"_s));
    // Columns assigned by position (no roles): the name on one line in column order.
    f = buildFields({{NameField, PlainPart, family}, {NameField, PlainPart, given}}, false);
    EXPECT_EQ(f.name, sj(u"山田　太郎\r\n"_s));
    // Readings given first in the columns: one comment line, family first, where the first stood.
    const QByteArray yomiGiven = sj(u"たろう"_s), yomiFamily = sj(u"やまだ"_s), memo = sj(u"メモ"_s);
    f = buildFields({{CommentField, PlainPart, memo},
                     {CommentField, GivenReading, yomiGiven},
                     {CommentField, FamilyReading, yomiFamily}},
                    false);
    EXPECT_EQ(f.comment, sj(u"メモ\r\nやまだ　たろう\r\n"_s));
    // A company alone takes the honorific.
    f = buildFields({{NameField, Company, company}}, true);
    EXPECT_EQ(f.name, sj(u"株式会社サンプル 様\r\n"_s));
}

// Prefecture, city and street parts (a sheet's 都道府県 / 市区町村 / 番地 columns, a card's ADR) make one
// line and the building the next: an extended part, or what follows the block number of the street after
// a blank (or straight after a hyphenated block number, in katakana). Parts without roles stay a line each.
TEST(CsvMember, AddressPartsJoinedAndTheBuildingOnTheNextLine) {
    using namespace csv;
    struct Case {
        std::vector<std::pair<int, QString>> parts;  // role, text
        QString addr;
    };
    const Case cases[] = {
        {{{Region, u"東京都"_s}, {Locality, u"練馬区"_s}, {Street, u"石神井町7-21-3 コーポ石神井203"_s}},
         u"東京都練馬区石神井町7-21-3\r\nコーポ石神井203\r\n"_s},
        // Full-width blank and digits, a block number in 番 and 号, katakana straight after the number.
        {{{Region, u"大阪府"_s}, {Street, u"大阪市北区梅田１－２－３　梅田ハイツ５０１"_s}},
         u"大阪府大阪市北区梅田１－２－３\r\n梅田ハイツ５０１\r\n"_s},
        {{{Locality, u"横浜市中区"_s}, {Street, u"山下町2番地3号 山下ビル"_s}},
         u"横浜市中区山下町2番地3号\r\n山下ビル\r\n"_s},
        {{{Street, u"神宮前1-2-3メゾン神宮前101"_s}, {Extended, u"別館"_s}},
         u"神宮前1-2-3\r\nメゾン神宮前101\r\n別館\r\n"_s},
        // No building: a blank before a number or after a word, a hyphen as ー, a street alone as it is.
        {{{Region, u" 東京都 "_s}, {Locality, u"港区"_s}, {Street, u"芝公園1-1 203"_s}, {Extended, u"A棟"_s}},
         u"東京都港区芝公園1-1 203\r\nA棟\r\n"_s},
        {{{Street, u"  神宮前 1ー2ー3ー4"_s}}, u"\x08\x32神宮前 1ー2ー3ー4\r\n"_s},
        {{{Street, u"一丁目2番3号"_s}}, u"一丁目2番3号\r\n"_s},
        // A street that holds the whole address stands for the prefecture and city before it; a street of
        // two lines keeps its second; a column without a role after the city joins it.
        {{{Region, u"東京都"_s}, {Locality, u"渋谷区"_s}, {Street, u"東京都渋谷区神宮前1-2-3"_s}},
         u"東京都渋谷区神宮前1-2-3\r\n"_s},
        {{{Region, u"京都府"_s}, {Street, u"京都市左京区1\n2階"_s}}, u"京都府京都市左京区1\r\n2階\r\n"_s},
        {{{Region, u"愛知県"_s}, {PlainPart, u"瀬戸市東松山町1-2 ソ表ハイツ"_s}, {PlainPart, u"202"_s}},
         u"愛知県瀬戸市東松山町1-2 ソ表ハイツ\r\n202\r\n"_s},
        {{{Region, u"北海道"_s}, {Locality, u"札幌市"_s}}, u"北海道札幌市\r\n"_s},
        // Positional columns (no roles) as they always were.
        {{{PlainPart, u"東京都"_s}, {PlainPart, u"港区芝公園1-1 ビル"_s}},
         u"東京都\r\n港区芝公園1-1 ビル\r\n"_s},
    };
    for (const Case& c : cases) {
        std::vector<QByteArray> texts;
        for (const auto& part : c.parts) texts.push_back(sj(part.second));
        std::vector<Part> parts;
        for (size_t i = 0; i < c.parts.size(); ++i)
            parts.push_back({AddressField, c.parts[i].first, texts[i]});
        SCOPED_TRACE(c.addr.toStdString());
        EXPECT_EQ(buildFields(parts, false).addr, sj(c.addr));
    }
}

// A title goes before the person's name on its line, the company on its own line above; the first phone
// number goes at the end of the readings' line (of a whole-name reading when there are only those), a
// further one on a line of its own. A company line that leaves the person no room in the name field's
// 100 bytes loses its last units, then its end.
TEST(CsvMember, CompanyTitleAndPhone) {
    using namespace csv;
    const QByteArray company = sj(u"株式会社さくら物産"_s), dept = sj(u"営業部"_s), title = sj(u"部長"_s),
                     family = sj(u"鈴木"_s), given = sj(u"一郎"_s), yomiFamily = sj(u"すずき"_s),
                     yomiGiven = sj(u"いちろう"_s), yomi = sj(u"スズキ　イチロウ"_s), tel = "03-3211-0000",
                     mobile = "090-1234-5678", memo = sj(u"取引先"_s);
    BuiltFields f = buildFields({{NameField, Company, company},
                                 {NameField, Department, dept},
                                 {NameField, Title, title},
                                 {NameField, FamilyName, family},
                                 {NameField, GivenName, given},
                                 {CommentField, PlainPart, memo},
                                 {CommentField, Phone, QByteArrayView()},
                                 {CommentField, Phone, tel},
                                 {CommentField, GivenReading, yomiGiven},
                                 {CommentField, FamilyReading, yomiFamily},
                                 {CommentField, Phone, mobile}},
                                true);
    EXPECT_EQ(f.name, sj(u"株式会社さくら物産　営業部\r\n部長　鈴木　一郎 様\r\n"_s));
    EXPECT_EQ(f.comment, sj(u"取引先\r\nすずき　いちろう　03-3211-0000\r\n090-1234-5678\r\n"_s));
    EXPECT_FALSE(f.nameCut);
    // A whole-name reading takes the phone; without a reading it is a line where it stands.
    f = buildFields({{CommentField, Phone, tel}, {CommentField, Reading, yomi}}, false);
    EXPECT_EQ(f.comment, sj(u"スズキ　イチロウ　03-3211-0000\r\n"_s));
    f = buildFields({{NameField, Title, title}, {CommentField, PlainPart, memo}, {CommentField, Phone, tel}},
                    false);
    EXPECT_EQ(f.name, sj(u"部長\r\n"_s));
    EXPECT_EQ(f.comment, sj(u"取引先\r\n03-3211-0000\r\n"_s));

    // 100 bytes: the department goes first, then the company's end; the person is never cut for them.
    const QByteArray longCompany = sj(u"株式会社"_s + QString(30, u'長')), unit = sj(u"第一営業部"_s);
    const QByteArray longGiven = sj(QString(15, u'郎'));
    f = buildFields({{NameField, Company, longCompany},
                     {NameField, Department, unit},
                     {NameField, Title, title},
                     {NameField, FamilyName, family},
                     {NameField, GivenName, given}},
                    true);
    EXPECT_EQ(f.name, longCompany + "\r\n" + sj(u"部長　鈴木　一郎 様\r\n"_s));
    EXPECT_TRUE(f.nameCut);
    f = buildFields({{NameField, Company, longCompany},
                     {NameField, Department, unit},
                     {NameField, FamilyName, family},
                     {NameField, GivenName, longGiven}},
                    false);
    const QByteArray person = sj(u"鈴木　"_s) + longGiven + "\r\n";
    ASSERT_EQ(person.size(), 38);
    EXPECT_EQ(f.name, longCompany.left(60) + "\r\n" + person);
    EXPECT_EQ(f.name.size(), 100);
    QByteArray records;
    EXPECT_TRUE(appendBuiltRecord(records, AddressRecord().pack(), f)) << "counted as cut";
    // Without a person the company line is the name and the field's own cut applies.
    f = buildFields({{NameField, Company, longCompany}, {NameField, Department, longCompany}}, false);
    EXPECT_EQ(f.name, longCompany + sj(u"　"_s) + longCompany + "\r\n");
    EXPECT_FALSE(f.nameCut);
}

// The stored form of one item, byte for byte: every line end CR LF, a line's leading blanks the indent
// code, empty lines kept, a line end at the very end giving no empty line after it.
TEST(CsvMember, StoredFormOfAnItem) {
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"", "\r\n"},
        {"a", "a\r\n"},
        {"  ", "\r\n"},
        {" a", indentCode(1) + "a\r\n"},
        {"\n\n\n", "\r\n\r\n\r\n"},
        {"\r\r\n\n", "\r\n\r\n\r\n"},
        {"a\r\n", "a\r\n"},
        {" a\n b\r c", indentCode(1) + "a\r\n" + indentCode(1) + "b\r\n" + indentCode(1) + "c\r\n"},
        {"a \n  \nb", "a \r\n\r\nb\r\n"},
    };
    for (const auto& [item, stored] : cases) {
        QByteArray out = "x";
        csv::appendStored(out, item);
        EXPECT_EQ(out, "x" + stored) << item.toHex().constData();
    }
}

// A name of one part takes the honorific on a copy of its own; fields built into the same buffers
// again hold only the new member.
TEST(CsvMember, OnePartNameWithTheHonorificAndFieldsBuiltAgain) {
    using namespace csv;
    const QByteArray name = sj(u"山田"_s), addr = sj(u"東京都"_s);
    BuiltFields f;
    buildFields(
        {{NameField, PlainPart, name}, {AddressField, PlainPart, addr}, {CommentField, PlainPart, "m"}}, true,
        f);
    EXPECT_EQ(f.name, sj(u"山田 様\r\n"_s));
    EXPECT_EQ(f.addr, sj(u"東京都\r\n"_s));
    EXPECT_EQ(f.comment, "m\r\n");
    EXPECT_EQ(name, sj(u"山田"_s));
    buildFields({{NameField, PlainPart, addr}}, false, f);
    EXPECT_EQ(f.name, sj(u"東京都\r\n"_s));
    EXPECT_EQ(f.addr, "");
    EXPECT_EQ(f.comment, "");
}

// A name that already ends in a title keeps it alone; every title counts, with or without a blank.
TEST(CsvMember, TheHonorificIsNotAddedToANameThatEndsInATitle) {
    using namespace csv;
    const std::pair<QString, QString> cases[] = {
        {u"宮本　悟 様"_s, u"宮本　悟 様"_s},
        {u"宮本　悟様"_s, u"宮本　悟様"_s},
        {u"田村　誠　殿"_s, u"田村　誠　殿"_s},
        {u"株式会社みどり 御中"_s, u"株式会社みどり 御中"_s},
        {u"佐藤先生"_s, u"佐藤先生"_s},
        {u"会員各位"_s, u"会員各位"_s},
        {u"健太君"_s, u"健太君"_s},
        {u"ゆうくん"_s, u"ゆうくん"_s},
        {u"はなちゃん"_s, u"はなちゃん"_s},
        {u"山田さん"_s, u"山田さん"_s},
        {u"様"_s, u"様 様"_s},
        {u"高田　様子"_s, u"高田　様子 様"_s},
    };
    for (const auto& [typed, stored] : cases) {
        const QByteArray name = sj(typed);
        const BuiltFields f = buildFields({{NameField, PlainPart, name}}, true);
        EXPECT_EQ(f.name, sj(stored + u"\r\n"_s)) << typed.toStdString();
    }
}

TEST(CsvMember, DuplicatesByNameAndAddressWithoutBlanksWidthsFolded) {
    const QByteArray book = kbtest::recordBytes(0, sj(u"山田 太郎 様"_s),
                                                sj(u"〒100-0001\r\n東京都千代田区千代田1-1"_s), QByteArray());
    const AddressRecord b = AddressRecord::unpack(book);
    const QSet<QString> known{csv::memberKey(b.trimmed(Field::Name), b.trimmed(Field::Addr))};
    const QByteArray records =
        kbtest::recordBytes(0, sj(u"山田　太郎\r\n"_s),
                            sj(u"〒100-0001\r\n東京都\r\n千代田区\r\n千代田１－１\r\n"_s),
                            sj(u"別のコメント"_s)) +
        kbtest::recordBytes(0, sj(u"ｽｽﾞｷ\r\n"_s), sj(u"大阪府\r\n"_s), QByteArray()) +
        kbtest::recordBytes(0, sj(u"スズキ\r\n"_s), sj(u" 大阪府\r\n"_s), QByteArray()) +
        kbtest::recordBytes(0, sj(u"スズキ\r\n"_s), sj(u"大阪市\r\n"_s), QByteArray()) +
        kbtest::recordBytes(0, QByteArray(), QByteArray(), sj(u"メモだけ"_s)) +
        kbtest::recordBytes(0, QByteArray(), QByteArray(), sj(u"メモだけ"_s));
    const std::vector<int> dups = csv::duplicateRecords(records, known);
    EXPECT_EQ(dups, (std::vector<int>{0, 2}));
    const QByteArray kept = csv::withoutRecords(records, dups);
    ASSERT_EQ(kept.size(), 4 * kRecordLength);
    EXPECT_EQ(kept.left(kRecordLength), records.mid(kRecordLength, kRecordLength));
}

// The keys of many members, learnt code by code, are memberKey's for every CP932 code: alone, between
// kanji, after itself, beside the half-width kana and voiced marks that folding joins to a neighbour,
// with an indent code in front, split by a line end, and cut in two at the end of the text.
TEST(CsvMember, KeysOfManyMembersAreEachMembersKeyForEveryCode) {
    std::vector<QByteArray> codes;
    for (int b = 0; b < 0x100; ++b) codes.push_back(QByteArray(1, char(b)));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int trail = 0x00; trail <= 0xFF; ++trail) codes.push_back(QByteArray({char(lead), char(trail)}));
    }
    const QByteArray kanji = sj(u"山"_s), ka = sj(u"ｶ"_s), voiced = sj(u"ﾞ"_s), fullKa = sj(u"カ"_s),
                     fullVoiced = sj(u"゛"_s);
    csv::MemberKeys keys;
    int differ = 0;
    for (const QByteArray& c : codes) {
        for (const QByteArray& text :
             {c, kanji + c + kanji, c + c, ka + c, c + voiced, fullKa + c + fullVoiced,
              QByteArray("\x08\x31") + c, c + "\r\n" + kanji, c + c.left(1)}) {
            const QByteArray addr = kanji + text;
            const QString key = csv::memberKey(text, addr);
            if ((keys.key(text, addr) != key || keys.keptKey(text, addr) != key) && ++differ <= 5)
                ADD_FAILURE() << "differs for " << text.toHex().constData();
        }
    }
    EXPECT_EQ(differ, 0);
}

TEST(CsvReader, Utf8WithoutTheMarkIsTakenForUtf8AndShiftJisStaysShiftJis) {
    EXPECT_EQ(readAll(u"山田,東京\r\n"_s.toUtf8()), sj(u"山田|東京/#end"_s));
    EXPECT_EQ(readAll(sj(u"山田,ｿﾋｮｳ,東京\r\n"_s)), sj(u"山田|ｿﾋｮｳ|東京/#end"_s));
}
