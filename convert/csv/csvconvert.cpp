#include "csvconvert.h"

#include "convert/csv/csvitems.h"
#include "data/record.h"
#include "data/textforms.h"
#include "platform/core/cp932.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kb::csv {

namespace {

// The largest number of blanks one indent code can stand for (its count is one byte, 30 hex + n).
constexpr int kMaxIndent = 0xFF - 0x30;

// One item in the stored form of a record text, followed by CR LF: every line end inside it (CR LF,
// LF or a lone CR, as spreadsheets write them) becomes CR LF, and the blanks a line begins with become
// the indent code.
void appendStored(QByteArray& out, QByteArrayView item) {
    qsizetype i = 0;
    const qsizetype n = item.size();
    for (;;) {
        qsizetype end = i;
        while (end < n && item[end] != '\r' && item[end] != '\n') ++end;
        qsizetype blanks = 0;
        while (i + blanks < end && item[i + blanks] == ' ') ++blanks;
        if (blanks > 0 && i + blanks < end) {
            const int coded = int(std::min<qsizetype>(blanks, kMaxIndent));
            out += indentCode(coded);
            out.append(item.constData() + i + coded, end - i - coded);
        } else {
            out.append(item.constData() + i + blanks, end - i - blanks);
        }
        out += "\r\n";
        if (end >= n) return;
        i = end + 1;
        if (item[end] == '\r' && i < n && item[i] == '\n') ++i;
        if (i >= n) return;
    }
}

// Stores text in a field of size bytes at dst the way AddressRecord::set does (blank padded, cut without
// splitting a double-byte character), without building a record; true when the text was cut.
bool putField(char* dst, int size, const QByteArray& text) {
    if (text.size() <= size) {
        memcpy(dst, text.constData(), size_t(text.size()));
        return false;
    }
    const QByteArray cut = cp932::truncate(text, size);
    memcpy(dst, cut.constData(), size_t(cut.size()));
    return true;
}

}  // namespace

ExportResult exportText(QIODevice& data, const ExportProgress& progress) {
    ExportResult result;
    const qint64 size = data.size();
    const int total = int(size / kRecordLength);
    result.text.reserve(qsizetype(total) * 200);
    // Each record's fields are read in place and written straight into the text, through one scratch
    // buffer for the list form: no record, item or line is built per member.
    char rec[kRecordLength];
    QByteArray item;
    auto field = [&](int offset, int size) { return QByteArrayView(rec + offset, size); };
    for (int n = 1; n <= total; ++n) {
        if (data.read(rec, kRecordLength) != kRecordLength) {
            result.status = ExportResult::Failed;
            return result;
        }
        QByteArrayView date = field(2, kDateSize);
        while (!date.isEmpty() && date.back() == ' ') date.chop(1);
        appendQuoted(result.text, date);
        for (const auto& [offset, size] : {std::pair{kNameOffset, kNameSize}, std::pair{kAddrOffset, kAddrSize},
                                          std::pair{kCommentOffset, kCommentSize}}) {
            item.truncate(0);
            appendListForm(item, field(offset, size));
            result.text += ',';
            appendQuoted(result.text, item);
        }
        result.text += "\r\n";
        result.records = n;
        if (progress && !progress(n, total)) {
            result.status = ExportResult::Broken;
            return result;
        }
    }
    return result;
}

FirstLine readFirstLine(QIODevice& text) {
    FirstLine first;
    ItemReader reader(text);
    switch (reader.readLine(first.items)) {
        case ItemReader::Line:
            break;
        case ItemReader::End:
            first.status = FirstLine::Empty;
            break;
        case ItemReader::Unclosed:
            first.status = FirstLine::Unclosed;
            break;
        case ItemReader::Failed:
            first.status = FirstLine::Failed;
            break;
    }
    first.utf8 = reader.isUtf8();
    return first;
}

ImportResult importText(QIODevice& text, const ImportSettings& settings, const ImportProgress& progress) {
    ImportResult result;
    ItemReader reader(text);
    qsizetype columns = -1;
    // Every member starts from the same record: live, dated today; its three fields are filled in place.
    AddressRecord blank;
    blank.delmark = 0;
    blank.set(Field::LastChange, settings.date);
    const QByteArray blankBytes = blank.pack();
    // A text line is at least a few bytes, so the size bounds the members there can be.
    result.records.reserve(qsizetype(std::min<qint64>(text.size() / 4 + 1, kMaxRecords)) * kRecordLength);
    QByteArray fields[4];
    for (bool first = true;; first = false) {
        const ItemReader::Status status = reader.next();
        result.replaced = reader.replaced();
        if (status == ItemReader::End) return result;
        if (status != ItemReader::Line) {
            result.status = status == ItemReader::Unclosed ? ImportResult::Unclosed : ImportResult::Failed;
            result.line = reader.lineNumber();
            return result;
        }
        if (first) {
            columns = reader.itemCount();
            if (settings.skipFirstLine) continue;
        } else if (reader.itemCount() != columns) {
            result.status = ImportResult::WrongItemCount;
            result.line = reader.lineNumber();
            return result;
        }
        if (result.members >= kMaxRecords) {
            result.status = ImportResult::TooMany;
            result.line = reader.lineNumber();
            return result;
        }

        for (QByteArray& f : fields) f.truncate(0);
        const qsizetype assigned = std::min<qsizetype>(columns, qsizetype(settings.columns.size()));
        for (qsizetype c = 0; c < assigned; ++c) {
            const int field = settings.columns[size_t(c)];
            if (field >= AddressField && field <= CommentField) appendStored(fields[field], reader.item(c));
        }
        const qsizetype at = result.records.size();
        result.records += blankBytes;
        char* rec = result.records.data() + at;
        bool cut = putField(rec + kAddrOffset, kAddrSize, fields[AddressField]);
        cut |= putField(rec + kNameOffset, kNameSize, fields[NameField]);
        cut |= putField(rec + kCommentOffset, kCommentSize, fields[CommentField]);
        if (cut) ++result.truncated;
        ++result.members;
        if (progress && !progress(reader.lineNumber())) {
            result.status = ImportResult::Broken;
            return result;
        }
    }
}

}  // namespace kb::csv
