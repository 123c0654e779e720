#include "members.h"

#include "data/record.h"
#include "data/textforms.h"
#include "layout/addressparts.h"
#include "platform/core/cp932.h"

#include <QHashFunctions>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

namespace kb::csv {

namespace {

// The largest number of blanks one indent code can stand for (its count is one byte, 30 hex + n).
constexpr int kMaxIndent = 0xFF - 0x30;

const QByteArray& fullBlank() {
    static const QByteArray b = cp932::encode(QStringLiteral(u"　"));
    return b;
}

bool hasText(QByteArrayView v) {
    for (char c : v)
        if (c != ' ') return true;
    return false;
}

// Whether a name line already ends in a title (様, 殿, 御中, 先生...), which the honorific must not double:
// the titles the card's layout knows.
bool endsInTitle(QByteArrayView line) {
    return !autolayout::titleOf(cp932::decode(line.toByteArray())).isEmpty();
}

// A few parts of one field: a member has one or two of each kind, so they stay on the stack.
using Views = QVarLengthArray<QByteArrayView, 8>;

// Items joined with one full-width blank, empty ones left out: the one item itself when only one has
// text, else the items joined in scratch.
QByteArrayView joined(const Views& items, QByteArray& scratch) {
    QByteArrayView only;
    int withText = 0;
    for (QByteArrayView v : items) {
        if (!hasText(v)) continue;
        if (++withText == 1) only = v;
    }
    if (withText <= 1) return only;
    scratch.truncate(0);
    for (QByteArrayView v : items) {
        if (!hasText(v)) continue;
        if (!scratch.isEmpty()) scratch += fullBlank();
        scratch.append(v.constData(), v.size());
    }
    return scratch;
}

// Where an address part stands among the lines: prefecture, city, street (and parts without a role, in
// their columns' order), building.
int addressRank(int role) {
    switch (role) {
        case Region:
            return 1;
        case Locality:
            return 2;
        case Extended:
            return 4;
        default:
            return 3;
    }
}

QString folded(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC);
}

}  // namespace

namespace {

bool isControl(char c) {
    return (uchar(c) < 0x20 && c != '\r' && c != '\n') || c == '\x7f';
}

}  // namespace

QByteArrayView withoutControls(QByteArrayView text, QByteArray& scratch, int& count) {
    const char* const begin = text.constData();
    const char* const end = begin + text.size();
    const char* p = std::find_if(begin, end, isControl);
    if (p == end) return text;
    scratch.resize(text.size());
    char* o = std::copy(begin, p, scratch.data());
    for (; p != end; ++p) {
        if (!isControl(*p)) {
            *o++ = *p;
            continue;
        }
        ++count;
        if (*p == '\t') *o++ = ' ';
    }
    scratch.truncate(o - scratch.constData());
    return scratch;
}

void dropControls(QByteArray& text, int& count) {
    QByteArray scratch;
    if (withoutControls(text, scratch, count).constData() == scratch.constData()) text = scratch;
}

void appendStored(QByteArray& out, QByteArrayView item) {
    // The stored form is at most twice as long, and CR LF (a line end that is CR or LF alone, or an
    // indent code for one blank, grows by a byte): it is written in place and cut to its length.
    const qsizetype at = out.size();
    out.resize(at + 2 * item.size() + 2);
    char* o = out.data() + at;
    const char* const p = item.constData();
    const qsizetype n = item.size();
    qsizetype i = 0;
    for (;;) {
        qsizetype end = i;
        while (end < n && p[end] != '\r' && p[end] != '\n') ++end;
        qsizetype blanks = 0;
        while (i + blanks < end && p[i + blanks] == ' ') ++blanks;
        qsizetype from = i + blanks;
        if (blanks > 0 && i + blanks < end) {
            const int coded = int(std::min<qsizetype>(blanks, kMaxIndent));
            const QByteArray code = indentCode(coded);
            std::memcpy(o, code.constData(), size_t(code.size()));
            o += code.size();
            from = i + coded;
        }
        std::memcpy(o, p + from, size_t(end - from));
        o += end - from;
        *o++ = '\r';
        *o++ = '\n';
        if (end >= n) break;
        i = end + 1;
        if (p[end] == '\r' && i < n && p[i] == '\n') ++i;
        if (i >= n) break;
    }
    out.truncate(o - out.constData());
}

