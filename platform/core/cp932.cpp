// CP932 through glibc iconv: unlike Qt's ICU codec it maps the characters Linux input methods produce
// (U+301C, U+2212, U+2014) to the Windows codes users expect, and knows the NEC and IBM extensions.
#include "cp932.h"

#include <algorithm>
#include <array>
#include <memory>

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace kb::cp932 {
namespace {

// iconv descriptors keep state, so each thread gets its own pair, opened on first use.
struct Converters {
    iconv_t toCp932 = iconv_open("CP932", "UTF-16LE");
    iconv_t fromCp932 = iconv_open("UTF-16LE", "CP932");
    ~Converters() {
        if (toCp932 != reinterpret_cast<iconv_t>(-1)) iconv_close(toCp932);
        if (fromCp932 != reinterpret_cast<iconv_t>(-1)) iconv_close(fromCp932);
    }
};

Converters& converters() {
    thread_local Converters c;
    return c;
}

// Converts a few UTF-16 units (a character, a surrogate pair, a character with its marks) to CP932;
// empty when any of it cannot be held.
QByteArray encodeUnit(iconv_t cd, const char16_t* units, int count) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray out(count * 2 + 4, Qt::Uninitialized);
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(units));
    size_t inLeft = size_t(count) * 2;
    char* outp = out.data();
    size_t outLeft = size_t(out.size());
    if (iconv(cd, &in, &inLeft, &outp, &outLeft) == size_t(-1) || inLeft != 0) return {};
    out.truncate(int(outp - out.data()));
    return out;
}

// Length in UTF-16 units of the code point at i: 2 for a surrogate pair, else 1.
int codePointLength(const char16_t* u, int i, int n) {
    return (QChar::isHighSurrogate(u[i]) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) ? 2 : 1;
}

char32_t codePointAt(const char16_t* u, int i, int n) {
    return codePointLength(u, i, n) == 2 ? QChar::surrogateToUcs4(u[i], u[i + 1]) : char32_t(u[i]);
}

}  // namespace

QByteArray geta() {
    return QByteArray("\x81\xAC", 2);
}

// The text is encoded as it is where CP932 holds it; only a character CP932 cannot hold is composed (NFC)
// first, together with the combining marks after it, so that a decomposed が still becomes 82 AA. Composing
// the whole text would change characters CP932 does hold: the angstrom sign 81 F0 (U+212B) becomes Å,
// which it does not, and the compatibility ideographs of the IBM rows (U+FA10 塚 and others) become
// their unified forms, changing the glyph of a name.
QByteArray encode(const QString& text, int* replaced) {
    Converters& c = converters();
    const char16_t* u = reinterpret_cast<const char16_t*>(text.utf16());
    const int n = int(text.size());
    // Fast path: one iconv call for the whole text; fall back to per-character work only on failure.
    {
        iconv(c.toCp932, nullptr, nullptr, nullptr, nullptr);
        QByteArray buf(n * 2 + 16, Qt::Uninitialized);
        char* in = reinterpret_cast<char*>(const_cast<char16_t*>(u));
        size_t inLeft = size_t(n) * 2;
        char* outp = buf.data();
        size_t outLeft = size_t(buf.size());
        if (iconv(c.toCp932, &in, &inLeft, &outp, &outLeft) != size_t(-1) && inLeft == 0) {
            buf.truncate(int(outp - buf.data()));
            if (replaced) *replaced = 0;
            return buf;
        }
    }
    QByteArray out;
    out.reserve(n * 2);
    int bad = 0;
    for (int i = 0; i < n;) {
        // One character and the combining marks that follow it.
        int end = i + codePointLength(u, i, n);
        while (end < n && QChar::isMark(codePointAt(u, end, n))) end += codePointLength(u, end, n);
        QByteArray b = encodeUnit(c.toCp932, u + i, end - i);
        if (b.isEmpty()) {
            const QString nfc = QString(reinterpret_cast<const QChar*>(u + i), end - i)
                                    .normalized(QString::NormalizationForm_C);
            const char16_t* v = reinterpret_cast<const char16_t*>(nfc.utf16());
            const int m = int(nfc.size());
            b = encodeUnit(c.toCp932, v, m);
            if (b.isEmpty()) {
                for (int j = 0; j < m;) {
                    const int len = codePointLength(v, j, m);
                    QByteArray one = encodeUnit(c.toCp932, v + j, len);
                    if (one.isEmpty()) {
                        one = geta();
                        ++bad;
                    }
                    b += one;
                    j += len;
                }
            }
        }
        out += b;
        i = end;
    }
    if (replaced) *replaced = bad;
    return out;
}

