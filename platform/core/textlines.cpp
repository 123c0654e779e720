#include "textlines.h"

#include "cp932.h"

namespace kb {

bool cutShownLine(QByteArray& line, int maxBytes) {
    if (line.size() <= maxBytes) return false;
    line = cp932::truncate(line, maxBytes);
    return true;
}

std::optional<QByteArray> readShownLine(QIODevice& in, bool* cut, int maxBytes,
                                        const std::function<void()>& between) {
    if (between) between();
    if (in.atEnd()) return std::nullopt;
    // One byte more than the bound tells a line of exactly maxBytes from a longer one.
    QByteArray line = in.readLine(qint64(maxBytes) + 2);
    if (line.isEmpty()) return std::nullopt;
    if (line.endsWith('\n') || in.atEnd()) {
        QByteArray body = line;
        const bool ended = body.endsWith('\n');
        if (ended) body.chop(1);
        if (!cutShownLine(body, maxBytes)) return line;
        if (cut) *cut = true;
        return body + (ended ? "\n" : "");
    }
    // Longer than the bound: the rest of the line is read in pieces and dropped.
    if (cut) *cut = true;
    for (;;) {
        if (between) between();
        const QByteArray piece = in.readLine(1 << 16);
        if (piece.isEmpty() || piece.endsWith('\n') || in.atEnd()) break;
    }
    cutShownLine(line, maxBytes);
    return line + "\n";
}

}  // namespace kb
