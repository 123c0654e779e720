// The reader keeps one line of look-ahead: a section reads its lines until one does not belong to it, and
// that line, when it is a header, opens the next section. A section whose lines are cut short, garbled
// or missing leaves the values it would have set as they were.
#include "settings.h"

#include "platform/core/cp932.h"
#include "platform/core/paths.h"
#include "platform/core/recordfile.h"

#include <QList>

#include <cmath>
#include <cstdint>
#include <limits>

namespace kb {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QString ltrimBlanks(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    return s.mid(i);
}

QString rtrimBlanks(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && isBlank(s[n - 1])) --n;
    return s.left(n);
}

QString trimBlanks(const QString& s) {
    return rtrimBlanks(ltrimBlanks(s));
}

// A number read from the file as a whole number in [lo, hi], rounded half to even as the classic
// conversion to an integer does.
std::optional<int> wholeNumber(double v, double lo, double hi) {
    if (!std::isfinite(v)) return std::nullopt;
    const double r = std::nearbyint(v);
    if (r < lo || r > hi) return std::nullopt;
    return int(r);
}

// A 16-bit number (sender entry, list position); one that does not fit becomes 0.
int int16Value(const QString& text) {
    return wholeNumber(classicVal(text), std::numeric_limits<int16_t>::min(),
                       std::numeric_limits<int16_t>::max())
        .value_or(0);
}

// "path, number" as [myaddress] and [address] write it: the path before the first comma (trailing blanks
// removed), the number after it; no comma means number 1.
struct PathAndNumber {
    QString path;
    int number = 1;
};
PathAndNumber splitPathLine(const QString& line) {
    const qsizetype comma = line.indexOf(u',');
    if (comma < 0) return {paths::upperName(rtrimBlanks(line)), 1};
    return {paths::upperName(rtrimBlanks(line.left(comma))), int16Value(line.mid(comma + 1))};
}

// Lines end in CR LF, LF or CR alone (a file saved by an editor of another system); CR and LF are never
// the trail byte of a CP932 character, so the bytes can be split before decoding. A UTF-8 byte-order
// mark that an editor put before the first header is skipped.
class LineReader {
  public:
    explicit LineReader(const QByteArray& bytes) {
        const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        qsizetype from = start;
        for (qsizetype i = start; i < bytes.size(); ++i) {
            if (bytes[i] != '\r' && bytes[i] != '\n') continue;
            lines_.append(bytes.mid(from, i - from));
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            from = i + 1;
        }
        // A final line end closes the last line; it does not open an empty one.
        if (from < bytes.size()) lines_.append(bytes.mid(from));
    }
    // The next line without its line end, or nothing at the end of the file.
    std::optional<QString> read() {
        if (next_ >= lines_.size()) return std::nullopt;
        return cp932::decode(lines_[next_++]);
    }

  private:
    QList<QByteArray> lines_;
    qsizetype next_ = 0;
};

FontSetting* fontFor(Settings& s, QChar letter) {
    switch (letter.toLower().unicode()) {
        case u'a':
            return &s.address;
        case u'n':
            return &s.name;
        case u'c':
            return &s.comment;
        case u's':
            return &s.sender;
        case u'v':
            return &s.vertical;
        default:
            return nullptr;
    }
}

bool startsWithOneOf(const QString& line, QStringView keys) {
    return !line.isEmpty() && keys.contains(line[0]);
}

void readPosition(LineReader& in, QString& look, Settings& s) {
    const auto line = in.read();
    if (!line) return;
    look = *line;
    // Both numbers or neither: a line that is not "number, number" keeps the designed place.
    const qsizetype comma = line->indexOf(u',');
    if (comma < 0) return;
    bool okLeft = false, okTop = false;
    const double left = classicVal(*line, &okLeft);
    const double top = classicVal(line->mid(comma + 1), &okTop);
    if (!okLeft || !okTop) return;
    const double limit = std::numeric_limits<int>::max() / 2;
    const auto l = wholeNumber(left, -limit, limit);
    const auto t = wholeNumber(top, -limit, limit);
    if (l && t) s.position = WindowPosition{*l, *t};
}

void readMyaddress(LineReader& in, QString& look, Settings& s) {
    const auto line = in.read();
    if (!line) return;
    look = ltrimBlanks(*line);
    if (look.isEmpty() || look.startsWith(u'[')) return;
    const PathAndNumber p = splitPathLine(look);
    s.myadfile = p.path;
    s.myadindex = p.number;
}

void readAddress(LineReader& in, QString& look, Settings& s) {
    RecentFiles recent;
    for (int i = 1; i <= RecentFiles::kMax; ++i) {
        const auto line = in.read();
        if (!line) break;
        look = ltrimBlanks(*line);
        if (look.isEmpty() || look.startsWith(u'[')) break;
        const PathAndNumber p = splitPathLine(look);
        recent.append(p.path, p.number);
    }
    // An empty section leaves the list as it was; lines past the third are read as unknown headers.
    if (recent.count() > 0) s.recent = recent;
}

void readFont(LineReader& in, QString& look, Settings& s) {
    while (const auto line = in.read()) {
        look = *line;
        if (!startsWithOneOf(look, u"aAnNcCsSvV")) return;
        const QString text = ltrimBlanks(look);
        const qsizetype comma = text.indexOf(u',');
        const QString face = comma < 0 ? text : text.left(comma);
        const qsizetype eq = face.indexOf(u'=');
        if (eq < 0) continue;  // no face name to take
        FontSetting* target = fontFor(s, text[0]);
        target->font.family = trimBlanks(face.mid(eq + 1));
        target->font.bold = text[0].isUpper();
        const double size = comma < 0 ? 10.0 : classicVal(text.mid(comma + 1));
        if (std::isfinite(size) && size > 0) target->font.size = size;
        target->set = true;
    }
}