std::optional<QByteArray> postalLine(QByteArrayView text) {
    // Only a short item can be a code: the decoding below is not worth it for an address line.
    if (text.size() > 24 || text.isEmpty()) return std::nullopt;
    bool digit = false;
    for (char c : text) digit = digit || (c >= '0' && c <= '9') || uchar(c) == 0x82;
    if (!digit) return std::nullopt;
    static const QRegularExpression code(QStringLiteral(u"^〒?\\s*(\\d{3})[-‐−ー]?(\\d{4})$"));
    const QRegularExpressionMatch m = code.match(folded(cp932::decode(text.toByteArray())).trimmed());
    if (!m.hasMatch()) return std::nullopt;
    return cp932::encode(QStringLiteral(u"〒")) + m.captured(1).toLatin1() + '-' + m.captured(2).toLatin1();
}

namespace {

// The byte length of the CP932 character at i of t (a lead byte at the very end counts as one).
qsizetype charAt(QByteArrayView t, qsizetype i) {
    return cp932::isLead(uchar(t[i])) && i + 1 < t.size() ? 2 : 1;
}

bool isBlankChar(QByteArrayView t, qsizetype i, qsizetype len) {
    return (len == 1 && t[i] == ' ') || (len == 2 && t[i] == '\x81' && t[i + 1] == '\x40');
}

// t without the half- and full-width blanks at its two ends.
QByteArrayView trimmedBlanks(QByteArrayView t) {
    qsizetype begin = 0, end = 0;
    bool text = false;
    for (qsizetype i = 0; i < t.size();) {
        const qsizetype len = charAt(t, i);
        if (!isBlankChar(t, i, len)) {
            if (!text) begin = i;
            text = true;
            end = i + len;
        }
        i += len;
    }
    return text ? t.sliced(begin, end - begin) : QByteArrayView();
}

// Where the building begins in one line of a street part, and where the block number before it ends:
// after a block number ("7-21-3", "2番3号") a blank and text that is no number ("7-21-3 コーポ石神井203"),
// or katakana straight after a hyphenated block number ("1-2-3メゾン神宮前101"). Nothing when the line
// has no such place.
std::optional<std::pair<qsizetype, qsizetype>> buildingIn(QByteArrayView line) {
    enum Kind { Other, Digit, Hyphen, Blank, Kana, BlockEnd };
    auto kindAt = [&](qsizetype i, qsizetype len, Kind before) {
        const uchar a = uchar(line[i]), b = len == 2 ? uchar(line[i + 1]) : 0;
        if (isBlankChar(line, i, len)) return Blank;
        if (len == 1) {
            if (a >= '0' && a <= '9') return Digit;
            if (a == '-') return Hyphen;
            if (a >= 0xA6 && a <= 0xDF && a != 0xB0) return Kana;  // half-width katakana, not its long mark
            return Other;
        }
        if (a == 0x82 && b >= 0x4F && b <= 0x58) return Digit;                               // ０ to ９
        if (a == 0x81 && (b == 0x5B || b == 0x5C || b == 0x5D || b == 0x7C)) return Hyphen;  // ー ― ‐ −
        if (a == 0x83 && b >= 0x40 && b <= 0x96) return Kana;                                // ァ to ヶ
        if ((a == 0x8D && b == 0x86) || (a == 0x94 && b == 0xD4)) return BlockEnd;           // 号, 番
        if (a == 0x92 && b == 0x6E && before == BlockEnd) return BlockEnd;                   // 番地
        return Other;
    };
    Kind before = Other;
    bool digits = false, hyphenated = false;  // within a block number: digits seen, a hyphen between them
    for (qsizetype i = 0; i < line.size();) {
        const qsizetype len = charAt(line, i);
        const Kind kind = kindAt(i, len, before);
        if (kind == Blank && (before == Digit || before == BlockEnd)) {
            qsizetype next = i;
            while (next < line.size() && isBlankChar(line, next, charAt(line, next)))
                next += charAt(line, next);
            if (next < line.size()) {
                const Kind first = kindAt(next, charAt(line, next), Blank);
                if (first != Digit && first != Hyphen) return std::pair{i, next};
            }
        }
        if (kind == Kana && before == Digit && hyphenated) return std::pair{i, i};
        if (kind == Digit) {
            hyphenated = hyphenated || (before == Hyphen && digits);
            digits = true;
        } else if (kind != Hyphen) {
            digits = hyphenated = false;
        }
        before = kind;
        i += len;
    }
    return std::nullopt;
}

// The first line of text and what follows its line end (CR LF, LF or CR).
std::pair<QByteArrayView, QByteArrayView> firstLine(QByteArrayView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        const qsizetype next = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1;
        return {text.first(i), text.sliced(next)};
    }
    return {text, QByteArrayView()};
}

