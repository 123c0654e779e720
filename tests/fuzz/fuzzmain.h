// What every fuzz target shares: a Qt application object for the code that lets events run, and a
// private folder (on a memory file system when there is one) for the readers that take files.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace kbfuzz {

// Creates the application object once; call from LLVMFuzzerInitialize.
void init(int* argc, char*** argv);
// The private folder, ending in the separator; emptied of nothing: targets overwrite their own files.
QString dir();
void put(const QString& name, const QByteArray& bytes);
inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

}  // namespace kbfuzz
