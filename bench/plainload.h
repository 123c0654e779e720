// The baselines' loader, which shares none of the program's code: the data and order files read with
// plain POSIX calls, each name decoded with iconv, the names with their record numbers put into
// uniform-size QListWidgets (named members first in their order, then the rest; deleted ones apart).
#pragma once

#include <QListWidget>

#include <iconv.h>

#include <string>

namespace kbbench {

// Fills mainList and deletedList from dataPath and the order file beside it (same name, ".pnt").
void plainLoad(const std::string& dataPath, QListWidget& mainList, QListWidget& deletedList);

// The text a side list shows of a record (its 462 bytes at record): the name and the address in list form
// (trailing blanks, the indent code with its count byte, CR, LF and TAB left out) with "/ " between,
// decoded from CP932 by cd (a CP932 to UTF-16LE converter).
QString plainSideText(iconv_t cd, const char* record);

}  // namespace kbbench
