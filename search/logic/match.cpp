#include "match.h"

#include "platform/core/cp932.h"

namespace kb {

QByteArray foldcase(const QByteArray& text) {
    QByteArray out = text;
    for (int i = 0; i < out.size();) {
        const int len = cp932::charLength(out, i);
        const auto c = static_cast<unsigned char>(out[i]);
        if (len == 1) {
            if (c >= 'A' && c <= 'Z') out[i] = char(c + 0x20);
        } else if (c == 0x82) {
            const auto t = static_cast<unsigned char>(out[i + 1]);
            if (t >= 0x60 && t <= 0x79) out[i + 1] = char(t + 0x21);
        }
        i += len;
    }
    return out;
}

QByteArray searchtext(const AddressRecord& rec, const SearchFields& fields) {
    QByteArray out;
    if (fields.address) out += displayform(rec.addr, ListForm) + "\r\n";
    if (fields.name) out += displayform(rec.name, ListForm) + "\r\n";
    if (fields.comment) out += displayform(rec.comment, ListForm) + "\r\n";
    if (fields.date) out += rtrimBlanks(rec.lastchange) + "\r\n";
    return out;
}

bool matchmember(AddressBook& ab, int p, const QByteArray& word, const SearchFields& fields) {
    if (p < 1 || p > ab.ordercount()) return false;
    AddressRecord rec;
    if (!ab.readRecord(ab.orderbuf[size_t(p - 1)], rec)) return false;
    return cp932::indexOf(foldcase(searchtext(rec, fields)), foldcase(word)) >= 0;
}

int findmember(AddressBook& ab, int from, int to, int step, const QByteArray& word,
               const SearchFields& fields) {
    if (step == 0) return 0;
    for (int p = from; step > 0 ? p <= to : p >= to; p += step)
        if (matchmember(ab, p, word, fields)) return p;
    return 0;
}

}  // namespace kb