namespace {
// What a byte is where a character starts: 0 a character of its own, 1 the lead of a JIS X 0208 row,
// 2 anything else.
struct LeadKinds {
    unsigned char kind[256];
    constexpr LeadKinds() : kind() {
        for (int c = 0; c < 256; ++c) {
            const bool single = c < 0x80 || (c >= 0xA1 && c <= 0xDF);
            const bool jisLead = (c >= 0x81 && c <= 0x84) || (c >= 0x88 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEA);
            kind[c] = single ? 0 : jisLead ? 1 : 2;
        }
    }
};
constexpr LeadKinds kLeadKinds;
}  // namespace

bool encodesBack(const QString& decoded, const QByteArray& bytes) {
    // Single bytes below 0x80 and the half-width kana stand for themselves; a double-byte character of
    // the JIS X 0208 rows (leads 81-84, 88-9F, E0-EA) is the one code of its character. Rows with
    // second codes of other rows' characters (85-87, ED-EE, FA-FC), the user rows and every byte that
    // is no character (decoded to U+FFFD) take the slow way.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* const end = p + bytes.size();
    bool quick = true, doubleByte = false;
    while (p < end) {
        const unsigned char kind = kLeadKinds.kind[*p];
        if (kind == 0) {
            ++p;
            continue;
        }
        const unsigned char t = p + 1 < end ? p[1] : 0;
        if (kind != 1 || t < 0x40 || t == 0x7F || t > 0xFC) {
            quick = false;
            break;
        }
        doubleByte = true;
        p += 2;
    }
    // A code of those rows that has no character decodes to U+FFFD.
    if (quick && doubleByte) {
        const char16_t* u = reinterpret_cast<const char16_t*>(decoded.utf16());
        quick = std::find(u, u + decoded.size(), char16_t(0xFFFD)) == u + decoded.size();
    }
    return quick || encode(decoded) == bytes;
}

QString decodeByCodec(const QByteArray& bytes) {
    Converters& c = converters();
    const int n = int(bytes.size());
    // iconv writes straight into the result. Every CP932 character becomes one UTF-16 unit and takes at
    // least one byte, so n units are room enough; the buffer still grows if iconv ever asks for more.
    QString out(n + 4, Qt::Uninitialized);
    size_t used = 0;  // bytes of out written
    auto room = [&](size_t need) {
        if (used + need > size_t(out.size()) * 2) out.resize(out.size() + n + 4);
    };
    int i = 0;
    while (i < n) {
        // Convert as long a run as iconv accepts; a byte it refuses becomes U+FFFD.
        iconv(c.fromCp932, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.constData()) + i;
        size_t inLeft = size_t(n - i);
        char* base = reinterpret_cast<char*>(out.data());
        char* outp = base + used;
        size_t outLeft = size_t(out.size()) * 2 - used;
        const size_t r = iconv(c.fromCp932, &in, &inLeft, &outp, &outLeft);
        const int err = errno;
        used = size_t(outp - base);
        i = n - int(inLeft);
        if (r == size_t(-1) && err == E2BIG) {
            room(size_t(n) * 2);
            continue;
        }
        if (r == size_t(-1) && i < n) {
            // An unknown pair is one character; a lead byte followed by a byte that cannot be a trail
            // byte (a line end, say) stands alone, so the byte after it is kept.
            room(2);
            out[qsizetype(used / 2)] = QChar(QChar::ReplacementCharacter);
            used += 2;
            i += (charLength(bytes, i) == 2 && isTrail(uchar(bytes[i + 1]))) ? 2 : 1;
        }
    }
    out.truncate(qsizetype(used / 2));
    return out;
}

namespace {

constexpr char16_t kNoChar = 0xFFFF;  // the codec refuses the code (it never gives U+FFFF, a noncharacter)

// What the codec makes of each code, learnt from it on first use: every byte on its own at once, the
// pairs one lead byte's row at a time (a book's names use a few dozen rows). The codec keeps no state
// from one character to the next, so a text decodes character by character exactly as in one run.
class CodeTable {
  public:
    CodeTable() {
        const iconv_t cd = converters().fromCp932;
        if (cd == reinterpret_cast<iconv_t>(-1)) return;
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const Result r = convert(cd, &byte, 1);
            if (r.kind == Result::Unusable) return;
            lead_[b] = r.kind == Result::Incomplete;
            single_[b] = r.kind == Result::Char ? r.unit : kNoChar;
        }
        usable_ = true;
    }
    bool usable() const { return usable_; }
    bool lead(unsigned char b) const { return lead_[b]; }
    char16_t single(unsigned char b) const { return single_[b]; }
    // The character of lead byte l followed by t, or kNoChar.
    char16_t pair(unsigned char l, unsigned char t) {
        std::unique_ptr<char16_t[]>& row = rows_[l];
        if (!row) row = learnRow(l);
        return row[t];
    }

