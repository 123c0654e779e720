#include "mru.h"

#include <algorithm>

namespace kb {

void RecentFiles::mruadd(const QString& dir, const QString& name, int position, int lastIndex) {
    if (name.isEmpty()) return;
    if (int(entries_.size()) >= kMax) entries_.pop_back();
    // An empty list has no last index (-1); the position kept is never negative, since a negative
    // position means "create the file" to the loader.
    entries_.insert(entries_.begin(), Entry{dir + name, std::max(0, position < 0 ? lastIndex : position)});
}

std::optional<int> RecentFiles::take(const QString& path) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->path == path) {
            const int pos = it->position;
            entries_.erase(it);
            return pos;
        }
    }
    return std::nullopt;
}

void RecentFiles::append(const QString& path, int position) {
    if (int(entries_.size()) < kMax) entries_.push_back(Entry{path, std::max(0, position)});
}

}  // namespace kb