struct AddressPart {
    QByteArrayView text;
    int role = PlainPart;
};

}  // namespace

BuiltFields buildFields(const std::vector<Part>& parts, bool honorific) {
    BuiltFields out;
    buildFields(parts, honorific, out);
    return out;
}

void buildFields(const std::vector<Part>& parts, bool honorific, BuiltFields& out) {
    out.addr.truncate(0);
    out.name.truncate(0);
    out.comment.truncate(0);
    out.nameCut = false;

    // The name: company and department on a line of their own, then the person, title and family name
    // first.
    Views org, title, family, plain, given, middle, full;
    bool anyAddress = false;
    for (const Part& p : parts) {
        if (p.field == AddressField && p.role != FullAddress && hasText(p.text)) anyAddress = true;
        if (p.field != NameField) continue;
        switch (p.role) {
            case Company:
            case Department:
                if (hasText(p.text)) org.push_back(p.text);
                break;
            case Title:
                title.push_back(p.text);
                break;
            case FamilyName:
                family.push_back(p.text);
                break;
            case GivenName:
                given.push_back(p.text);
                break;
            case MiddleName:
                middle.push_back(p.text);
                break;
            case FullName:
                full.push_back(p.text);
                break;
            default:
                plain.push_back(p.text);
                break;
        }
    }
    Views person = family;
    person.append(plain.constData(), plain.size());
    person.append(given.constData(), given.size());
    person.append(middle.constData(), middle.size());
    QByteArray personScratch, orgScratch, titleScratch;
    QByteArrayView personLine = joined(person, personScratch);
    if (personLine.isEmpty()) personLine = joined(full, personScratch);
    if (!title.isEmpty()) {
        title.push_back(personLine);
        personLine = joined(title, titleScratch);
    }
    QByteArrayView orgLine = joined(org, orgScratch);
    if (honorific) {
        const QByteArray sama = cp932::encode(QStringLiteral(u" 様"));
        // The line may be a part itself: it is copied before the honorific goes on.
        auto withSama = [&](QByteArrayView line, QByteArray& scratch) {
            if (endsInTitle(line)) return line;
            if (line.constData() != scratch.constData()) scratch = line.toByteArray();
            scratch += sama;
            return QByteArrayView(scratch);
        };
        if (!personLine.isEmpty())
            personLine =
                withSama(personLine,
                         personLine.constData() == titleScratch.constData() ? titleScratch : personScratch);
        else if (!orgLine.isEmpty())
            orgLine = withSama(orgLine, orgScratch);
    }
    if (!personLine.isEmpty()) appendStored(out.name, personLine);
    if (!orgLine.isEmpty()) {
        QByteArray orgStored;
        appendStored(orgStored, orgLine);
        // The person stays whole: a company line that leaves it no room loses its last units, and then
        // its end, as far as needed (the field's own cut takes a person too long by itself).
        const qsizetype room = kNameSize - out.name.size();
        if (!personLine.isEmpty() && orgStored.size() > room) {
            out.nameCut = true;
            while (org.size() > 1 && orgStored.size() > room) {
                org.pop_back();
                orgStored.truncate(0);
                appendStored(orgStored, joined(org, orgScratch));
            }
            if (orgStored.size() > room) {
                QByteArray cut =
                    room > 2 ? cp932::truncate(orgStored, int(room - 2)).trimmed() : QByteArray();
                if (cut.endsWith('\x08')) cut.chop(1);  // an indent code cut from its count
                orgStored = cut.isEmpty() ? QByteArray() : cut + "\r\n";
            }
        }
        out.name.prepend(orgStored);
    }

    // The address: the postal code first, then the lines in the order an address is written.
    std::array<QVarLengthArray<AddressPart, 8>, 5> ranked;
    bool postalDone = false;
    for (const Part& p : parts) {
        if (p.field != AddressField || !hasText(p.text)) continue;
        if (p.role == FullAddress && anyAddress) continue;
        if (!postalDone) {
            if (const std::optional<QByteArray> line = postalLine(p.text)) {
                appendStored(out.addr, *line);
                postalDone = true;
                continue;
            }
        }
        ranked[size_t(addressRank(p.role))].push_back({p.text, p.role});
    }
    // Prefecture, city and the first street part are one line; the building of that street part (after
    // its block number), the rest of it and the other parts follow.
    const bool split = !ranked[1].isEmpty() || !ranked[2].isEmpty();
    qsizetype street = -1;
    for (qsizetype i = 0; i < ranked[3].size() && street < 0; ++i)
        if (ranked[3][i].role == Street || (split && ranked[3][i].role == PlainPart)) street = i;
    QByteArrayView streetHead, building, streetRest;
    if (street >= 0) {
        std::tie(streetHead, streetRest) = firstLine(ranked[3][street].text);
        if (ranked[3][street].role == Street) {
            if (const auto at = buildingIn(streetHead)) {
                building = streetHead.sliced(at->second);
                streetHead = streetHead.first(at->first);
            } else if (!split) {
                street = -1;  // a street part alone, as it is
            }
        }
    }
    if (split || street >= 0) {
        QByteArray head;
        auto addToHead = [&](QByteArrayView v) {
            v = split ? trimmedBlanks(v) : v;
            // A part that repeats the line so far (a street that holds the whole address) stands for it.
            if (v.startsWith(head))
                head = v.toByteArray();
            else
                head.append(v.constData(), v.size());
        };
        for (const AddressPart& a : ranked[1]) addToHead(a.text);
        for (const AddressPart& a : ranked[2]) addToHead(a.text);
        if (street >= 0) addToHead(streetHead);
        if (hasText(head)) appendStored(out.addr, head);
        if (hasText(building)) appendStored(out.addr, building);
        if (hasText(streetRest)) appendStored(out.addr, streetRest);
        for (qsizetype i = 0; i < ranked[3].size(); ++i)
            if (i != street) appendStored(out.addr, ranked[3][i].text);
    } else {
        for (const AddressPart& a : ranked[3]) appendStored(out.addr, a.text);
    }
    for (const AddressPart& a : ranked[4]) appendStored(out.addr, a.text);

    // The comment: the readings of the name on one line with the first phone number after them.
    Views familyReading, givenReading;
    const Part* phone = nullptr;
    const Part* wholeReading = nullptr;
    bool nameReading = false;
    for (const Part& p : parts) {
        if (p.field != CommentField) continue;
        if (p.role == FamilyReading) familyReading.push_back(p.text);
        if (p.role == GivenReading) givenReading.push_back(p.text);
        if (!hasText(p.text)) continue;
        nameReading = nameReading || p.role == FamilyReading || p.role == GivenReading;
        if (p.role == Phone && !phone) phone = &p;
        if (p.role == Reading && !wholeReading) wholeReading = &p;
    }
    familyReading.append(givenReading.constData(), givenReading.size());
    if (nameReading) wholeReading = nullptr;
    const bool phoneJoins = phone && (nameReading || wholeReading);
    if (phoneJoins && nameReading) familyReading.push_back(phone->text);
    bool readingDone = false;
    for (const Part& p : parts) {
        if (p.field != CommentField || !hasText(p.text)) continue;
        if (p.role == FamilyReading || p.role == GivenReading) {
            if (!readingDone) appendStored(out.comment, joined(familyReading, personScratch));
            readingDone = true;
            continue;
        }
        if (&p == phone && phoneJoins) continue;
        if (&p == wholeReading && phoneJoins) {
            appendStored(out.comment, joined(Views{p.text, phone->text}, personScratch));
            continue;
        }
        appendStored(out.comment, p.text);
    }
}

