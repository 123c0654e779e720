// The CP932 codec and the lead-byte aware byte helpers.
#include "platform/core/cp932.h"

#include "testutil.h"

#include <gtest/gtest.h>

using namespace kb;

namespace {
QByteArray hex(const char* h) {
    return QByteArray::fromHex(h);
}
}  // namespace

TEST(Cp932, JapaneseRoundTripsWithKnownBytes) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral(u"氏名"), hex("8e8196bc")},
        {QStringLiteral(u"①"), hex("8740")},         // NEC special character
        {QStringLiteral(u"髙橋"), hex("fbfc8bb4")},  // IBM extension
        {QStringLiteral(u"ソ表"), hex("835c955c")},  // trail byte 5C
        {QStringLiteral(u"ｱｲｳ"), hex("b1b2b3")},     // half-width kana are single bytes
        {QStringLiteral(u"〒105-0011 東京都"), hex("81a73130352d3030313120938c8b9e9373")},
        {QStringLiteral("a\\b~\r\n"), hex("615c627e0d0a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        int replaced = -1;
        EXPECT_EQ(cp932::encode(c.text, &replaced), c.bytes);
        EXPECT_EQ(replaced, 0);
        EXPECT_EQ(cp932::decode(c.bytes), c.text);
    }
}

// Whatever is read from a file is written back as the same character, never as the geta mark: the
// angstrom sign and the compatibility ideographs of the IBM rows must not be composed into characters
// CP932 lacks or into other ideographs.
TEST(Cp932, EveryCharacterReadIsWrittenBack) {
    int checked = 0;
    for (int lead = 0; lead <= 0xFC; ++lead) {
        const bool single = lead < 0x80 || (lead >= 0xA1 && lead <= 0xDF);
        if (!single && !cp932::isLead(uchar(lead))) continue;
        for (int trail = single ? -1 : 0x40; trail <= (single ? -1 : 0xFC); ++trail) {
            QByteArray b(1, char(lead));
            if (trail >= 0) b += char(trail);
            const QString s = cp932::decode(b);
            if (s.contains(QChar::ReplacementCharacter)) continue;
            int replaced = -1;
            const QByteArray back = cp932::encode(s, &replaced);
            ASSERT_EQ(cp932::decode(back), s) << b.toHex().constData();
            ASSERT_EQ(replaced, 0) << b.toHex().constData();
            ++checked;
        }
    }
    EXPECT_GT(checked, 7000);
    EXPECT_EQ(cp932::encode(QStringLiteral(u"\u212B")), hex("81f0"));  // angstrom sign
    EXPECT_EQ(cp932::decode(cp932::encode(QStringLiteral(u"\uFA10"))), QStringLiteral(u"\uFA10"));
}

// encodesBack answers as encoding again does, for every single byte and every lead and trail byte pair,
// alone and in a text, and for bytes cut off after a lead byte.
TEST(Cp932, EncodesBackAgreesWithEncodingAgain) {
    int quickOnes = 0, differing = 0;
    auto check = [&](const QByteArray& bytes) {
        const QString decoded = cp932::decode(bytes);
        const bool same = cp932::encode(decoded) == bytes;
        EXPECT_EQ(cp932::encodesBack(decoded, bytes), same) << bytes.toHex().toStdString();
        if (same) ++quickOnes; else ++differing;
    };
    for (int a = 0; a < 256; ++a) {
        check(QByteArray(1, char(a)));
        check("ab" + QByteArray(1, char(a)));
        for (int b = 0; b < 256; ++b) check(QByteArray(1, char(a)) + char(b));
    }
    check(kbtest::sj(QStringLiteral(u"山田 太郎 ｱｲｳ")) + "\x87\x90");
    EXPECT_GT(quickOnes, 7000);
    EXPECT_GT(differing, 100);
}

TEST(Cp932, InputMethodCharactersGetTheWindowsCodes) {
    EXPECT_EQ(cp932::encode(QStringLiteral(u"\u301C")), hex("8160"));  // wave dash
    EXPECT_EQ(cp932::encode(QStringLiteral(u"\u2212")), hex("817c"));  // minus sign
    EXPECT_EQ(cp932::encode(QStringLiteral(u"\u2014")), hex("815c"));  // em dash
}

