// A card is read from its logical lines: physical lines are joined where the next one begins with a blank
// or a tab (folding) and where a QUOTED-PRINTABLE value ends in "=" (a soft line break). A value is
// decoded to text before its escapes and its ";" components are looked at, because in Shift-JIS the
// backslash can be the second byte of a character.
#include "vcard.h"

#include "convert/csv/csvconvert.h"
#include "convert/csv/members.h"
#include "data/record.h"
#include "platform/core/cp932.h"

#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <optional>

namespace kb::vcard {

namespace {

struct Property {
    QByteArray name;                                  // upper case, without a group prefix
    QList<std::pair<QByteArray, QByteArray>> params;  // name (upper case) and value; a bare one as TYPE
    QByteArray value;                                 // raw
};

QByteArray paramValue(const Property& p, const char* name) {
    for (const auto& [n, v] : p.params)
        if (n == name) return v;
    return {};
}

bool isQuotedPrintable(const QByteArray& head) {
    return head.toUpper().contains("QUOTED-PRINTABLE");
}

// The part of a logical line before its value: up to the first ":" outside double quotes.
qsizetype colonOf(const QByteArray& line) {
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) return i;
    }
    return -1;
}

std::optional<Property> parseLine(const QByteArray& line) {
    const qsizetype colon = colonOf(line);
    if (colon <= 0) return std::nullopt;
    Property p;
    const QList<QByteArray> head = line.left(colon).split(';');
    p.name = head[0].trimmed().toUpper();
    if (const qsizetype dot = p.name.lastIndexOf('.'); dot >= 0) p.name = p.name.mid(dot + 1);
    for (qsizetype i = 1; i < head.size(); ++i) {
        const QByteArray param = head[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0) {
            const QByteArray bare = param.toUpper();
            if (bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" || bare == "7BIT")
                p.params.append({"ENCODING", bare});
            else
                p.params.append({"TYPE", bare});
        } else {
            QByteArray v = param.mid(eq + 1);
            if (v.startsWith('"') && v.endsWith('"') && v.size() >= 2) v = v.mid(1, v.size() - 2);
            p.params.append({param.left(eq).trimmed().toUpper(), v});
        }
    }
    p.value = line.mid(colon + 1);
    return p;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

QByteArray quotedPrintable(const QByteArray& in) {
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '=' && i + 2 < in.size()) {
            const int hi = hexDigit(in[i + 1]), lo = hexDigit(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += in[i];
    }
    return out;
}

bool isShiftJis(const QByteArray& charset) {
    for (const char* name :
         {"SHIFT_JIS", "SHIFT-JIS", "SJIS", "X-SJIS", "CP932", "WINDOWS-31J", "MS932", "MS_KANJI"})
        if (charset == name) return true;
    return false;
}

// The text of a property's value, or nothing when its character set is unknown or its bytes are not of
// it. Without a CHARSET the value is UTF-8 when it reads as UTF-8, else Shift-JIS (old phones name
// none), but in a card that is UTF-8 by its version (4.0) it is UTF-8 or unreadable.
std::optional<QString> propertyText(const Property& p, bool utf8Card) {
    QByteArray bytes = p.value;
    const QByteArray encoding = paramValue(p, "ENCODING").toUpper();
    if (encoding == "QUOTED-PRINTABLE") bytes = quotedPrintable(bytes);
    const QByteArray charset = paramValue(p, "CHARSET").toUpper();
    if (charset.isEmpty() || charset == "UTF-8" || charset == "UTF8") {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString s = utf8(bytes);
        if (!utf8.hasError()) return s;
        if (!charset.isEmpty() || utf8Card) return std::nullopt;
        return cp932::decode(bytes);
    }
    if (isShiftJis(charset)) return cp932::decode(bytes);
    if (charset == "ISO-8859-1" || charset == "US-ASCII" || charset == "ASCII")
        return QString::fromLatin1(bytes);
    QStringDecoder other(charset.constData());
    if (!other.isValid()) return std::nullopt;
    QString s = other(bytes);
    if (other.hasError()) return std::nullopt;
    return s;
}

// The ";" components of a structured value (or, for a plain one, the whole value), escapes undone
// ("\n" a line end, "\;" "\," "\\" the character itself).
QStringList components(const QString& value, bool structured = true) {
    QStringList out{QString()};
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar n = value[++i];
            if (n == u'n' || n == u'N')
                out.back() += u'\n';
            else
                out.back() += n;
        } else if (c == u';' && structured) {
            out.append(QString());
        } else {
            out.back() += c;
        }
    }
    for (QString& s : out) s = s.trimmed();
    return out;
}

QString component(const QStringList& list, int i) {
    return i < list.size() ? list[i] : QString();
}

bool hasType(const Property& p, const char* type) {
    for (const auto& [n, v] : p.params) {
        if (n != "TYPE") continue;
        for (const QByteArray& t : v.split(','))
            if (t.trimmed().toUpper() == type) return true;
    }
    return false;
}

