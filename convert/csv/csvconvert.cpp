#include "csvconvert.h"

#include "convert/csv/csvitems.h"
#include "convert/csv/members.h"
#include "data/record.h"
#include "data/textforms.h"
#include "platform/core/cp932.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kb::csv {

ExportResult exportText(QIODevice& data, const ExportProgress& progress) {
    ExportResult result;
    const qint64 size = data.size();
    const int total = int(size / kRecordLength);
    result.text.reserve(qsizetype(total) * 200);
    // The records are read a few hundred at a time; each one's fields are read in place and written
    // straight into the text, through one scratch buffer for the list form: no record, item or line is
    // built per member.
    constexpr int kChunk = 256;
    QByteArray chunk(qsizetype(kChunk) * kRecordLength, Qt::Uninitialized);
    int inChunk = 0, next = 0;
    QByteArray item;
    for (int n = 1; n <= total; ++n) {
        if (next == inChunk) {
            const int want = std::min(kChunk, total - n + 1);
            const qint64 wantBytes = qint64(want) * kRecordLength;
            qint64 got = 0;
            while (got < wantBytes) {
                const qint64 r = data.read(chunk.data() + got, wantBytes - got);
                if (r <= 0) break;
                got += r;
            }
            // A read that stops short still gives its whole records; the next read then fails.
            inChunk = int(got / kRecordLength);
            if (inChunk == 0) {
                result.status = ExportResult::Failed;
                return result;
            }
            next = 0;
        }
        const char* rec = chunk.constData() + qsizetype(next++) * kRecordLength;
        auto field = [&](int offset, int size) { return QByteArrayView(rec + offset, size); };
        QByteArrayView date = field(2, kDateSize);
        while (!date.isEmpty() && date.back() == ' ') date.chop(1);
        appendQuoted(result.text, date);
        for (const auto& [offset, size] :
             {std::pair{kNameOffset, kNameSize}, std::pair{kAddrOffset, kAddrSize},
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
    // readLine clears the items on every status but Line, so the other statuses come with an empty
    // list.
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
    // Also true for UTF-16 text, which the reader turns into UTF-8 first.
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
    std::vector<Part> parts;
    // The items that held control characters, without them, one per column.
    std::vector<QByteArray> cleaned;
    BuiltFields built;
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

        parts.clear();
        const qsizetype assigned = std::min<qsizetype>(columns, qsizetype(settings.columns.size()));
        cleaned.resize(size_t(std::max<qsizetype>(assigned, 0)));
        for (qsizetype c = 0; c < assigned; ++c) {
            const int field = settings.columns[size_t(c)];
            if (field < AddressField || field > CommentField) continue;
            const int role = size_t(c) < settings.roles.size() ? settings.roles[size_t(c)] : PlainPart;
            parts.push_back(
                {field, role, withoutControls(reader.item(c), cleaned[size_t(c)], result.controls)});
        }
        buildFields(parts, settings.honorific, built);
        const bool cut = appendBuiltRecord(result.records, blankBytes, built);
        if (cut) ++result.truncated;
        ++result.members;
        if (progress && !progress(reader.lineNumber())) {
            result.status = ImportResult::Broken;
            return result;
        }
    }
}

}  // namespace kb::csv