namespace {

// Stored text without its indent codes (08 hex and the count byte after it), which stand for blanks.
void squeeze(QByteArrayView stored, QByteArray& out) {
    out.resize(stored.size());
    char* o = out.data();
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\x08') {
            ++i;
            continue;
        }
        *o++ = stored[i];
    }
    out.truncate(o - out.constData());
}

bool droppedFromKey(QChar c) {
    return c.isSpace() || c.category() == QChar::Other_Control;
}

// Bytes (indent codes already out) decoded, widths folded, blanks and line ends left out.
QString slowFold(const QByteArray& bytes) {
    QString s = folded(cp932::decode(bytes));
    s.removeIf(droppedFromKey);
    return s;
}

QString joinedKey(QString name, const QString& addr) {
    if (name.endsWith(u'様')) name.chop(1);
    if (name.isEmpty() && addr.isEmpty()) return {};
    return name + u'\x1f' + addr;
}

}  // namespace

QString memberKey(const QByteArray& name, const QByteArray& addr) {
    QByteArray bytes;
    squeeze(name, bytes);
    QString n = slowFold(bytes);
    squeeze(addr, bytes);
    return joinedKey(std::move(n), slowFold(bytes));
}

// What one CP932 code is in a key: Keep, its character as it is (folding leaves it alone, and it never
// combines with a neighbour); Drop, nothing (a blank or a control character, and so is its folded form);
// Slow, anything else (memberKey's way for the whole text). Unknown until the code is first met.
struct MemberKeys::Entry {
    enum Kind : uchar { Unknown, Keep, Drop, Slow };
    char16_t ch = 0;
    Kind kind = Unknown;
};

