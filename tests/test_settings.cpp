// The settings file: reading every section over built-in values, writing it back byte for byte, the
// classic number conversions, and input that is damaged or incomplete.
#include "mainwindow/settings.h"

#include "testutil.h"

#include <QRandomGenerator>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

using namespace kb;
using kbtest::sj;

namespace {

// Lines joined with CR LF, ending in one, as CP932.
QByteArray crlfFile(const QStringList& lines) {
    // join puts CR LF between the lines but not after the last one, hence the extra one. An empty
    // string in the list becomes a blank line.
    return sj(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// The built-in values the program starts from.
Settings builtIn() {
    // Stands in for the values a caller passes as the base of inifileread. Only the name font is
    // bold here, and the three option texts are unlike each other, so a value kept by mistake or
    // put in the wrong place shows up.
    Settings s;
    s.address.font = FontSpec{QStringLiteral("IPAMincho"), 12, false};
    s.name.font = FontSpec{QStringLiteral("IPAMincho"), 16, true};
    s.comment.font = FontSpec{QStringLiteral("IPAGothic"), 10, false};
    s.sender.font = FontSpec{QStringLiteral("IPAMincho"), 11, false};
    s.vertical.font = FontSpec{QStringLiteral("@IPAMincho"), 12, false};
    s.optstr = {QStringLiteral("layout"), QStringLiteral("/today/"), QStringLiteral("margins")};
    return s;
}

// Compares with a fresh builtIn(), so it fits results that were read over those same values. A
// position that is not set means the file gave none.
void expectDefaults(const Settings& s) {
    const Settings d = builtIn();
    EXPECT_FALSE(s.position);
    EXPECT_TRUE(s.myadfile.isEmpty());
    EXPECT_EQ(s.myadindex, d.myadindex);
    EXPECT_EQ(s.recent.count(), 0);
    EXPECT_EQ(s.address.font, d.address.font);
    EXPECT_EQ(s.name.font, d.name.font);
    EXPECT_EQ(s.comment.font, d.comment.font);
    EXPECT_EQ(s.sender.font, d.sender.font);
    EXPECT_EQ(s.vertical.font, d.vertical.font);
    EXPECT_EQ(s.optstr, d.optstr);
    EXPECT_FALSE(s.ivchk);
}

// Laid out in the order the writer uses, so the same list serves as input and, with one line
// changed, as expected output. In [font] the letter picks the box and its case gives the weight:
// "N" and "V" are bold, "a", "c" and "s" are not.
const QStringList kFullFile = {
    QStringLiteral("[position]"),
    QStringLiteral(" 1530, 1650"),
    QString(),
    QStringLiteral("[myaddress]"),
    QStringLiteral(u"/home/hanako/住所録/AUTUMN.MYD, 2"),
    QString(),
    QStringLiteral("[address]"),
    QStringLiteral(u"/home/hanako/住所録/NENGA.DAD, 3"),
    QStringLiteral(u"/home/hanako/住所録/FRIENDS.GAD, 0"),
    QStringLiteral("/data/OLD.DAD, 12"),
    QString(),
    QStringLiteral("[font]"),
    QStringLiteral("a=IPAMincho, 10.5"),
    QStringLiteral("N=IPAMincho, 14"),
    QStringLiteral(u"c=ＭＳ 明朝, 9"),
    QStringLiteral("s=IPAPGothic, .5"),
    QStringLiteral("V=@IPAMincho, 12"),
    QString(),
    QStringLiteral("[option]"),
    QStringLiteral("1= 1440, 2880, 360"),
    QStringLiteral(u"2=/home/hanako/今日は何の日/"),
    QStringLiteral("3=5, 5, 10, 10,on"),
    QStringLiteral("4=on"),
};

}  // namespace

TEST(Settings, FullFileReadsEverySectionAndWritesBackByteForByte) {
    const QByteArray file = crlfFile(kFullFile);
    const Settings s = inifileread(file, builtIn());

    EXPECT_EQ(s.position, (WindowPosition{1530, 1650}));
    EXPECT_EQ(s.myadfile, QStringLiteral(u"/home/hanako/住所録/AUTUMN.MYD"));
    EXPECT_EQ(s.myadindex, 2);
    ASSERT_EQ(s.recent.count(), 3);
    EXPECT_EQ(s.recent.entries()[0].path, QStringLiteral(u"/home/hanako/住所録/NENGA.DAD"));
    EXPECT_EQ(s.recent.entries()[0].position, 3);
    EXPECT_EQ(s.recent.entries()[1].position, 0);
    EXPECT_EQ(s.recent.entries()[2].path, QStringLiteral("/data/OLD.DAD"));
    EXPECT_EQ(s.recent.entries()[2].position, 12);
    EXPECT_EQ(s.address.font, (FontSpec{QStringLiteral("IPAMincho"), 10.5, false}));
    EXPECT_EQ(s.name.font, (FontSpec{QStringLiteral("IPAMincho"), 14, true}));
    EXPECT_EQ(s.comment.font, (FontSpec{QStringLiteral(u"ＭＳ 明朝"), 9, false}));
    EXPECT_EQ(s.sender.font, (FontSpec{QStringLiteral("IPAPGothic"), 0.5, false}));
    EXPECT_EQ(s.vertical.font, (FontSpec{QStringLiteral("@IPAMincho"), 12, true}));
    EXPECT_TRUE(s.address.set && s.name.set && s.comment.set && s.sender.set && s.vertical.set);
    // The value starts after the "=" and its blanks.
    EXPECT_EQ(s.optstr[0], QStringLiteral("1440, 2880, 360"));
    EXPECT_EQ(s.optstr[1], QStringLiteral(u"/home/hanako/今日は何の日/"));
    EXPECT_EQ(s.optstr[2], QStringLiteral("5, 5, 10, 10,on"));
    EXPECT_TRUE(s.ivchk);

    // Every value as it was read, so every line as it was (the blank after "1=" included).
    EXPECT_EQ(inifilewrite(s, false), file);
    const QByteArray rewritten = inifilewrite(s, false);
    EXPECT_EQ(inifilewrite(inifileread(rewritten, builtIn()), false), rewritten);
}

// Lines of another program or another version of this one stay where they stood, and a value nobody
// changed keeps its bytes, even those CP932 cannot show.
TEST(Settings, UnknownLinesStayWhereTheyStoodAndUnchangedValuesKeepTheirBytes) {
    const QByteArray printer = QByteArray("8=") + "\x85\x40\xEB\xA0 PRN" + ", 100, 148";
    const QByteArray file =
        "; written by hand\r\n"
        "[position]\r\n 1530, 1650\r\n\r\n"
        "[myaddress]\r\n/d/ME.MYD, 1\r\n\r\n"
        "[address]\r\n/d/A.DAD, 2\r\n\r\n"
        "[newer]\r\nkey=value\r\n\r\n"
        "[font]\r\na=IPAMincho,12\r\nn=IPAMincho, 16\r\nc=IPAGothic, 10\r\n"
        "s=IPAMincho, 11\r\nv=@IPAMincho, 12\r\nz=from another version\r\n\r\n"
        "[option]\r\n1=\r\n2=\r\n3=\r\n4=off\r\n" +
        printer + "\r\n9=on\r\nX=another key\r\n";
    const Settings s = inifileread(file, builtIn());
    EXPECT_EQ(s.address.font, (FontSpec{QStringLiteral("IPAMincho"), 12, false}));
    EXPECT_EQ(inifilewrite(s, false), file) << "nothing changed, nothing rewritten";

    // The window moved, another file was opened and the address font changed: those lines are new,
    // everything else is as it was.
    Settings changed = s;
    changed.position = WindowPosition{15, 30};
    changed.recent.append(QStringLiteral("/d/B.DAD"), 0);
    changed.address.font.size = 14;
    changed.ivchk = true;
    QByteArray expected = file;
    expected.replace(" 1530, 1650", " 15, 30")
        .replace("/d/A.DAD, 2\r\n", "/d/A.DAD, 2\r\n/d/B.DAD, 0\r\n")
        .replace("a=IPAMincho,12", "a=IPAMincho, 14")
        .replace("4=off", "4=on");
    const QByteArray written = inifilewrite(changed, false);
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(written.contains(printer));
    // Read again, the file gives the same settings and writes the same bytes.
    EXPECT_EQ(inifilewrite(inifileread(written, builtIn()), false), written);

    // A key turned off loses its line; a section the file lacked is written in its place.
    Settings noPrinter = s;
    noPrinter.printer.clear();
    EXPECT_FALSE(inifilewrite(noPrinter, false).contains(printer));
    EXPECT_TRUE(inifilewrite(noPrinter, false).endsWith("4=off\r\n9=on\r\nX=another key\r\n"));
    const Settings fontOnly = inifileread("[font]\r\nzz\r\n", builtIn());
    EXPECT_TRUE(inifilewrite(fontOnly, false)
                    .startsWith("[position]\r\n\r\n[myaddress]\r\n\r\n[address]\r\n\r\n"
                                "[font]\r\na=IPAMincho, 12\r\n"));
    EXPECT_TRUE(inifilewrite(fontOnly, false).contains("v=@IPAMincho, 12\r\nzz\r\n\r\n[option]\r\n"));
}

TEST(Settings, WritesTheFixedLayoutForSparseSettings) {
    Settings s = builtIn();
    // A negative first number has no blank in front, because the sign takes that place. Compare "
    // 1530" in the full file.
    s.position = WindowPosition{-30, 0};
    // Both weights are turned round from the built-in ones, so the letters have to follow: "n" in
    // lower case, "V" in upper case.
    s.name.font.bold = false;
    s.vertical.font.bold = true;
    // With no option texts, keys 1 to 3 are still written, with nothing after the "=". Empty path
    // sections likewise keep their header and blank line.
    s.optstr = {};
    const QByteArray expected = crlfFile({
        QStringLiteral("[position]"),
        QStringLiteral("-30, 0"),
        QString(),
        QStringLiteral("[myaddress]"),
        QString(),
        QStringLiteral("[address]"),
        QString(),
        QStringLiteral("[font]"),
        QStringLiteral("a=IPAMincho, 12"),
        QStringLiteral("n=IPAMincho, 16"),
        QStringLiteral("c=IPAGothic, 10"),
        QStringLiteral("s=IPAMincho, 11"),
        QStringLiteral("V=@IPAMincho, 12"),
        QString(),
        QStringLiteral("[option]"),
        QStringLiteral("1="),
        QStringLiteral("2="),
        QStringLiteral("3="),
        QStringLiteral("4=off"),
    });
    EXPECT_EQ(inifilewrite(s, false), expected);

    // Minimised, the window's own position is not written.
    EXPECT_TRUE(inifilewrite(s, true).startsWith("[position]\r\n100, 50\r\n\r\n[myaddress]\r\n"));
    // With no position known, the section stays empty and reads back as "keep the designed place".
    s.position.reset();
    // The blank line keeps its place even without numbers, so the section that follows starts as
    // usual.
    const QByteArray noPosition = inifilewrite(s, false);
    EXPECT_TRUE(noPosition.startsWith("[position]\r\n\r\n[myaddress]\r\n"));
    EXPECT_FALSE(inifileread(noPosition, builtIn()).position);
}

TEST(Settings, OnlyAFontSectionLeavesEverythingElseBuiltIn) {
    Settings defaults = builtIn();
    // Set to true because a reader that reset the switch to false would otherwise go unnoticed.
    defaults.ivchk = true;
    const Settings s = inifileread("[font]\r\nA=IPAGothic\r\n", defaults);
    EXPECT_FALSE(s.position);
    EXPECT_TRUE(s.myadfile.isEmpty());
    EXPECT_EQ(s.recent.count(), 0);
    // No comma: size 10; the upper-case letter: bold.
    EXPECT_EQ(s.address.font, (FontSpec{QStringLiteral("IPAGothic"), 10, true}));
    EXPECT_TRUE(s.address.set);
    // The set flag tells a font read from the file apart from one left at its built-in value.
    EXPECT_FALSE(s.name.set);
    EXPECT_EQ(s.name.font, defaults.name.font);
    EXPECT_EQ(s.optstr, defaults.optstr);
    EXPECT_TRUE(s.ivchk);
}

TEST(Settings, HeadersIgnoreCaseAndBlanksAndLineEndsMayBeBare) {
    const Settings s = inifileread(
        "  [Position] \n 1,2\n[MYADDRESS]\n/d/x.myd,4\n\t[fOnT]\n"
        "n=F, 8\n [option]\n4=on\n[nothing]\nn=G, 9\n",
        builtIn());
    EXPECT_EQ(s.position, (WindowPosition{1, 2}));
    EXPECT_EQ(s.myadfile, QStringLiteral("/d/X.MYD"));
    EXPECT_EQ(s.myadindex, 4);
    // The line under an unknown header is itself read as a header and skipped.
    EXPECT_EQ(s.name.font, (FontSpec{QStringLiteral("F"), 8, false}));
    // A header with a leading blank opens its section after another section's lines too.
    EXPECT_TRUE(s.ivchk);
}

// Read and written back, then read and written again, a file gives the same bytes both times, so that a
// second start writes what the first wrote: a line is a header, or not, however the reader comes to it.
TEST(Settings, WritingWhatWasReadIsAFixpoint) {
    struct Case {
        QByteArray file;
        WindowPosition position;
    };
    const Case cases[] = {
        // A header with a leading blank where [position] reads its one line, then a bare CR.
        {QByteArray("[position]\n [position]\n[position]\r0,5"), {0, 5}},
        // The same with another section's header, which written after the position line was read as one.
        {QByteArray("[position]\r\n\t[font]\r\n[position]\r\n1,2\r\n"), {1, 2}},
        // A second byte-order mark, which written at the start of the file was skipped.
        {QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[position]\r\n 3, 4\r\n"), {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toHex(' ').constData());
        const Settings s = inifileread(c.file, builtIn());
        EXPECT_EQ(s.position, c.position);
        const QByteArray written = inifilewrite(s, false);
        EXPECT_EQ(inifilewrite(inifileread(written, builtIn()), false), written);
    }
}

TEST(Settings, ByteOrderMarkAndEveryKindOfLineEndReadAsTheSameFile) {
    const QByteArray crlf = crlfFile(kFullFile);
    const Settings expected = inifileread(crlf, builtIn());
    // replace works in place, so each variant is made from a copy and crlf itself stays unchanged
    // for the next.
    const QByteArray forms[] = {
        "\xEF\xBB\xBF" + crlf,
        QByteArray(crlf).replace("\r\n", "\r"),
        QByteArray(crlf).replace("\r\n", "\n"),
        "\xEF\xBB\xBF" + QByteArray(crlf).replace("\r\n", "\r"),
    };
    for (const QByteArray& file : forms) {
        SCOPED_TRACE(file.left(16).toHex(' ').toStdString());
        const Settings s = inifileread(file, builtIn());
        // The position comes from the first section, so it would be lost if the mark stayed
        // attached to the "[position]" header.
        EXPECT_EQ(s.position, expected.position);
        EXPECT_EQ(s.recent.count(), 3);
        EXPECT_EQ(s.optstr, expected.optstr);
        // Written back, the file is the program's own form again: no mark, CR LF.
        EXPECT_EQ(inifilewrite(s, false), inifilewrite(expected, false));
    }
}

TEST(Settings, PositionLineNeedsTwoNumbers) {
    struct Case {
        const char* line;
        std::optional<WindowPosition> expected;
    };
    // Text after a number is ignored, fractions are rounded (-45.5 gives -46) and exponents are
    // read (2E3 gives 2000). If either number is missing, unreadable or too large for an integer,
    // as 1E300 is, there is no position at all rather than half of one.
    const Case cases[] = {
        {" 1530, 1650", WindowPosition{1530, 1650}},
        {"1530,1650 twips", WindowPosition{1530, 1650}},
        {"-45.5, 2E3", WindowPosition{-46, 2000}},
        {"left, 1650", std::nullopt},
        {"1530, top", std::nullopt},
        {"1530", std::nullopt},
        {"", std::nullopt},
        {"1E300, 5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The [myaddress] section follows directly, so a position line that took in too much or
        // too little would show in myadfile.
        const Settings s =
            inifileread(QByteArray("[position]\r\n") + c.line + "\r\n[myaddress]\r\nM.MYD\r\n", builtIn());
        EXPECT_EQ(s.position, c.expected);
        // The next section is read whatever the position line held.
        EXPECT_EQ(s.myadfile, QStringLiteral("M.MYD"));
    }
}

TEST(Settings, PathLinesUpperCaseTheNameOnlyAndSplitAtTheFirstComma) {
    const Settings s = inifileread(
        "[myaddress]\r\n   /home/hanako/data/sender.myd  , 3\r\n"
        "[address]\r\n /home/hanako/Data/nenga.dad\r\n/x/a,b.dad, 7\r\n/x/huge.dad, 99999\r\n",
        builtIn());
    // The blanks around the path go, and only the part after the last slash is turned to upper
    // case.
    EXPECT_EQ(s.myadfile, QStringLiteral("/home/hanako/data/SENDER.MYD"));
    EXPECT_EQ(s.myadindex, 3);
    ASSERT_EQ(s.recent.count(), 3);
    // No comma: position 1.
    EXPECT_EQ(s.recent.entries()[0].path, QStringLiteral("/home/hanako/Data/NENGA.DAD"));
    // No comma gives 1, whereas a comma followed by something unreadable gives 0, as the next
    // entry shows.
    EXPECT_EQ(s.recent.entries()[0].position, 1);
    // A comma in a path ends the path there.
    EXPECT_EQ(s.recent.entries()[1].path, QStringLiteral("/x/A"));
    // "/x/a,b.dad, 7" splits into "/x/a" and "b.dad, 7". The second part does not begin with a
    // number, so the position is 0 and the 7 is not reached.
    EXPECT_EQ(s.recent.entries()[1].position, 0);
    // A position that is no 16-bit number becomes 0.
    EXPECT_EQ(s.recent.entries()[2].position, 0);

    // An empty [myaddress] followed at once by the next header.
    const Settings t = inifileread("[myaddress]\r\n[address]\r\n/x/A.DAD, 5\r\n", builtIn());
    // The header right after [myaddress] must not be taken for the path, and it must still open
    // its own section.
    EXPECT_TRUE(t.myadfile.isEmpty());
    ASSERT_EQ(t.recent.count(), 1);
    EXPECT_EQ(t.recent.entries()[0].position, 5);
}

TEST(Settings, AddressTakesThreeLinesAndSkipsTheRest) {
    const Settings s = inifileread(crlfFile({
                                       QStringLiteral("[address]"),
                                       QStringLiteral("/d/ONE.DAD, 1"),
                                       QStringLiteral("/d/TWO.DAD, 2"),
                                       QStringLiteral("/d/THREE.DAD, 3"),
                                       QStringLiteral("/d/FOUR.DAD, 4"),
                                       QStringLiteral("/d/FIVE.DAD, 5"),
                                       QStringLiteral("[font]"),
                                       QStringLiteral("c=IPAGothic, 9"),
                                   }),
                                   builtIn());
    // The first three lines are kept in file order. The two after them are passed over, and the
    // [font] section behind them is still found.
    ASSERT_EQ(s.recent.count(), 3);
    EXPECT_EQ(s.recent.entries()[2].path, QStringLiteral("/d/THREE.DAD"));
    EXPECT_EQ(s.comment.font, (FontSpec{QStringLiteral("IPAGothic"), 9, false}));
}

TEST(Settings, FontLines) {
    struct Case {
        const char* line;
        bool set;
        FontSpec expected;  // of the address box, built-in IPAMincho 12 regular
    };
    // No comma gives size 10, but a size of 0, below 0 or without a number keeps the built-in 12,
    // and the face is taken all the same. An empty face is accepted too. Without "=" the line
    // changes nothing and set stays false.
    const Case cases[] = {
        {"a=IPAGothic, 10.5", true, {QStringLiteral("IPAGothic"), 10.5, false}},
        {"A=IPAGothic", true, {QStringLiteral("IPAGothic"), 10, true}},
        {"a =  Noto Serif  ,14", true, {QStringLiteral("Noto Serif"), 14, false}},
        {"a=, 9", true, {QString(), 9, false}},
        {"a=F, 0", true, {QStringLiteral("F"), 12, false}},
        {"a=F, -3", true, {QStringLiteral("F"), 12, false}},
        {"a=F, big", true, {QStringLiteral("F"), 12, false}},
        {"a IPAGothic, 9", false, {QStringLiteral("IPAMincho"), 12, false}},
        // A line that does not start with a font letter ends the section.
        {" a=IPAGothic, 9", false, {QStringLiteral("IPAMincho"), 12, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Another valid line follows, so the line under test is not the last one in the file.
        const Settings s = inifileread(QByteArray("[font]\r\n") + c.line + "\r\nn=Next, 8\r\n", builtIn());
        EXPECT_EQ(s.address.set, c.set);
        EXPECT_EQ(s.address.font, c.expected);
    }
}

TEST(Settings, OptionLines) {
    Settings defaults = builtIn();
    // On from the start, so that "4=off" can be seen to leave it on.
    defaults.ivchk = true;
    const Settings s =
        inifileread("[option]\r\n  3= 5, 5 \r\n1=a=b\r\n2\r\n4=off\r\n[position]\r\n 10, 20\r\n", defaults);
    // Leading blanks of the line stop the section (it starts with none of 1 to 4).
    EXPECT_EQ(s.optstr[2], defaults.optstr[2]);
    // After the section has stopped early, the lines left over are passed by until the next known
    // header, which is read normally.
    EXPECT_EQ(s.position, (WindowPosition{10, 20}));

    // The same text without the leading blanks, so now all four lines are read.
    const Settings t =
        inifileread("[option]\r\n3= 5, 5 \r\n1=a=b\r\n2\r\n4=off\r\n[position]\r\n 10, 20\r\n", defaults);
    // Blanks are removed from both ends of a value, but the one after the comma inside it stays.
    EXPECT_EQ(t.optstr[2], QStringLiteral("5, 5"));
    // Only the first "=" separates key and value: "1=a=b" gives "a=b".
    EXPECT_EQ(t.optstr[0], QStringLiteral("a=b"));
    // "2" has no "=", so it leaves the built-in text in place without ending the section.
    EXPECT_EQ(t.optstr[1], defaults.optstr[1]);
    // Only "on" changes the switch; the built-in value stays otherwise.
    EXPECT_TRUE(t.ivchk);
    EXPECT_EQ(t.position, (WindowPosition{10, 20}));
    EXPECT_TRUE(inifileread("[option]\r\n4=on\r\n", builtIn()).ivchk);
    // The value is compared with its case, so "ON" does not count as "on", although headers may be
    // in any case.
    EXPECT_FALSE(inifileread("[option]\r\n4=ON\r\n", builtIn()).ivchk);
}

TEST(Settings, PostalBoxesKeyIsReadWrittenOnlyWhenOnAndLeavesTheOtherKeysAlone) {
    const QByteArray file = "[option]\r\n1=\r\n2=\r\n3= 10, 5,on,s\r\n4=on\r\n5=on\r\n";
    const Settings on = inifileread(file, builtIn());
    EXPECT_TRUE(on.postalBoxes);
    EXPECT_TRUE(on.ivchk);
    EXPECT_EQ(on.optstr[2], QStringLiteral("10, 5,on,s"));
    EXPECT_TRUE(inifilewrite(on, false).endsWith("4=on\r\n5=on\r\n"));
    // Off (or absent) writes no line: a file that never had the key keeps its bytes.
    Settings off = on;
    off.postalBoxes = false;
    EXPECT_TRUE(inifilewrite(off, false).endsWith("3= 10, 5,on,s\r\n4=on\r\n"));
    EXPECT_FALSE(inifileread("[option]\r\n5=off\r\n4=on\r\n", builtIn()).postalBoxes);
    EXPECT_TRUE(inifileread("[option]\r\n5=off\r\n4=on\r\n", builtIn()).ivchk);
    // The vertical conversions likewise.
    const Settings both = inifileread("[option]\r\n4=off\r\n6=on\r\n7=on\r\n", builtIn());
    EXPECT_TRUE(both.kanjiDigits);
    EXPECT_TRUE(both.fullKana);
    EXPECT_FALSE(both.postalBoxes);
    EXPECT_TRUE(inifilewrite(both, false).endsWith("4=off\r\n6=on\r\n7=on\r\n"));
}

TEST(Settings, LayoutKeysAreReadByNameAndWrittenOnlyWhenTheyDifferFromAFileWithoutThem) {
    const QByteArray before = "[option]\r\n1=\r\n2=\r\n3= 10, 5,on,s\r\n4=on\r\n5=on\r\n";
    // None of the named keys is in this file, so these are the values they take when absent:
    // honorific and tateChuYoko on, autoLayout and kanjiTens off. A file with these values gets no
    // extra lines.
    const Settings plain = inifileread(before, builtIn());
    EXPECT_FALSE(plain.autoLayout);
    EXPECT_TRUE(plain.honorific);
    EXPECT_TRUE(plain.tateChuYoko);
    EXPECT_FALSE(plain.kanjiTens);
    EXPECT_TRUE(inifilewrite(plain, false).endsWith("4=on\r\n5=on\r\n"));
    // Every value is the opposite of the one used when the key is absent, so all four have to be
    // written again, in this order, after the numbered keys.
    const QByteArray keys = "autolayout=on\r\nhonorific=off\r\ntatechuyoko=off\r\nkanjitens=on\r\n";
    const Settings all = inifileread(before + keys + "[font]\r\na=IPAGothic, 12\r\n", builtIn());
    EXPECT_TRUE(all.autoLayout);
    EXPECT_FALSE(all.honorific);
    EXPECT_FALSE(all.tateChuYoko);
    EXPECT_TRUE(all.kanjiTens);
    EXPECT_TRUE(all.postalBoxes);
    EXPECT_TRUE(all.address.set) << "the section after the keys is still read";
    EXPECT_TRUE(inifilewrite(all, false).endsWith("5=on\r\n" + keys));
    // Between the numbered keys, in any case, with blanks.
    const Settings mixed = inifileread("[option]\r\n4=on\r\n AutoLayout = on\r\n6=on\r\n", builtIn());
    EXPECT_TRUE(mixed.autoLayout);
    EXPECT_TRUE(mixed.kanjiDigits);
    EXPECT_TRUE(mixed.ivchk);
    EXPECT_FALSE(inifileread("[option]\r\nautolayout=off\r\n", builtIn()).autoLayout);
}

// A key given twice: the reader takes one line (the last, or for the vertical switch any "on"), and the
// file keeps both as they stood; a value changed is written as the key's one line.
TEST(Settings, AKeyGivenTwiceKeepsBothLinesUntilItsValueChanges) {
    const QByteArray head = "[position]\r\n\r\n[myaddress]\r\n\r\n[address]\r\n\r\n";
    const QByteArray fonts =
        "[font]\r\na=IPAGothic, 9\r\nA=IPAMincho, 12\r\nn=IPAMincho, 16\r\nc=IPAGothic, 10\r\n"
        "s=IPAMincho, 11\r\nv=@IPAMincho, 12\r\n\r\n";
    const QByteArray options =
        "[option]\r\n1=first\r\n1=second\r\n2=\r\n3=\r\n4=on\r\n4=off\r\n5=off\r\n5=on\r\n";
    const QByteArray display = "\r\n[display]\r\nscale=150\r\nscale=125\r\n";
    const QByteArray file = head + fonts + options + display;
    const Settings s = inifileread(file, builtIn());
    EXPECT_EQ(s.address.font, (FontSpec{QStringLiteral("IPAMincho"), 12, true}));
    EXPECT_EQ(s.optstr[0], QStringLiteral("second"));
    EXPECT_TRUE(s.ivchk);
    EXPECT_TRUE(s.postalBoxes);
    EXPECT_EQ(s.displayScale, 125);
    EXPECT_EQ(inifilewrite(s, false), file) << "nothing changed, nothing rewritten";

    // A value changed is the key's only line, so that it is what the next start reads.
    Settings changed = s;
    changed.address.font.size = 14;
    changed.optstr[0] = QStringLiteral("third");
    changed.ivchk = false;
    changed.postalBoxes = false;
    changed.displayScale = 200;
    QByteArray expected = file;
    expected.replace("a=IPAGothic, 9\r\nA=IPAMincho, 12", "A=IPAMincho, 14")
        .replace("1=first\r\n1=second", "1=third")
        .replace("4=on\r\n4=off", "4=off")
        .replace("5=off\r\n5=on\r\n", "")
        .replace("scale=150\r\nscale=125", "scale=200");
    const QByteArray written = inifilewrite(changed, false);
    EXPECT_EQ(written, expected);
    const Settings again = inifileread(written, builtIn());
    EXPECT_EQ(again.address.font.size, 14);
    EXPECT_EQ(again.optstr[0], QStringLiteral("third"));
    EXPECT_FALSE(again.ivchk);
    EXPECT_FALSE(again.postalBoxes);
    EXPECT_EQ(again.displayScale, 200);

    // A section given twice: its keys are one section's, the later line taken and both kept.
    const QByteArray twice = "[option]\r\n5=on\r\n[font]\r\na=X, 9\r\n[option]\r\n5=off\r\n";
    const Settings t = inifileread(twice, builtIn());
    EXPECT_FALSE(t.postalBoxes);
    const QByteArray rewritten = inifilewrite(t, false);
    EXPECT_TRUE(
        rewritten.endsWith("[option]\r\n1=layout\r\n2=/today/\r\n3=margins\r\n4=off\r\n5=on\r\n5=off\r\n"))
        << rewritten.toStdString();
    EXPECT_FALSE(inifileread(rewritten, builtIn()).postalBoxes);
}

// A path holding a line end would break its line in two, the second read as another entry: it is not
// written, and the other entries are.
TEST(Settings, APathHoldingALineEndIsNotWritten) {
    Settings s = builtIn();
    s.myadfile = QStringLiteral("/home/u/a\nb/ME.MYD");
    s.recent.append(QStringLiteral("/home/u/OLD.DAD"), 4);
    s.recent.append(QStringLiteral("/home/u/line\nend/C.DAD"), 0);
    s.recent.append(QStringLiteral("/home/u/cr\rhere/D.DAD"), 0);
    ASSERT_EQ(s.recent.count(), 3);
    const QByteArray written = inifilewrite(s, false);
    EXPECT_TRUE(written.contains("[myaddress]\r\n\r\n[address]\r\n/home/u/OLD.DAD, 4\r\n\r\n[font]"))
        << written.toStdString();
    const Settings again = inifileread(written, builtIn());
    EXPECT_TRUE(again.myadfile.isEmpty());
    ASSERT_EQ(again.recent.count(), 1);
    EXPECT_EQ(again.recent.entries()[0].path, QStringLiteral("/home/u/OLD.DAD"));
}

TEST(Settings, DamagedFilesGiveBuiltInValues) {
    // The third entry gives its length because it contains zero bytes, at which a plain C string
    // would end. The last one ends in the first half of a two-byte character, with nothing after
    // it.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("\r\n\r\n\n"),
        QByteArray("\xff\xfe\x00\x81\x5b\x82\n\x5b\x00\x01\x02", 11),
        QByteArray("[position]"),
        QByteArray("[position]\r\n 15"),
        QByteArray("[address]\r\n\r\n[myaddress]\r\n\r\n[font]\r\n[option]\r\n"),
        QByteArray("[[[\r\n]]]\r\n[\r\n["),
        QByteArray("[font]\r\n\x81"),
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex(' ').constData());
        // None of these holds a complete value, so not even a known header followed by a single
        // number may change a setting.
        expectDefaults(inifileread(bytes, builtIn()));
    }

    // Random lines of header fragments, keys, numbers and junk: the reader always ends, values stay sane.
    const char* pieces[] = {"[position]", "[myaddress]", "[address]", "[font]",   "[option]", "[",
                            "a=",         "A",           "1=",        "4=on",     ",",        " ",
                            "-1",         "1E99999",     "\x81",      "\xfc\x5c", "\r",       "\n",
                            "\r\n",       "\x00",        "99999999",  "."};
    // The fixed seed gives the same 2000 inputs on each run, so a failure can be repeated.
    QRandomGenerator rng(20261220);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes;
        // 0 to 39 pieces, so the empty file turns up as well.
        const int n = rng.bounded(40);
        for (int i = 0; i < n; ++i) {
            const char* p = pieces[rng.bounded(int(std::size(pieces)))];
            // As a C string the zero byte looks empty and would add nothing, so it is appended
            // with an explicit length of 1.
            bytes += p[0] == '\0' ? QByteArray(1, '\0') : QByteArray(p);
        }
        const Settings s = inifileread(bytes, builtIn());
        EXPECT_LE(s.recent.count(), 3);
        // Pieces such as "1E99999" and "-1" can end up as a font size. An overflow or a value not
        // above zero has to fall back, because layout needs a finite, positive size.
        for (const FontSetting* f : {&s.address, &s.name, &s.comment, &s.sender, &s.vertical})
            EXPECT_TRUE(std::isfinite(f->font.size) && f->font.size > 0);
        // The result is not compared; what counts is that any settings read from junk can be
        // written without a crash.
        inifilewrite(s, false);
    }
}

TEST(Settings, ClassicNumber) {
    // Zero and positive numbers begin with a blank in place of the sign, and the 0 before the
    // point is dropped: 0.5 gives " .5". Fifteen digits are kept, so 0.1 + 0.2, which is
    // 0.30000000000000004 in binary, gives " .3". Exponents start at 1E+15 on the large side and
    // below .0001 on the small side, with at least two digits.
    const std::pair<double, const char*> cases[] = {
        {0, " 0"},
        {1530, " 1530"},
        {-30, "-30"},
        {10.5, " 10.5"},
        {0.5, " .5"},
        {-0.5, "-.5"},
        {0.1 + 0.2, " .3"},
        {123456.25, " 123456.25"},
        {1e15, " 1E+15"},
        {1e14, " 100000000000000"},
        {0.0001, " .0001"},
        {0.00001, " 1E-05"},
        {-2.5e-7, "-2.5E-07"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(classicNumber(value), QString::fromLatin1(text)) << value;
}

TEST(Settings, ClassicVal) {
    struct Case {
        const char* text;
        double value;
        bool ok;
    };
    // Reading stops at the first character that cannot continue the number: "3.2.1" gives 3.2, and
    // "1E" gives 1 because no digits follow the letter. "d" marks an exponent just as "e" does.
    // Blanks may come before the sign but not between sign and digits. A value too large for a
    // double, such as 1E999, gives 0 and ok = false.
    const Case cases[] = {
        {" 1530, 1650", 1530, true},
        {"  -2.5x", -2.5, true},
        {".5", 0.5, true},
        {"+7", 7, true},
        {"5.", 5, true},
        {"3.2.1", 3.2, true},
        {"1e3", 1000, true},
        {"1E", 1, true},
        {"2d-2", 0.02, true},
        {"\t12", 12, true},
        {"", 0, false},
        {"   ", 0, false},
        {"abc", 0, false},
        {"-", 0, false},
        {".", 0, false},
        {"- 5", 0, false},
        {"1E999", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as the opposite of the expected value, so the check fails if classicVal does not
        // set it.
        bool ok = !c.ok;
        EXPECT_DOUBLE_EQ(classicVal(QString::fromLatin1(c.text), &ok), c.value);
        EXPECT_EQ(ok, c.ok);
    }
    // Full-width digits are not a number.
    EXPECT_EQ(classicVal(QStringLiteral(u"１２")), 0);
}

TEST(Settings, SettingsFileIsFoundWithoutRegardToCaseAndSavedWhole) {
    kbtest::TempDir tmp;
    // With no file in the directory, the upper-case name is the one to create.
    EXPECT_EQ(settingsPath(tmp.path()), tmp.file(QStringLiteral("SUMIKADO.INI")));
    kbtest::writeBytes(tmp.file(QStringLiteral("sumikado.ini")), "old");
    const QString path = settingsPath(tmp.path());
    // An existing file keeps its own spelling, so saving replaces it instead of putting a second
    // file beside it.
    EXPECT_EQ(path, tmp.file(QStringLiteral("sumikado.ini")));

    const QByteArray bytes = inifilewrite(builtIn(), false);
    // saveSettings returns an error text, which is empty on success. The bytes read back are
    // exactly the new ones, so nothing of "old" remains.
    EXPECT_TRUE(saveSettings(path, bytes).isEmpty());
    EXPECT_EQ(kbtest::readBytes(path), bytes);
    // The directory does not exist, so the save fails and the caller gets a text that says so.
    EXPECT_FALSE(saveSettings(tmp.file(QStringLiteral("missing/SUMIKADO.INI")), bytes).isEmpty());
}

// A saved settings file is a new file put in the old one's place: it keeps the old file's mode (a file
// the user made private stays private, one made read-only stays so when root saves it), and a file saved
// for the first time gets the mode the user's umask gives.
TEST(Settings, SavedFileKeepsTheOldModeAndANewOneTakesTheUmask) {
    kbtest::TempDir tmp;
    const QString path = tmp.file(QStringLiteral("SUMIKADO.INI"));
    const QByteArray native = QFile::encodeName(path);
    const QByteArray bytes = inifilewrite(builtIn(), false);
    const auto modeOf = [&] {
        struct stat st {};
        return ::stat(native.constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    const mode_t oldMask = ::umask(022);
    EXPECT_TRUE(saveSettings(path, bytes).isEmpty());
    EXPECT_EQ(modeOf(), 0644u);
    std::vector<mode_t> modes = {0600, 0640};
    // Only root may replace a read-only file; anyone else is refused by the save itself.
    if (::geteuid() == 0) modes.push_back(0400);
    for (const mode_t mode : modes) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(native.constData(), mode), 0);
        EXPECT_TRUE(saveSettings(path, "[Changed]\r\n" + bytes).isEmpty());
        EXPECT_EQ(kbtest::readBytes(path), "[Changed]\r\n" + bytes);
        EXPECT_EQ(modeOf(), unsigned(mode));
    }
    ::umask(oldMask);
}