TEST(Cp932, DecomposedTextIsComposedFirst) {
    EXPECT_EQ(cp932::encode(QStringLiteral(u"\u304B\u3099")), hex("82aa"));  // か + voiced mark = が
    EXPECT_EQ(cp932::encode(QStringLiteral(u"x\u30CF\u309A\u6F22")), hex("7883708abf"));  // x パ 漢
    int replaced = 0;
    // A mark with nothing to compose with is a character CP932 lacks.
    EXPECT_EQ(cp932::encode(QStringLiteral(u"\u3042\u0301"), &replaced), hex("82a0") + cp932::geta());
    EXPECT_EQ(replaced, 1);
}

TEST(Cp932, CharactersWithoutACodeBecomeGetaAndAreCounted) {
    int replaced = 0;
    EXPECT_EQ(cp932::encode(QStringLiteral(u"森鷗外"), &replaced), hex("9058") + cp932::geta() + hex("8a4f"));
    EXPECT_EQ(replaced, 1);
    // 𠮷 and the emoji are surrogate pairs: each pair is one character, one geta.
    EXPECT_EQ(cp932::encode(QStringLiteral(u"a𠮷b😀"), &replaced), "a" + cp932::geta() + "b" + cp932::geta());
    EXPECT_EQ(replaced, 2);
    EXPECT_EQ(cp932::encode(QString(QChar(0xD800)) + u'x', &replaced),
              cp932::geta() + "x");  // lone surrogate
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(cp932::byteLength(QStringLiteral(u"アA鷗")), 5);
}

TEST(Cp932, InvalidBytesDecodeToReplacementKeepingWhatFollows) {
    const QChar bad = QChar::ReplacementCharacter;
    EXPECT_EQ(cp932::decode(hex("61ff62")), QStringLiteral("a") + bad + u'b');
    EXPECT_EQ(cp932::decode(hex("6181")), QStringLiteral("a") + bad);  // lead byte at the end
    // A lead byte before a line end: the line end survives.
    EXPECT_EQ(cp932::decode(hex("810d0a")), QString(bad) + QStringLiteral("\r\n"));
    EXPECT_EQ(cp932::decode(hex("8540")), QString(bad));  // an unassigned pair is one character
    EXPECT_EQ(cp932::decode(QByteArray()), QString());
    QByteArray all;
    for (int i = 0; i < 256; ++i) all += char(i);
    EXPECT_FALSE(cp932::decode(all + all).isEmpty());
}

TEST(Cp932, TruncateNeverSplitsACharacter) {
    const QByteArray ai = hex("83418343");  // アイ
    struct Case {
        QByteArray text;
        int n;
        QByteArray expected;
    };
    const Case cases[] = {
        {ai, 4, ai},
        {ai, 3, hex("834120")},  // the cut lead byte becomes a blank
        {ai, 2, hex("8341")},
        {ai, 1, " "},
        {ai, 0, {}},
        {"abc" + ai, 4, "abc "},
        {"abc" + ai, 5, "abc" + hex("8341")},
        {hex("b1b2b3"), 2, hex("b1b2")},  // half-width kana are not lead bytes
        {"ab", 5, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toHex().toStdString() + " " + std::to_string(c.n));
        EXPECT_EQ(cp932::truncate(c.text, c.n), c.expected);
    }
}

TEST(Cp932, AsciiLowerLeavesTrailBytesAlone) {
    // ア 83 41, イ 83 43, セ 83 5A: their trail bytes read as "A", "C", "Z".
    const QByteArray kana = cp932::encode(QStringLiteral(u"アイセ"));
    ASSERT_EQ(kana, hex("83418343835a"));
    EXPECT_EQ(cp932::asciiLower("ABC" + kana + "XyZ"), "abc" + kana + "xyz");
    EXPECT_EQ(cp932::asciiLower(cp932::encode(QStringLiteral(u"チソA"))), hex("8360835c61"));
    EXPECT_EQ(cp932::asciiLower(hex("41b1")), hex("61b1"));
    EXPECT_EQ(cp932::asciiLower(hex("4183")), hex("6183"));  // lead byte at the end
}

