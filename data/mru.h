// The recent-file list: at most three files, most recent first, each with the list position it was left at.
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace kb {

class RecentFiles {
public:
    static constexpr int kMax = 3;
    struct Entry {
        QString path;
        int position = 0;
    };

    // Puts dir + name at the top with position (below 0: lastIndex, and never below 0). An empty name
    // changes nothing.
    void mruadd(const QString& dir, const QString& name, int position, int lastIndex);
    // Removes the entry whose caption is path and returns its position; nothing when it is not listed.
    std::optional<int> take(const QString& path);
    // Appends an entry read from the settings file (ignored beyond three); a negative position is 0.
    void append(const QString& path, int position);

    const std::vector<Entry>& entries() const { return entries_; }
    int count() const { return int(entries_.size()); }
    void clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace kb
