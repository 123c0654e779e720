// The address record: one member, 462 bytes of fixed layout, and the placeholder a new member starts as.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <cstdint>

namespace kb {

inline constexpr int kRecordLength = 462;
inline constexpr int kMaxRecords = 32767;
inline constexpr int kDateSize = 10, kNameSize = 100, kAddrSize = 150, kCommentSize = 200;
inline constexpr int kNameOffset = 12, kAddrOffset = 112, kCommentOffset = 262;

enum class Field { Name, Addr, Comment, LastChange };

struct AddressRecord {
    int16_t delmark = 0;
    // Each text field holds exactly its size in bytes, padded with blanks.
    QByteArray lastchange = QByteArray(kDateSize, ' ');
    QByteArray name = QByteArray(kNameSize, ' ');
    QByteArray addr = QByteArray(kAddrSize, ' ');
    QByteArray comment = QByteArray(kCommentSize, ' ');

    // Stores text in a field: padded with blanks, or cut to the field size without splitting a
    // double-byte character (a cut lead byte becomes a blank).
    void set(Field f, const QByteArray& text);
    // The field's bytes with trailing blanks removed.
    QByteArray trimmed(Field f) const;
    bool isDeleted() const { return delmark < 0; }

    QByteArray pack() const;
    // Unpacks 462 bytes; a shorter buffer is padded with blanks first.
    static AddressRecord unpack(const QByteArray& bytes);
    // Unpacks the 462 bytes at record into this record, reusing its buffers.
    void assign(const char* record);
    // The new member: "氏名", "宛先住所", "コメント", dated today, live.
    static AddressRecord placeholder(const QDate& today);
};

// The texts a new member starts with, which are also the fields' labels, as CP932.
QByteArray placeholderName();
QByteArray placeholderAddr();
QByteArray placeholderComment();

// Today as "yyyy-mm-dd", exactly 10 characters.
QByteArray dateText(const QDate& d);

// The text with trailing blanks removed.
QByteArray rtrimBlanks(const QByteArray& text);
// The same as a view of text. A stored field is mostly the blanks that pad it: they are passed over
// eight at a time.
QByteArrayView withoutTrailingBlanks(QByteArrayView text);

}  // namespace kb
