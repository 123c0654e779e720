// The help text file: sections that begin with a bracketed header line and run up to the next line that
// begins with "[". Each Help menu item shows one section; where a section starts is remembered for the
// run, so asking for it again reads from there rather than from the top of the file.
#pragma once

#include <QIODevice>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace kb {

inline constexpr int kHelpSections = 9;

// The header line of Help menu item 0 to 8 ("[Profile]" .. "[Install]"); empty for any other item.
QByteArray helpHeader(int item);

// The name of the help text file in the program's directory.
QString helpFileName();

class HelpSections {
  public:
    // The text of section item read from file (each line decoded from CP932 and followed by "\n"), or
    // nothing when the header is not in the file. A section followed at once by a header is empty text.
    // A line longer than a window can show is cut (see readShownLine) and sets *cut; between runs while
    // the rest of such a line is skipped.
    std::optional<QString> section(QIODevice& file, int item, bool* cut = nullptr,
                                   const std::function<void()>& between = {});

    // Where the text of section item begins in the file, just after its header line; 0 until it has
    // been found once.
    qint64 cachedPosition(int item) const;

  private:
    bool headerEndsAt(QIODevice& file, const QByteArray& header, qint64 pos) const;

    std::array<qint64, kHelpSections> cache_{};
};

}  // namespace kb
