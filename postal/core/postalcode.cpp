#include "postalcode.h"

#include "platform/core/cp932.h"

namespace kb {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\u3000';
}

// The digit 0 to 9 of a half- or full-width digit, or -1.
int digitOf(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
    if (c >= u'０' && c <= u'９') return c.unicode() - u'０';
    return -1;
}

bool isHyphen(QChar c) {
    return c == u'-' || c == u'－' || c == u'−' || c == u'‐' || c == u'ー';
}

}  // namespace

std::optional<QString> postalCodeOfLine(QStringView line) {
    qsizetype i = 0;
    const qsizetype n = line.size();
    const auto blanks = [&] {
        while (i < n && isBlank(line[i])) ++i;
    };
    blanks();
    if (i < n && line[i] == u'〒') {
        ++i;
        blanks();
    }
    QString digits;
    const auto take = [&](int count) {
        for (int k = 0; k < count; ++k, ++i) {
            const int d = i < n ? digitOf(line[i]) : -1;
            if (d < 0) return false;
            digits += QChar(u'0' + d);
        }
        return true;
    };
    if (!take(3)) return std::nullopt;
    blanks();
    if (i < n && isHyphen(line[i])) ++i;
    blanks();
    if (!take(4)) return std::nullopt;
    blanks();
    if (i < n && line[i] == u'\r') ++i;
    if (i != n) return std::nullopt;
    return digits;
}

bool looksLikeCodeLine(QStringView line) {
    bool mark = false;
    for (const QChar c : line) {
        if (c == u'〒' || digitOf(c) >= 0)
            mark = true;
        else if (!isBlank(c) && !isHyphen(c) && c != u'\r')
            return false;
    }
    return mark;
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
    int hyphen = -1;
    if (p < text.size() && text[p] == '-') {
        hyphen = 1;
    } else if (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        hyphen = 0;  // seven digits in a row, as a code is often typed
    } else {
        for (const QString& h : {QStringLiteral(u"\uFF0D"), QStringLiteral(u"\u2010"),
                                 QStringLiteral(u"\u30FC"), QStringLiteral(u"\u2212")})
            if (text.mid(p, 2) == cp932::encode(h)) hyphen = 2;
    }
    if (hyphen < 0) return {};
    p += hyphen;
    const int tail = p;
    if (!digits(4)) return {};
    if (p < text.size() && text[p] >= '0' && text[p] <= '9') return {};
    return head + '-' + text.mid(tail, 4);
}

}  // namespace kb