bool isHome(const Property& p) {
    return hasType(p, "HOME");
}

// How much a telephone number is wanted on the card's comment: one marked preferred (TYPE=PREF, or a
// PREF parameter as version 4.0 writes it) over the others, a fax number only when there is no other.
int phoneRank(const Property& p) {
    const bool preferred = hasType(p, "PREF") || !paramValue(p, "PREF").isEmpty();
    return (hasType(p, "FAX") ? 0 : 2) + (preferred ? 1 : 0);
}

struct Card {
    bool bad = false;
    QList<Property> properties;
};

// Physical lines, without their line ends; a UTF-8 byte-order mark dropped.
QList<QByteArray> physicalLines(const QByteArray& file) {
    QList<QByteArray> lines;
    qsizetype i = file.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < file.size()) {
        qsizetype end = i;
        while (end < file.size() && file[end] != '\r' && file[end] != '\n') ++end;
        lines.append(file.mid(i, end - i));
        if (end < file.size() && file[end] == '\r' && end + 1 < file.size() && file[end + 1] == '\n') ++end;
        i = end + 1;
    }
    return lines;
}

QList<QByteArray> logicalLines(const QByteArray& file) {
    QList<QByteArray> out;
    // Whether the line being built has a QUOTED-PRINTABLE value, found once from its first physical
    // line (looking again at every continuation would make a long folded line cost its square).
    bool quotedPrintableLine = false;
    for (const QByteArray& line : physicalLines(file)) {
        if (!out.isEmpty()) {
            QByteArray& last = out.back();
            if (quotedPrintableLine && last.endsWith('=')) {
                last.chop(1);
                last += line;
                continue;
            }
            if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
                last += line.mid(1);
                continue;
            }
        }
        if (line.trimmed().isEmpty()) continue;
        out.append(line);
        const qsizetype colon = colonOf(line);
        quotedPrintableLine = colon >= 0 && isQuotedPrintable(line.left(colon));
    }
    return out;
}

}  // namespace

