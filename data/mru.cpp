#include "mru.h"

namespace kb {

void RecentFiles::mruadd(const QString& dir, const QString& name, int position, int lastIndex) {
    if (name.isEmpty()) return;
    if (int(entries_.size()) >= kMax) entries_.pop_back();
    entries_.insert(entries_.begin(), Entry{dir + name, position < 0 ? lastIndex : position});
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
    if (int(entries_.size()) < kMax) entries_.push_back(Entry{path, position});
}

}  // namespace kb
