// Reading a line of a text file the program shows, with a bound on its length: a line longer than any
// window can show (a damaged or foreign file holding megabytes without a line end) is cut at the bound
// and the rest of it is skipped piece by piece, never held whole, with pending window events let run
// between the pieces.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <functional>
#include <optional>

namespace kb {

// The longest line, in bytes, that a text the program shows keeps.
inline constexpr int kMaxShownLine = 4096;

// The next line of in with its line end ("\n", after a CR when it had one), or nothing at the end. A
// line longer than maxBytes keeps its first maxBytes bytes (cut at a CP932 character boundary), gets
// the line end, and sets *cut. between runs once per line and while a long line is skipped (a caller
// lets window events run there).
std::optional<QByteArray> readShownLine(QIODevice& in, bool* cut = nullptr, int maxBytes = kMaxShownLine,
                                        const std::function<void()>& between = {});

// Cuts a line (without its line end) to maxBytes at a CP932 character boundary; true when it was longer.
bool cutShownLine(QByteArray& line, int maxBytes = kMaxShownLine);

}  // namespace kb