  private:
    struct Result {
        enum Kind { Char, Incomplete, Refused, Unusable } kind;
        char16_t unit = 0;
    };
    // The codec's answer for one code of n bytes: its one UTF-16 unit, or why there is none. Anything
    // else (no unit, several, a code only partly read) is no answer a table can hold.
    static Result convert(iconv_t cd, const char* code, size_t n) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char16_t out[4];
        char* in = const_cast<char*>(code);
        size_t inLeft = n;
        char* o = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof out;
        const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        const size_t units = (sizeof out - outLeft) / 2;
        if (r == size_t(-1)) {
            if (units != 0) return {Result::Unusable};
            return {errno == EINVAL ? Result::Incomplete : Result::Refused};
        }
        if (inLeft != 0 || units != 1) return {Result::Unusable};
        return {Result::Char, out[0]};
    }
    static std::unique_ptr<char16_t[]> learnRow(unsigned char l) {
        auto row = std::make_unique<char16_t[]>(256);
        const iconv_t cd = converters().fromCp932;
        for (int t = 0; t < 256; ++t) {
            const char code[2] = {char(l), char(t)};
            const Result r = convert(cd, code, 2);
            row[size_t(t)] = r.kind == Result::Char ? r.unit : kNoChar;
        }
        return row;
    }

    bool usable_ = false;
    bool lead_[256] = {};
    char16_t single_[256] = {};
    std::array<std::unique_ptr<char16_t[]>, 256> rows_;
};

CodeTable& codeTable() {
    thread_local CodeTable table;
    return table;
}

}  // namespace

QString decode(const QByteArray& bytes) {
    CodeTable& table = codeTable();
    if (!table.usable()) return decodeByCodec(bytes);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int n = int(bytes.size());
    // Every code is one UTF-16 unit and at least one byte.
    QString out(n, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* o = begin;
    for (int i = 0; i < n;) {
        const unsigned char b = p[i];
        char16_t c = kNoChar;
        int length = 1;
        if (!table.lead(b)) {
            c = table.single(b);
        } else if (i + 1 < n) {
            c = table.pair(b, p[i + 1]);
            length = 2;
        }
        if (c == kNoChar) {
            // As the codec's run ends there: an unknown pair is one character; a lead byte followed by a
            // byte that cannot be a trail byte (a line end, say) stands alone, so the byte after it is kept.
            c = QChar::ReplacementCharacter;
            length = (charLength(bytes, i) == 2 && isTrail(p[i + 1])) ? 2 : 1;
        }
        *o++ = c;
        i += length;
    }
    out.truncate(qsizetype(o - begin));
    return out;
}

int charLength(const QByteArray& text, int pos) {
    if (pos < 0 || pos >= text.size()) return 0;
    return (isLead(uchar(text[pos])) && pos + 1 < text.size()) ? 2 : 1;
}

QByteArray truncate(const QByteArray& text, int n) {
    if (n <= 0) return {};
    if (text.size() <= n) return text;
    int i = 0;
    while (i < n) {
        int len = charLength(text, i);
        if (i + len > n) break;
        i += len;
    }
    QByteArray out = text.left(i);
    if (i < n) out += ' ';
    return out;
}

QByteArray asciiLower(const QByteArray& text) {
    QByteArray out = text;
    for (int i = 0; i < out.size();) {
        int len = charLength(out, i);
        if (len == 1 && out[i] >= 'A' && out[i] <= 'Z') out[i] = char(out[i] - 'A' + 'a');
        i += len;
    }
    return out;
}

int indexOf(const QByteArray& text, const QByteArray& needle, int from) {
    if (from < 0) from = 0;
    for (int i = 0; i <= text.size() - needle.size();) {
        if (i >= from && std::memcmp(text.constData() + i, needle.constData(), size_t(needle.size())) == 0)
            return i;
        i += charLength(text, i);
    }
    return -1;
}

int byteLength(const QString& text) {
    return int(encode(text).size());
}

}  // namespace kb::cp932