TEST(Cp932, IndexOfMatchesAtCharacterBoundariesOnly) {
    const QByteArray a = cp932::encode(QStringLiteral(u"ア"));      // 83 41
    const QByteArray hyo = cp932::encode(QStringLiteral(u"表示"));  // 95 5C 8E A6
    EXPECT_EQ(cp932::indexOf(a, "A"), -1);
    EXPECT_EQ(cp932::indexOf(a + "A", "A"), 2);
    EXPECT_EQ(cp932::indexOf(hyo, "\\"), -1);
    EXPECT_EQ(cp932::indexOf(hyo + "\\", "\\"), 4);
    EXPECT_EQ(cp932::indexOf(hex("8341") + a, a), 0);
    // A needle whose bytes straddle two characters is not there: 41 83 spans ア|ア.
    EXPECT_EQ(cp932::indexOf(a + a, hex("4183")), -1);
    EXPECT_EQ(cp932::indexOf("abab", "ab", 1), 2);
    EXPECT_EQ(cp932::indexOf(a + "x", "x", 1), 2);  // from inside a character
    EXPECT_EQ(cp932::indexOf("ab", "abc"), -1);
}

TEST(Cp932, CharLength) {
    const QByteArray t = hex("41834183");
    EXPECT_EQ(cp932::charLength(t, 0), 1);
    EXPECT_EQ(cp932::charLength(t, 1), 2);
    EXPECT_EQ(cp932::charLength(t, 3), 1);  // lead byte at the end
    EXPECT_EQ(cp932::charLength(t, 4), 0);
}