namespace {

// The table's rows: the 256 single bytes, then 256 trail bytes for each of the 60 lead bytes.
constexpr int kLeadRows = 60;

int leadRow(uchar lead) {
    return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1);
}

}  // namespace

MemberKeys::MemberKeys() : table_(size_t(256 * (1 + kLeadRows))) {}
MemberKeys::~MemberKeys() = default;

const MemberKeys::Entry& MemberKeys::learn(int code, QByteArrayView bytes) {
    Entry& e = table_[size_t(code)];
    e.kind = Entry::Slow;
    const QString s = cp932::decode(bytes.toByteArray());
    if (s.size() != 1) return e;
    const QChar c = s[0];
    const char16_t u = c.unicode();
    // Scripts whose letters compose with the letter before them without being marks (Indic vowel signs,
    // Hangul jamo) are left to the normalisation; CP932 holds none of them.
    if (u == QChar::ReplacementCharacter || c.isSurrogate() || (u >= 0x0900 && u < 0x2000) ||
        (u >= 0xAC00 && u < 0xD800))
        return e;
    const QString f = folded(s);
    if (droppedFromKey(c)) {
        if (std::all_of(f.begin(), f.end(), droppedFromKey)) e.kind = Entry::Drop;
    } else if (f == s && c.combiningClass() == 0) {
        e.kind = Entry::Keep;
        e.ch = u;
    }
    return e;
}

char16_t* MemberKeys::foldQuick(QByteArrayView stored, char16_t* out) {
    if (stored.contains('\x08')) {
        squeeze(stored, squeezed_);
        stored = squeezed_;
    }
    const auto* p = reinterpret_cast<const uchar*>(stored.constData());
    const auto* const end = p + stored.size();
    while (p < end) {
        int code = *p, length = 1;
        if (cp932::isLead(*p)) {
            if (p + 1 >= end || !cp932::isTrail(p[1])) return nullptr;
            code = 256 * (1 + leadRow(*p)) + p[1];
            length = 2;
        }
        const Entry* e = &table_[size_t(code)];
        if (e->kind == Entry::Unknown) e = &learn(code, QByteArrayView(p, length));
        if (e->kind == Entry::Slow) return nullptr;
        if (e->kind == Entry::Keep) *out++ = e->ch;
        p += length;
    }
    return out;
}

char16_t* MemberKeys::writeQuick(QByteArrayView name, QByteArrayView addr, char16_t* const begin) {
    char16_t* o = foldQuick(name, begin);
    if (!o) return nullptr;
    if (o > begin && o[-1] == u'様') --o;
    const bool noName = o == begin;
    *o++ = u'\x1f';
    char16_t* const addrBegin = o;
    o = foldQuick(addr, o);
    if (!o) return nullptr;
    return noName && o == addrBegin ? begin : o;
}

