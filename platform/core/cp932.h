// The one codec between record text (CP932 bytes, as stored on disk) and the toolkit's QString, and the
// lead-byte aware helpers that every byte scan of CP932 text goes through.
#pragma once

#include <QByteArray>
#include <QString>

namespace kb::cp932 {

// Encodes text as CP932. A character CP932 cannot hold becomes the geta mark (81 AC); *replaced (when
// given) is set to the number of such characters, so the caller can tell the user once.
QByteArray encode(const QString& text, int* replaced = nullptr);

// Decodes CP932 bytes. A byte sequence that is not CP932 decodes to U+FFFD for that byte; never fails.
QString decode(const QByteArray& bytes);
// The same through the codec itself, in runs; decode() reads each code's character from a table the codec
// filled, and must give what this gives.
QString decodeByCodec(const QByteArray& bytes);

// Whether encode(decoded) gives bytes back, decoded being decode(bytes). Quick for text of ASCII,
// half-width kana and the JIS X 0208 rows (which come back unchanged whenever they decode to a character);
// other bytes are encoded again to see.
bool encodesBack(const QString& decoded, const QByteArray& bytes);

// The geta mark "〓" as CP932 bytes.
QByteArray geta();

inline bool isLead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Whether c can be the second byte of a double-byte character.
inline bool isTrail(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// Byte length of the character that starts at pos: 2 for a lead byte followed by any byte, else 1.
// A lead byte at the very end of the text counts as one byte.
int charLength(const QByteArray& text, int pos);

// The first n bytes of text, never splitting a double-byte character: when byte n-1 would be the lead
// byte of a character cut in two, it becomes a blank instead.
QByteArray truncate(const QByteArray& text, int n);

// Lower-cases ASCII letters that stand as single-byte characters; trail bytes are never touched.
QByteArray asciiLower(const QByteArray& text);

// Position of needle in text at or after from, matching only at character boundaries of text; -1 if none.
int indexOf(const QByteArray& text, const QByteArray& needle, int from = 0);

// Byte length of text once encoded (a character CP932 cannot hold counts as the two bytes of the geta mark).
int byteLength(const QString& text);

}  // namespace kb::cp932
