/*
 * Converts address records between their in-memory members and the fixed 462-byte layout: two
 * bytes of delmark, then date, name, address and comment at set offsets. Text enters through set,
 * which pads or cuts by character, while pack and assign work purely by byte position. A new
 * member's placeholder is built through set too, so it has full-width fields from the start.
 */
#include "record.h"

#include "platform/core/cp932.h"
#include "platform/core/recordfile.h"

#include <cstring>

namespace kb {

namespace {
QByteArray& fieldRef(AddressRecord& r, Field f) {
    switch (f) {
        case Field::Name:
            return r.name;
        case Field::Addr:
            return r.addr;
        case Field::Comment:
            return r.comment;
        case Field::LastChange:
            break;
    }
    return r.lastchange;
}
// Shares the switch of the overload above; the cast is harmless because the result is handed back
// as const.
const QByteArray& fieldRef(const AddressRecord& r, Field f) {
    return fieldRef(const_cast<AddressRecord&>(r), f);
}
int fieldSize(Field f) {
    switch (f) {
        case Field::Name:
            return kNameSize;
        case Field::Addr:
            return kAddrSize;
        case Field::Comment:
            return kCommentSize;
        case Field::LastChange:
            break;
    }
    return kDateSize;
}
}  // namespace

QByteArray rtrimBlanks(const QByteArray& text) {
    return text.left(withoutTrailingBlanks(text).size());
}

// The result points into the caller's bytes, so it must not outlive them.
QByteArrayView withoutTrailingBlanks(QByteArrayView text) {
    qsizetype n = text.size();
    constexpr quint64 kBlanks = 0x2020202020202020ULL;
    // A 100-byte name holding 6 bytes of text drops eleven blocks to 12, then the byte loop goes
    // down to 6. memcpy is used since the position need not be aligned.
    while (n >= 8) {
        quint64 w;
        std::memcpy(&w, text.constData() + n - 8, 8);
        if (w != kBlanks) break;
        n -= 8;
    }
    while (n > 0 && text[n - 1] == ' ') --n;
    return text.first(n);
}

void AddressRecord::set(Field f, const QByteArray& text) {
    const int size = fieldSize(f);
    QByteArray v = cp932::truncate(text, size);
    if (v.size() < size) v.append(size - v.size(), ' ');
    fieldRef(*this, f) = v;
}

QByteArray AddressRecord::trimmed(Field f) const {
    return rtrimBlanks(fieldRef(*this, f));
}

QByteArray AddressRecord::pack() const {
    QByteArray out(kRecordLength, ' ');
    putLe16(out.data(), delmark);
    // Cutting and padding to the exact size keeps the replacement the same length, so the offsets
    // that follow stay right even if a member was assigned directly.
    out.replace(2, kDateSize, lastchange.left(kDateSize).leftJustified(kDateSize, ' '));
    out.replace(kNameOffset, kNameSize, name.left(kNameSize).leftJustified(kNameSize, ' '));
    out.replace(kAddrOffset, kAddrSize, addr.left(kAddrSize).leftJustified(kAddrSize, ' '));
    out.replace(kCommentOffset, kCommentSize, comment.left(kCommentSize).leftJustified(kCommentSize, ' '));
    return out;
}

AddressRecord AddressRecord::unpack(const QByteArray& bytes) {
    AddressRecord r;
    // Bytes beyond the record length are ignored.
    if (bytes.size() >= kRecordLength)
        r.assign(bytes.constData());
    else
        r.assign(bytes.leftJustified(kRecordLength, ' ').constData());
    return r;
}

// Reads a full record without a length check; the caller must supply kRecordLength bytes.
void AddressRecord::assign(const char* record) {
    auto field = [record](QByteArray& to, int offset, int size) {
        to.resize(size);
        std::memcpy(to.data(), record + offset, size_t(size));
    };
    delmark = readLe16(record);
    field(lastchange, 2, kDateSize);
    field(name, kNameOffset, kNameSize);
    field(addr, kAddrOffset, kAddrSize);
    field(comment, kCommentOffset, kCommentSize);
}

QByteArray placeholderName() {
    return cp932::encode(QStringLiteral(u"氏名"));
}
QByteArray placeholderAddr() {
    return cp932::encode(QStringLiteral(u"宛先住所"));
}
QByteArray placeholderComment() {
    return cp932::encode(QStringLiteral(u"コメント"));
}

QByteArray dateText(const QDate& d) {
    // An invalid date gives an empty text, which set would store as ten blanks.
    return d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
}

AddressRecord AddressRecord::placeholder(const QDate& today) {
    AddressRecord r;
    r.set(Field::Name, placeholderName());
    r.set(Field::Addr, placeholderAddr());
    r.set(Field::Comment, placeholderComment());
    r.set(Field::LastChange, dateText(today));
    r.delmark = 0;
    return r;
}

}  // namespace kb