// Characters from the edge rows and columns of the double-byte range (lead bytes 81, 9F, E0, FC; trail
// bytes 40, 7E, 80, FC, and trail bytes that read as capital letters) through every byte helper: each is
// one character to cut-to-size, lower-casing, searching and decoding.
TEST(Cp932, EdgeRowsAndColumnsAreDoubleByteCharacters) {
    struct Case {
        const char* hex;
        QString text;
    };
    const Case cases[] = {
        {"8140", QStringLiteral(u"　")}, {"817e", QStringLiteral(u"×")},  {"8180", QStringLiteral(u"÷")},
        {"81fc", QStringLiteral(u"◯")},  {"8141", QStringLiteral(u"、")}, {"9f40", QStringLiteral(u"檗")},
        {"9f7e", QStringLiteral(u"毯")}, {"9f80", QStringLiteral(u"麾")}, {"9ffc", QStringLiteral(u"滌")},
        {"9f41", QStringLiteral(u"蘗")}, {"e040", QStringLiteral(u"漾")}, {"e07e", QStringLiteral(u"烝")},
        {"e080", QStringLiteral(u"烙")}, {"e0fc", QStringLiteral(u"珱")}, {"e05a", QStringLiteral(u"濟")},
        {"fc40", QStringLiteral(u"髜")}, {"fc4b", QStringLiteral(u"黑")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        const QByteArray ch = hex(c.hex);
        EXPECT_EQ(cp932::decode(ch), c.text);
        EXPECT_EQ(cp932::encode(c.text), ch);
        EXPECT_EQ(cp932::charLength(ch, 0), 2);
        EXPECT_EQ(cp932::truncate("x" + ch + "y", 2), "x ");  // the lead byte alone is cut
        EXPECT_EQ(cp932::truncate("x" + ch + "y", 3), "x" + ch);
        EXPECT_EQ(cp932::asciiLower("A" + ch + "B"), "a" + ch + "b");
        EXPECT_EQ(cp932::indexOf(ch + ch.right(1), ch.right(1)), 2);
        // Before a line end the lead byte cannot pair: it alone is replaced.
        EXPECT_EQ(cp932::decode(ch.left(1) + "\r\n"),
                  QString(QChar::ReplacementCharacter) + QStringLiteral("\r\n"));
    }
    // The bytes just outside the lead ranges are single characters.
    for (const char* single : {"80", "a0", "fd"}) {
        SCOPED_TRACE(single);
        EXPECT_EQ(cp932::charLength(hex(single) + "A", 0), 1);
        EXPECT_EQ(cp932::asciiLower(hex(single) + "A"), hex(single) + "a");
    }
    // FC 4C is past the last character of the FC row: one replacement for the pair.
    EXPECT_EQ(cp932::decode(hex("fc4c41")), QString(QChar::ReplacementCharacter) + u'A');
}

// Every lead byte of both ranges (81–9F, E0–FC, the user-defined rows F0–F9 among them) begins a
// two-byte character for every helper, and every other byte is a character of its own. The user-defined
// rows read as the private-use characters Windows gives them (F040 = U+E000, 188 to a row) and are
// written back as the same bytes.
TEST(Cp932, EveryLeadByteAndNoOtherBeginsAPair) {
    for (int b = 0; b <= 0xFF; ++b) {
        SCOPED_TRACE(b);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        EXPECT_EQ(cp932::isLead(uchar(b)), lead);
        const QByteArray pair = QByteArray(1, char(b)) + 'A';  // 'A' (41) is a trail byte after a lead
        EXPECT_EQ(cp932::charLength(pair, 0), lead ? 2 : 1);
        EXPECT_EQ(cp932::truncate(pair + "x", 1), lead ? QByteArray(" ") : pair.left(1));
        const char lower = b >= 'A' && b <= 'Z' ? char(b + 32) : char(b);
        EXPECT_EQ(cp932::asciiLower(pair), lead ? pair : QByteArray(1, lower) + 'a');
        EXPECT_EQ(cp932::indexOf(pair, "A"), lead ? -1 : b == 'A' ? 0 : 1);
    }
    for (int row = 0; row < 10; ++row) {
        SCOPED_TRACE(row);
        const QByteArray first = hex("f040"), last = hex("f0fc");
        QByteArray a = first, z = last;
        a[0] = z[0] = char(0xF0 + row);
        const QString text = QString(QChar(0xE000 + 188 * row)) + QChar(0xE000 + 188 * row + 187);
        EXPECT_EQ(cp932::decode(a + z), text);
        int replaced = -1;
        EXPECT_EQ(cp932::encode(text, &replaced), a + z);
        EXPECT_EQ(replaced, 0);
    }
}

// Decoding code by code from the learnt table gives what the codec gives over the whole text: every byte
// alone, every pair, a pair between other bytes, and random texts heavy with lead and trail bytes.
TEST(Cp932, DecodingByTableEqualsTheCodec) {
    const auto same = [](const QByteArray& bytes) {
        const QString byTable = cp932::decode(bytes), byCodec = cp932::decodeByCodec(bytes);
        if (byTable == byCodec) return true;
        ADD_FAILURE() << bytes.toHex().constData() << ": " << byTable.toStdString() << " against " << byCodec.toStdString();
        return false;
    };
    int failures = 0;
    for (int a = 0; a < 256 && failures < 5; ++a) {
        failures += !same(QByteArray(1, char(a)));
        for (int b = 0; b < 256 && failures < 5; ++b) {
            const QByteArray pair{char(a), char(b)};
            failures += !same(pair);
            failures += !same("x" + pair + "\x82\xa0" + char(b));
        }
    }
    const unsigned char pool[] = {0x00, 0x0a, 0x0d, 0x20, 0x41, 0x5c, 0x7e, 0x7f, 0x80, 0x81, 0x82, 0x85, 0x87,
                                  0x88, 0x9f, 0xa0, 0xa1, 0xdf, 0xe0, 0xea, 0xed, 0xee, 0xef, 0xf0, 0xf9, 0xfa,
                                  0xfc, 0xfd, 0xff, 0x40, 0xfc, 0x9e, 0xae, 0xe3};
    uint32_t seed = 12345;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    for (int text = 0; text < 20000 && failures < 5; ++text) {
        QByteArray bytes;
        for (uint32_t len = next() % 24; len > 0; --len)
            bytes += char(next() % 3 == 0 ? next() % 256 : pool[next() % sizeof pool]);
        failures += !same(bytes);
    }
    EXPECT_EQ(failures, 0);
}
