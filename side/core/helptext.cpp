#include "helptext.h"

#include "platform/core/cp932.h"
#include "platform/core/textlines.h"

namespace kb {

namespace {

QByteArray withoutLineEnd(QByteArray line) {
    if (line.endsWith('\n')) line.chop(1);
    if (line.endsWith('\r')) line.chop(1);
    return line;
}

}  // namespace

QByteArray helpHeader(int item) {
    static const char* const headers[kHelpSections] = {"[Profile]", "[Commands]", "[Menu]",
                                                       "[Keys]",    "[Mouse]",    "[Toolbar]",
                                                       "[Files]",   "[Q & A]",    "[Install]"};
    if (item < 0 || item >= kHelpSections) return {};
    return QByteArray(headers[item]);
}

QString helpFileName() {
    return QStringLiteral("kdmanual.txt");
}

qint64 HelpSections::cachedPosition(int item) const {
    return item >= 0 && item < kHelpSections ? cache_[size_t(item)] : 0;
}

// A remembered position is trusted only while the header line still ends there, so a help file replaced
// during the run (a new version installed) is searched again rather than read from a wrong place.
bool HelpSections::headerEndsAt(QIODevice& file, const QByteArray& header, qint64 pos) const {
    if (pos > file.size()) return false;
    for (const char* eol : {"\r\n", "\n"}) {
        const QByteArray line = header + eol;
        const qint64 start = pos - line.size();
        if (start < 0 || !file.seek(start > 0 ? start - 1 : 0)) continue;
        const QByteArray before = start > 0 ? file.read(1) : QByteArray("\n");
        if (before == "\n" && file.read(line.size()) == line) return true;
    }
    return false;
}

std::optional<QString> HelpSections::section(QIODevice& file, int item, bool* cut,
                                             const std::function<void()>& between) {
    const QByteArray header = helpHeader(item);
    if (header.isEmpty()) return std::nullopt;
    qint64& cached = cache_[size_t(item)];

    if (cached > 0 && headerEndsAt(file, header, cached) && file.seek(cached)) {
        // Reading goes on from the start of the section.
    } else {
        cached = 0;
        if (!file.seek(0)) return std::nullopt;
        for (;;) {
            // Lines before the section are only looked at: a long one is skipped, not reported.
            const auto line = readShownLine(file, nullptr, kMaxShownLine, between);
            if (!line) return std::nullopt;
            if (withoutLineEnd(*line) == header) break;
        }
        cached = file.pos();
    }

    QString text;
    while (const auto line = readShownLine(file, cut, kMaxShownLine, between)) {
        if (line->startsWith('[')) break;
        text += cp932::decode(withoutLineEnd(*line)) + u'\n';
    }
    return text;
}

}  // namespace kb
