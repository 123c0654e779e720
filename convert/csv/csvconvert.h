// The two conversions between a data file and comma-separated text, without windows: data to text writes
// every record as four quoted columns (date, name, address, comment); text to data reads the text line
// by line and makes one member of each line from the columns the user assigned. Both build the whole
// target in memory, so the caller replaces an existing target only once a conversion has ended.
// Qt Core only.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>

#include <functional>
#include <vector>

namespace kb::csv {

// What a column of the text becomes (the numbers the conversion window keeps per column).
enum ColumnField { NoField = 0, AddressField = 1, NameField = 2, CommentField = 3 };

// Called after each record or member with the number done so far (and, for export, the number in all);
// returning false breaks the conversion off.
using ExportProgress = std::function<bool(int done, int total)>;
using ImportProgress = std::function<bool(int linesRead)>;

struct ExportResult {
    enum Status { Done, Broken, Failed };
    Status status = Done;
    int records = 0;  // records written
    QByteArray text;  // the text file's bytes
};

// Every whole record of data (a data file, read from its start), in record-number order, deleted
// members included: the stored date and the name, address and comment in their single-line list form,
// each quoted, CR LF after each line. The text stays CP932 as stored.
ExportResult exportText(QIODevice& data, const ExportProgress& progress = {});

// The first line of a text file, for the conversion window: its items and how the file reads.
struct FirstLine {
    enum Status { Ok, Empty, Unclosed, Failed };
    Status status = Ok;
    QList<QByteArray> items;  // CP932, whatever the file's encoding
    bool utf8 = false;
};
FirstLine readFirstLine(QIODevice& text);

struct ImportSettings {
    std::vector<int> columns;  // a ColumnField per column of the first line
    std::vector<int> roles;    // a ColumnRole per column (the header's names give them); missing: plain
    bool honorific = false;    // " 様" after each name
    bool skipFirstLine = false;
    QByteArray date;  // the last-change date every member gets, "yyyy-mm-dd"
};

struct ImportResult {
    enum Status {
        Done,
        Broken,
        WrongItemCount,  // line has another number of items than the first line
        Unclosed,        // line begins a quoted item that never closes
        Failed,          // the text could not be read
        TooMany,         // the data file is full; the lines from line on were not converted
    };
    Status status = Done;
    int members = 0;
    int line = 0;        // the line the conversion stopped at, for every status but Done and Broken
    int replaced = 0;    // characters of a UTF-8 text that became the geta mark
    int controls = 0;    // control characters left out (a tab: made a blank)
    int truncated = 0;   // members with a field cut to its size
    QByteArray records;  // the data file's bytes: the members converted before any stop
};

// Reads text line by line; each line must have as many items as the first. The items of the columns
// assigned to a field make that field as buildFields puts parts together (the parts of a name on one
// line, a postal code as "〒NNN-NNNN" first, prefecture, city and street columns on one line, other
// address and comment items a line each, empty items left out), in the record's stored form (line ends inside
// an item become CR LF, blanks at the start of a line the indent code, control characters left out as
// withoutControls does). Every member is live and carries settings.date.
ImportResult importText(QIODevice& text, const ImportSettings& settings, const ImportProgress& progress = {});

}  // namespace kb::csv
