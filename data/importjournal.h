// The journal of an import into the open book: what the import is about to overwrite, kept on disk beside
// the data file ("ADDR.DAD.JNL") from before the first record is written until the import is complete.
// A run ended half-way (a crash, a kill) leaves it behind; the next open of the book takes the import
// back from it byte for byte, or, when the import had been completed, keeps the import.
//
// The journal is written whole and synced before the first record changes, so a journal cut short means
// that the book was not touched yet. A state byte outside the checksum turns it from "pending" to
// "complete" once the import's order (or group) file is in place.
#pragma once

#include "platform/core/seams.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace kb {

struct ImportJournal {
    struct Record {
        int number = 0;    // from 1
        QByteArray bytes;  // the record as it was, kRecordLength bytes
        bool operator==(const Record&) const = default;
    };
    qint64 dataLength = 0;        // the data file's length before the import
    std::vector<Record> records;  // the records the import overwrites
    QString listPath;             // the order or group file the import rewrites
    bool listExisted = false;
    QByteArray listBytes;  // that file as it was
    bool complete = false;
    bool operator==(const ImportJournal&) const = default;
};

// The journal's path: beside the file dataPath leads to (a link followed, as the lock is), with ".JNL"
// appended ("ADDR.DAD.JNL"). No file dialog lists it, and no short name the program makes can be it.
QString importJournalPath(const QString& dataPath);

// The journal's bytes, and the journal read back from them; nothing when they are cut short or damaged.
QByteArray journalBytes(const ImportJournal& journal);
std::optional<ImportJournal> parseJournal(const QByteArray& bytes);

// Writes the journal of the data file at dataPath and waits until it is on the storage device. Empty on
// success, else the reason (then no journal is left).
QString writeImportJournal(const QString& dataPath, const ImportJournal& journal);
// Marks the journal complete: the import is whole on disk. Empty on success, else the reason.
QString markImportComplete(const QString& dataPath);
// Removes the journal; true when none is left.
bool removeImportJournal(const QString& dataPath);

// Puts the data file and the list file back as the journal has them: the overwritten records, the old
// length, the old list file (or none). Empty on success, else the reason. Nothing is written when the
// journal does not fit the data file (a shorter file, a record past its old end).
QString rollBackImport(const QString& dataPath, const ImportJournal& journal);

enum class ImportRecovery {
    None,        // no journal
    NotStarted,  // a journal cut short: the crash came before any record was written
    Finished,    // the import had been completed: kept
    RolledBack,  // taken back to the book before the import
    Failed,      // the journal could not be read or the book not be put back: the book is not to be opened
};

// Run by the open of a data file (held under its lock) before anything of it is read: finishes or takes
// back an import that a crash cut off, removes its journal and tells the user which it was. On Failed
// the user has been told why and the journal is kept for another attempt.
ImportRecovery recoverImport(const Seams& seams, const QString& dataPath);

}  // namespace kb
