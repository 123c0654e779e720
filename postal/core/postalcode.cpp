#include "postalcode.h"

#include "platform/core/cp932.h"

#include <QRegularExpression>

namespace kb {

std::optional<QString> postalCodeOfLine(QStringView line) {
    static const QRegularExpression code(QStringLiteral(
        u"^[ 　]*(?:〒[ 　]*)?([0-9０-９]{3})[ 　]*[-－−‐ー]?[ 　]*([0-9０-９]{4})[ 　]*\\r?$"));
    const QRegularExpressionMatch m = code.match(line);
    if (!m.hasMatch()) return std::nullopt;
    QString digits;
    for (const QChar c : m.captured(1) + m.captured(2))
        digits += c.unicode() >= 0xFF10 ? QChar(u'0' + (c.unicode() - 0xFF10)) : c;
    return digits;
}

std::optional<QString> takePostalCode(QString& lines) {
    const qsizetype end = lines.indexOf(u'\n');
    std::optional<QString> digits =
        postalCodeOfLine(end < 0 ? QStringView(lines) : QStringView(lines).left(end));
    if (digits) lines = end < 0 ? QString() : lines.mid(end + 1);
    return digits;
}

QByteArray codeAtStart(const QByteArray& text) {
    const QByteArray wideBlank = cp932::encode(QStringLiteral(u"\u3000"));
    int p = 0;
    while (p < text.size()) {
        if (text[p] == ' ')
            ++p;
        else if (text.mid(p, 2) == wideBlank)
            p += 2;
        else
            break;
    }
    auto digits = [&](int count) {
        for (int i = 0; i < count; ++i, ++p)
            if (p >= text.size() || text[p] < '0' || text[p] > '9') return false;
        return true;
    };
    const int first = p;
    if (!digits(3)) return {};
    const QByteArray head = text.mid(first, 3);
    int hyphen = 0;
    if (p < text.size() && text[p] == '-') {
        hyphen = 1;
    } else {
        for (const QString& h : {QStringLiteral(u"\uFF0D"), QStringLiteral(u"\u2010"),
                                 QStringLiteral(u"\u30FC"), QStringLiteral(u"\u2212")})
            if (text.mid(p, 2) == cp932::encode(h)) hyphen = 2;
    }
    if (hyphen == 0) return {};
    p += hyphen;
    const int tail = p;
    if (!digits(4)) return {};
    if (p < text.size() && text[p] >= '0' && text[p] <= '9') return {};
    return head + '-' + text.mid(tail, 4);
}

}  // namespace kb