ImportResult importCards(const QByteArray& file, const ImportSettings& settings) {
    ImportResult result;
    AddressRecord blank;
    blank.delmark = 0;
    blank.set(Field::LastChange, settings.date);
    const QByteArray blankBytes = blank.pack();

    std::optional<Card> card;
    auto finish = [&](Card& c) {
        const int number = result.cards;
        if (c.bad) {
            result.unreadable.push_back(number);
            return;
        }
        // Every text of the card as CP932, kept here while the parts point into it (a QByteArray keeps
        // its bytes where they are when the vector moves it).
        std::vector<QByteArray> texts;
        std::vector<csv::Part> parts;
        bool unreadable = false;
        auto add = [&](int field, int role, const QString& text) {
            if (text.trimmed().isEmpty()) return;
            int replaced = 0;
            QByteArray bytes = cp932::encode(text, &replaced);
            // Control characters (a NUL, an escape) are left out as the comma-separated import does.
            int controls = 0;
            csv::dropControls(bytes, controls);
            if (bytes.trimmed().isEmpty()) return;
            result.replaced += replaced;
            result.controls += controls;
            texts.push_back(std::move(bytes));
            parts.push_back({field, role, texts.back()});
        };
        // Version 4.0 cards are UTF-8 by definition: bytes that are not are no other character set.
        const bool utf8Card = std::any_of(c.properties.begin(), c.properties.end(), [](const Property& p) {
            return p.name == "VERSION" && p.value.trimmed() == "4.0";
        });
        const auto valueText = [utf8Card](const Property& p) { return propertyText(p, utf8Card); };
        auto textOf = [&](const Property& p) {
            std::optional<QString> t = valueText(p);
            if (!t) unreadable = true;
            return t.value_or(QString());
        };
        const Property* n = nullptr;
        const Property* org = nullptr;
        const Property* fn = nullptr;
        const Property* adr = nullptr;
        const Property* home = nullptr;
        const Property* irmcName = nullptr;
        const Property* title = nullptr;
        const Property* tel = nullptr;
        QString phoneticLast, phoneticFirst, phoneticMiddle;
        QStringList otherPhonetic, notes;
        for (const Property& p : c.properties) {
            if (p.name == "N" && !n)
                n = &p;
            else if (p.name == "ORG" && !org)
                org = &p;
            else if (p.name == "FN" && !fn)
                fn = &p;
            else if (p.name == "TITLE" && !title)
                title = &p;
            else if (p.name == "TEL") {
                if (!tel || phoneRank(p) > phoneRank(*tel)) tel = &p;
            } else if (p.name == "ADR") {
                if (!adr) adr = &p;
                if (!home && isHome(p)) home = &p;
            } else if (p.name == "SOUND" && !irmcName) {
                for (const auto& [pn, pv] : p.params)
                    if (pn == "TYPE" && pv == "X-IRMC-N") irmcName = &p;
            } else if (p.name == "X-PHONETIC-LAST-NAME")
                phoneticLast = textOf(p).trimmed();
            else if (p.name == "X-PHONETIC-FIRST-NAME")
                phoneticFirst = textOf(p).trimmed();
            else if (p.name == "X-PHONETIC-MIDDLE-NAME")
                phoneticMiddle = textOf(p).trimmed();
            else if (p.name.startsWith("X-PHONETIC-"))
                otherPhonetic << textOf(p).trimmed();
            else if (p.name == "NOTE")
                notes << components(textOf(p), false).join(QString());
        }

        // The organisation as one line, its units after the company: 「会社　部署」.
        auto addOrg = [&](const QString& text) {
            const QStringList units = components(text);
            for (qsizetype i = 0; i < units.size(); ++i)
                add(csv::NameField, i == 0 ? csv::Company : csv::Department, units[i]);
        };
        const Property* const address = home ? home : adr;
        bool named = false;
        if (n) {
            const QStringList c2 = components(textOf(*n));
            add(csv::NameField, csv::FamilyName, component(c2, 0));
            add(csv::NameField, csv::GivenName, component(c2, 1));
            named = !parts.empty();
            // A card that goes to the person's home carries no company or title; to the office it has
            // the company on its own line and the title before the name. Beside a name they are extras:
            // one whose text cannot be read is left out rather than the card.
            if (named && !(address && isHome(*address))) {
                if (const std::optional<QString> t = org ? valueText(*org) : std::nullopt) addOrg(*t);
                if (const std::optional<QString> t = title ? valueText(*title) : std::nullopt)
                    add(csv::NameField, csv::Title, components(*t, false).join(QString()));
            }
        }
        if (!named && org) {
            addOrg(textOf(*org));
            named = !parts.empty();
        }
        if (!named && fn) add(csv::NameField, csv::FullName, components(textOf(*fn), false).join(QString()));

        if (const Property* a = address) {
            // PO box; extended address; street; locality; region; postal code; country.
            const QStringList c2 = components(textOf(*a));
            add(csv::AddressField, csv::PostalCode, component(c2, 5));
            add(csv::AddressField, csv::Region, component(c2, 4));
            add(csv::AddressField, csv::Locality, component(c2, 3));
            add(csv::AddressField, csv::Street, component(c2, 2));
            add(csv::AddressField, csv::Extended, component(c2, 1));
        }
        const bool hasMember = !parts.empty();

        if (phoneticLast.isEmpty() && phoneticFirst.isEmpty() && phoneticMiddle.isEmpty() && irmcName) {
            const QStringList c2 = components(textOf(*irmcName));
            phoneticLast = component(c2, 0);
            phoneticFirst = component(c2, 1);
        }
        add(csv::CommentField, csv::FamilyReading, phoneticLast);
        add(csv::CommentField, csv::GivenReading, phoneticMiddle);
        add(csv::CommentField, csv::GivenReading, phoneticFirst);
        // The telephone number as it is written, without a URI's "tel:"; one whose text cannot be read
        // is left out rather than the card.
        if (tel) {
            if (const std::optional<QString> t = valueText(*tel)) {
                QString number = components(*t, false).join(QString());
                if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive)) number = number.mid(4);
                add(csv::CommentField, csv::Phone, number);
            }
        }
        for (const QString& s : otherPhonetic) add(csv::CommentField, csv::Reading, s);
        for (const QString& s : notes) add(csv::CommentField, csv::PlainPart, s);

        if (unreadable) {
            result.unreadable.push_back(number);
            return;
        }
        if (!hasMember) {
            result.empty.push_back(number);
            return;
        }
        const csv::BuiltFields built = csv::buildFields(parts, settings.honorific);
        const bool cut = csv::appendBuiltRecord(result.records, blankBytes, built);
        if (cut) ++result.truncated;
        ++result.members;
    };

    for (const QByteArray& line : logicalLines(file)) {
        const QByteArray upper = line.trimmed().toUpper();
        if (upper == "BEGIN:VCARD") {
            if (card) {
                // The card before never ended.
                card->bad = true;
                finish(*card);
            }
            if (result.members >= kMaxRecords) {
                result.status = ImportResult::TooMany;
                return result;
            }
            ++result.cards;
            card.emplace();
            continue;
        }
        if (!card) continue;
        if (upper == "END:VCARD") {
            finish(*card);
            card.reset();
            continue;
        }
        std::optional<Property> p = parseLine(line);
        if (!p)
            card->bad = true;
        else
            card->properties.append(std::move(*p));
    }
    if (card) {
        card->bad = true;
        finish(*card);
    }
    if (result.cards == 0) result.status = ImportResult::NoCards;
    return result;
}

}  // namespace kb::vcard