// The named keys of the automatic layout; false for any other line.
bool readLayoutOption(const QString& line, Settings& s) {
    const QString text = trimBlanks(line);
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0) return false;
    const QString key = trimBlanks(text.left(eq)).toLower();
    const bool on = ltrimBlanks(text.mid(eq + 1)) == u"on";
    if (key == u"autolayout")
        s.autoLayout = on;
    else if (key == u"honorific")
        s.honorific = on;
    else if (key == u"tatechuyoko")
        s.tateChuYoko = on;
    else if (key == u"kanjitens")
        s.kanjiTens = on;
    else
        return false;
    return true;
}

// The named key of the postal-code check before group prints; false for any other line.
bool readPostalOption(const QString& line, Settings& s) {
    const QString text = trimBlanks(line);
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0 || trimBlanks(text.left(eq)).toLower() != u"postalcheck") return false;
    s.checkPostal = ltrimBlanks(text.mid(eq + 1)) == u"on";
    return true;
}

void readOption(LineReader& in, QString& look, Settings& s) {
    while (const auto line = in.read()) {
        look = *line;
        if (readLayoutOption(look, s) || readPostalOption(look, s)) continue;
        if (!startsWithOneOf(look, u"12345678")) return;
        const QString text = trimBlanks(look);
        const qsizetype eq = text.indexOf(u'=');
        if (eq < 0) continue;  // a key without a value sets nothing
        const QString value = ltrimBlanks(text.mid(eq + 1));
        const int key = text[0].unicode() - u'0';
        if (key <= 3)
            s.optstr[key - 1] = value;
        else if (key == 5)
            s.postalBoxes = value == u"on";
        else if (key == 6)
            s.kanjiDigits = value == u"on";
        else if (key == 7)
            s.fullKana = value == u"on";
        else if (key == 8)
            s.printer = value;
        else if (value == u"on")
            s.ivchk = true;
    }
}

}  // namespace

QString ininame() {
    return QStringLiteral("SUMIKADO.INI");
}

Settings inifileread(const QByteArray& bytes, Settings s) {
    LineReader in(bytes);
    QString look;
    for (;;) {
        QString header;
        if (look.startsWith(u'[')) {
            header = look;
        } else if (const auto line = in.read()) {
            header = *line;
        } else {
            break;
        }
        look.clear();
        header = trimBlanks(header);
        if (header.compare(u"[position]", Qt::CaseInsensitive) == 0)
            readPosition(in, look, s);
        else if (header.compare(u"[myaddress]", Qt::CaseInsensitive) == 0)
            readMyaddress(in, look, s);
        else if (header.compare(u"[address]", Qt::CaseInsensitive) == 0)
            readAddress(in, look, s);
        else if (header.compare(u"[font]", Qt::CaseInsensitive) == 0)
            readFont(in, look, s);
        else if (header.compare(u"[option]", Qt::CaseInsensitive) == 0)
            readOption(in, look, s);
    }
    return s;
}

QByteArray inifilewrite(const Settings& s, bool minimised) {
    QStringList lines;
    lines << QStringLiteral("[position]");
    if (minimised)
        lines << QStringLiteral("100, 50");
    else if (s.position)
        lines << classicNumber(s.position->left) + u',' + classicNumber(s.position->top);
    lines << QString();

    lines << QStringLiteral("[myaddress]");
    if (!s.myadfile.isEmpty()) lines << s.myadfile + u',' + classicNumber(s.myadindex);
    lines << QString();

    lines << QStringLiteral("[address]");
    for (const RecentFiles::Entry& e : s.recent.entries()) lines << e.path + u',' + classicNumber(e.position);
    lines << QString();

    lines << QStringLiteral("[font]");
    const std::pair<QChar, const FontSetting*> fonts[] = {
        {u'a', &s.address}, {u'n', &s.name}, {u'c', &s.comment}, {u's', &s.sender}, {u'v', &s.vertical}};
    for (const auto& [letter, f] : fonts) {
        const QChar key = f->font.bold ? letter.toUpper() : letter;
        lines << QString(key) + u'=' + f->font.family + u',' + classicNumber(f->font.size);
    }
    lines << QString();

    lines << QStringLiteral("[option]");
    for (int i = 0; i < 3; ++i) lines << QString::number(i + 1) + u'=' + s.optstr[i];
    lines << (s.ivchk ? QStringLiteral("4=on") : QStringLiteral("4=off"));
    if (s.postalBoxes) lines << QStringLiteral("5=on");
    if (s.kanjiDigits) lines << QStringLiteral("6=on");
    if (s.fullKana) lines << QStringLiteral("7=on");
    if (!s.printer.isEmpty()) lines << QStringLiteral("8=") + s.printer;
    if (s.autoLayout) lines << QStringLiteral("autolayout=on");
    if (!s.honorific) lines << QStringLiteral("honorific=off");
    if (!s.tateChuYoko) lines << QStringLiteral("tatechuyoko=off");
    if (s.kanjiTens) lines << QStringLiteral("kanjitens=on");
    if (s.checkPostal) lines << QStringLiteral("postalcheck=on");

    return cp932::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QString settingsPath(const QString& inidir) {
    return paths::resolveInDir(inidir, ininame());
}

QString saveSettings(const QString& path, const QByteArray& bytes) {
    return saveToFile(path, bytes);
}

}  // namespace kb
