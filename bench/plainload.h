// The baselines' loader, which shares none of the program's code: the data and order files read with
// plain POSIX calls, each name decoded with iconv, the names with their record numbers put into
// uniform-size QListWidgets (named members first in their order, then the rest; deleted ones apart).
#pragma once

#include <QListWidget>

#include <string>

namespace kbbench {

// Fills mainList and deletedList from dataPath and the order file beside it (same name, ".pnt").
void plainLoad(const std::string& dataPath, QListWidget& mainList, QListWidget& deletedList);

}  // namespace kbbench