QString MemberKeys::key(QByteArrayView name, QByteArrayView addr) {
    // Each byte gives one character at most; the key is written in place, name, 1F, address.
    QString key(name.size() + 1 + addr.size(), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(key.data());
    char16_t* const end = writeQuick(name, addr, begin);
    if (!end) return memberKey(name.toByteArray(), addr.toByteArray());
    if (end == begin) return {};
    key.truncate(end - begin);
    return key;
}

char16_t* MemberKeys::room(qsizetype units) {
    if (keptEnd_ - kept_ < units) {
        const qsizetype size = std::max<qsizetype>(units, 64 * 1024);
        blocks_.push_back(std::make_unique<char16_t[]>(size_t(size)));
        kept_ = blocks_.back().get();
        keptEnd_ = kept_ + size;
    }
    return kept_;
}

QStringView MemberKeys::keptKey(QByteArrayView name, QByteArrayView addr) {
    char16_t* const begin = room(name.size() + 1 + addr.size());
    char16_t* const end = writeQuick(name, addr, begin);
    if (end) {
        kept_ = end;
        return QStringView(begin, end);
    }
    const QString slow = memberKey(name.toByteArray(), addr.toByteArray());
    char16_t* const at = room(slow.size());
    std::copy(slow.utf16(), slow.utf16() + slow.size(), at);
    kept_ = at + slow.size();
    return QStringView(at, slow.size());
}

namespace {

// A field of a record in place, without its trailing blanks.
QByteArrayView storedField(const char* record, int offset, int size) {
    return withoutTrailingBlanks(QByteArrayView(record + offset, size));
}

}  // namespace

std::vector<int> duplicateRecords(const QByteArray& records, const QSet<QString>& known) {
    std::vector<int> out;
    const int n = int(records.size() / kRecordLength);
    // The keys stay in the key maker's blocks. The keys seen so far are found through a table of eight
    // bytes a slot (part of the key's hash and which key it is), open addressing, at most half full,
    // small enough to stay in the cache; the keys themselves are compared only when the hashes agree.
    MemberKeys keys;
    struct Slot {
        quint32 tag = 0;
        quint32 key = 0;  // from 1; 0: free
    };
    size_t slotCount = 16;
    while (slotCount < size_t(n) * 2) slotCount *= 2;
    std::vector<Slot> table(slotCount);
    const size_t mask = slotCount - 1;
    const size_t seed = QHashSeed::globalSeed();
    std::vector<QStringView> seen;
    seen.reserve(size_t(n));
    // Records are keyed a batch at a time, and the slots of the batch asked for before any is read;
    // the records of the next batch are asked for meanwhile (a full file is larger than the caches).
    constexpr int kBatch = 16;
    QStringView batchKeys[kBatch];
    size_t batchHashes[kBatch];
    for (int first = 0; first < n; first += kBatch) {
        const int count = std::min(kBatch, n - first);
        for (int b = 0; b < count; ++b) {
            const char* record = records.constData() + qsizetype(first + b) * kRecordLength;
            if (first + b + kBatch < n) {
                const char* next = record + kBatch * kRecordLength;
                for (int at = kNameOffset; at < kAddrOffset + kAddrSize; at += 64)
                    __builtin_prefetch(next + at);
            }
            batchKeys[b] = keys.keptKey(storedField(record, kNameOffset, kNameSize),
                                        storedField(record, kAddrOffset, kAddrSize));
            batchHashes[b] = qHash(batchKeys[b], seed);
            __builtin_prefetch(&table[batchHashes[b] & mask]);
        }
        for (int b = 0; b < count; ++b) {
            const QStringView key = batchKeys[b];
            const int i = first + b;
            if (key.isEmpty()) continue;
            if (!known.isEmpty() && known.contains(QString::fromRawData(
                                        reinterpret_cast<const QChar*>(key.utf16()), key.size()))) {
                out.push_back(i);
                continue;
            }
            const quint32 tag = quint32(batchHashes[b] >> 32) ^ quint32(batchHashes[b]);
            for (size_t at = batchHashes[b] & mask;; at = (at + 1) & mask) {
                Slot& slot = table[at];
                if (slot.key == 0) {
                    seen.push_back(key);
                    slot = {tag, quint32(seen.size())};
                    break;
                }
                if (slot.tag == tag && seen[slot.key - 1] == key) {
                    out.push_back(i);
                    break;
                }
            }
        }
    }
    return out;
}

QByteArray withoutRecords(const QByteArray& records, const std::vector<int>& indices) {
    QByteArray out;
    out.reserve(records.size());
    size_t next = 0;
    const int n = int(records.size() / kRecordLength);
    for (int i = 0; i < n; ++i) {
        if (next < indices.size() && indices[next] == i) {
            ++next;
            continue;
        }
        out.append(records.constData() + qsizetype(i) * kRecordLength, kRecordLength);
    }
    return out;
}

namespace {

struct KnownName {
    const char16_t* name;
    int field;
    int role;
};

// Column names as spreadsheets and the common phone and mail services write them (compared folded to
// half width and lower case). Only the first address of a service's export is taken; the others stay off.
const KnownName kKnownNames[] = {
    // Japanese sheets.
    {u"姓", NameField, FamilyName},
    {u"苗字", NameField, FamilyName},
    {u"名字", NameField, FamilyName},
    {u"名", NameField, GivenName},
    {u"氏名", NameField, FullName},
    {u"名前", NameField, FullName},
    {u"宛名", NameField, FullName},
    {u"会社", NameField, Company},
    {u"会社名", NameField, Company},
    {u"勤務先", NameField, Company},
    {u"部署", NameField, Department},
    {u"部署名", NameField, Department},
    {u"役職", NameField, Title},
    {u"役職名", NameField, Title},
    {u"肩書", NameField, Title},
    {u"肩書き", NameField, Title},
    {u"郵便番号", AddressField, PostalCode},
    {u"〒", AddressField, PostalCode},
    {u"住所", AddressField, PlainPart},
    {u"都道府県", AddressField, Region},
    {u"市区町村", AddressField, Locality},
    {u"市町村", AddressField, Locality},
    {u"番地", AddressField, Street},
    {u"町名番地", AddressField, Street},
    {u"建物名", AddressField, Extended},
    {u"建物", AddressField, Extended},
    {u"メモ", CommentField, PlainPart},
    {u"備考", CommentField, PlainPart},
    {u"電話", CommentField, Phone},
    {u"電話番号", CommentField, Phone},
    {u"携帯", CommentField, Phone},
    {u"携帯電話", CommentField, Phone},
    {u"メール", CommentField, PlainPart},
    {u"メールアドレス", CommentField, PlainPart},
    // Phone and mail services (contacts exports of the common web mail and phone address books, and of
    // desktop mail programs).
    {u"family name", NameField, FamilyName},
    {u"last name", NameField, FamilyName},
    {u"surname", NameField, FamilyName},
    {u"given name", NameField, GivenName},
    {u"first name", NameField, GivenName},
    {u"middle name", NameField, MiddleName},
    {u"additional name", NameField, MiddleName},
    {u"name", NameField, FullName},
    {u"full name", NameField, FullName},
    {u"display name", NameField, FullName},
    {u"company", NameField, Company},
    {u"organization name", NameField, Company},
    {u"organization 1 - name", NameField, Company},
    {u"department", NameField, Department},
    {u"organization department", NameField, Department},
    {u"organization 1 - department", NameField, Department},
    {u"job title", NameField, Title},
    {u"organization title", NameField, Title},
    {u"organization 1 - title", NameField, Title},
    {u"address 1 - postal code", AddressField, PostalCode},
    {u"home postal code", AddressField, PostalCode},
    {u"postal code", AddressField, PostalCode},
    {u"zip code", AddressField, PostalCode},
    {u"address 1 - region", AddressField, Region},
    {u"home state", AddressField, Region},
    {u"address 1 - city", AddressField, Locality},
    {u"home city", AddressField, Locality},
    {u"address 1 - street", AddressField, Street},
    {u"home street", AddressField, Street},
    {u"home street 2", AddressField, Street},
    {u"address 1 - po box", AddressField, Street},
    {u"address 1 - extended address", AddressField, Extended},
    {u"address 1 - formatted", AddressField, FullAddress},
    {u"notes", CommentField, PlainPart},
    {u"note", CommentField, PlainPart},
    {u"memo", CommentField, PlainPart},
    {u"phone 1 - value", CommentField, Phone},
    {u"mobile phone", CommentField, Phone},
    {u"home phone", CommentField, Phone},
    {u"primary phone", CommentField, Phone},
    {u"e-mail 1 - value", CommentField, PlainPart},
    {u"e-mail address", CommentField, PlainPart},
    {u"email address", CommentField, PlainPart},
};

QString columnName(const QByteArray& item) {
    return folded(cp932::decode(item)).toLower().simplified();
}

// A reading: "フリガナ", "姓(フリガナ)", "よみ", "Phonetic First Name", "Given Name Yomi" ...
bool isReading(const QString& name) {
    for (const char16_t* mark : {u"ふりがな", u"フリガナ", u"よみ", u"ヨミ", u"読み", u"カナ", u"yomi"})
        if (name.contains(QString::fromUtf16(mark))) return true;
    return name.startsWith(QStringLiteral("phonetic ")) || name == u"セイ" || name == u"メイ";
}

// Whose reading: the family name's ("Family Name Yomi", "Phonetic Last Name", "姓フリガナ", "セイ"), the
// given name's, or the whole name's.
int readingRole(const QString& name) {
    for (const char16_t* mark : {u"family", u"last", u"surname", u"姓", u"セイ", u"せい"})
        if (name.contains(QString::fromUtf16(mark))) return FamilyReading;
    for (const char16_t* mark : {u"given", u"first", u"メイ", u"めい"})
        if (name.contains(QString::fromUtf16(mark))) return GivenReading;
    // "名フリガナ", "名(よみ)": the given name's, but not "氏名フリガナ" or "名前よみ".
    if (name.startsWith(u'名') && !name.startsWith(QStringLiteral(u"名前"))) return GivenReading;
    return Reading;
}

bool isDate(const QString& text) {
    static const QRegularExpression date(
        QStringLiteral(u"^\\d{2,4}\\s*[-/.年]\\s*\\d{1,2}\\s*[-/.月]\\s*\\d{1,2}\\s*日?$"));
    return date.match(text).hasMatch();
}

}  // namespace

HeaderGuess guessHeader(const QList<QByteArray>& items) {
    HeaderGuess guess;
    guess.fields.assign(size_t(items.size()), NoField);
    guess.roles.assign(size_t(items.size()), PlainPart);
    bool known = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (postalLine(items[i])) return HeaderGuess{};
        const QString name = columnName(items[i]);
        if (isDate(name)) return HeaderGuess{};
        int field = NoField, role = PlainPart;
        static const QRegularExpression addressN(QStringLiteral(u"^住所\\s*\\d?$"));
        if (isReading(name)) {
            field = CommentField;
            role = readingRole(name);
        } else if (addressN.match(name).hasMatch()) {
            field = AddressField;
        } else {
            for (const KnownName& k : kKnownNames) {
                if (name == QString::fromUtf16(k.name)) {
                    field = k.field;
                    role = k.role;
                    break;
                }
            }
        }
        if (field != NoField) known = true;
        guess.fields[size_t(i)] = field;
        guess.roles[size_t(i)] = role;
    }
    guess.header = known;
    if (!known) return HeaderGuess{};
    return guess;
}

namespace {

bool putField(char* dst, int size, const QByteArray& text) {
    const QByteArray fitted = text.size() <= size ? text : cp932::truncate(text, size);
    memcpy(dst, fitted.constData(), size_t(fitted.size()));
    return text.size() > size;
}

}  // namespace

bool appendBuiltRecord(QByteArray& records, const QByteArray& blank, const BuiltFields& built) {
    const qsizetype at = records.size();
    records += blank;
    char* rec = records.data() + at;
    bool cut = putField(rec + kAddrOffset, kAddrSize, built.addr);
    cut |= putField(rec + kNameOffset, kNameSize, built.name);
    cut |= putField(rec + kCommentOffset, kCommentSize, built.comment);
    return cut || built.nameCut;
}

}  // namespace kb::csv
