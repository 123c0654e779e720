// CSV conversion of a 32767-record data file both ways, through the real windows, each beside a baseline
// measured in the same run. Export's baseline reads the same data file and converts every text field
// with the codec; import's baseline reads the exported text and splits it into lines and items.
#include "benchdata.h"
#include "convert/fconv.h"
#include "data/record.h"
#include "platform/core/cp932.h"

#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Files {
    QTemporaryDir dir;
    kb::ScriptedSeams scripted;
    QString path(const char* name) const { return dir.path() + u'/' + QString::fromLatin1(name); }
    Files() {
        kbbench::writeFile(path("ADDR.DAD"), kbbench::largeDataFile(true));
        exportOnce();
    }
    bool exportOnce() {
        kb::FconvProgress p(scripted.seams());
        p.setFiles(
            {path("ADDR.DAD"), path("ADDR.CSV"), QStringLiteral("ADDR.DAD"), QStringLiteral("ADDR.CSV")});
        return p.convert();
    }
};

Files& files() {
    static Files f;
    return f;
}

std::string readWhole(const QString& path) {
    std::string out;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return out;
    char buf[1 << 16];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    ::close(fd);
    return out;
}

void BM_Baseline_ReadDataAndDecodeFields(benchmark::State& state) {
    const QString path = files().path("ADDR.DAD");
    for (auto _ : state) {
        const std::string data = readWhole(path);
        std::vector<QString> texts;
        texts.reserve(4 * kb::kMaxRecords);
        for (size_t at = 0; at + kb::kRecordLength <= data.size(); at += kb::kRecordLength) {
            const char* r = data.data() + at;
            texts.push_back(kb::cp932::decode(QByteArray(r + 2, kb::kDateSize)));
            texts.push_back(kb::cp932::decode(QByteArray(r + kb::kNameOffset, kb::kNameSize)));
            texts.push_back(kb::cp932::decode(QByteArray(r + kb::kAddrOffset, kb::kAddrSize)));
            texts.push_back(kb::cp932::decode(QByteArray(r + kb::kCommentOffset, kb::kCommentSize)));
        }
        benchmark::DoNotOptimize(texts.data());
    }
}
BENCHMARK(BM_Baseline_ReadDataAndDecodeFields)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExportThroughProgressWindow(benchmark::State& state) {
    for (auto _ : state) {
        if (!files().exportOnce()) state.SkipWithError("export failed");
    }
}
BENCHMARK(BM_ExportThroughProgressWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

// The text's lines split into items with plain string views: no quote rules, no encoding.
std::vector<std::string_view> splitCsv(std::string_view all) {
    std::vector<std::string_view> items;
    items.reserve(4 * kb::kMaxRecords);
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find("\r\n", at);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view line = all.substr(at, end - at);
        size_t from = 0;
        for (;;) {
            const size_t comma = line.find("\",\"", from);
            std::string_view item = line.substr(from, comma == line.npos ? line.npos : comma - from);
            if (item.starts_with('"')) item.remove_prefix(1);
            if (comma == line.npos && item.ends_with('"')) item.remove_suffix(1);
            items.push_back(item);
            if (comma == line.npos) break;
            from = comma + 2;
        }
        at = end + 2;
    }
    return items;
}

void BM_Baseline_ReadCsvAndSplitItems(benchmark::State& state) {
    const QString path = files().path("ADDR.CSV");
    for (auto _ : state) {
        const std::string text = readWhole(path);
        const std::vector<std::string_view> items = splitCsv(text);
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_Baseline_ReadCsvAndSplitItems)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same, then the items copied into 462-byte blank records and the records written with write(2):
// the baseline with the target file the import also has to write.
void BM_Baseline_ReadCsvSplitAndWriteRecords(benchmark::State& state) {
    const QString path = files().path("ADDR.CSV");
    const QByteArray target = QFile::encodeName(files().path("BASE.DAD"));
    for (auto _ : state) {
        const std::string text = readWhole(path);
        const std::vector<std::string_view> items = splitCsv(text);
        std::string records(items.size() / 4 * kb::kRecordLength, ' ');
        for (size_t i = 0; i + 3 < items.size(); i += 4) {
            char* r = records.data() + i / 4 * kb::kRecordLength;
            r[0] = r[1] = 0;
            memcpy(r + kb::kNameOffset, items[i + 1].data(),
                   std::min<size_t>(items[i + 1].size(), kb::kNameSize));
            memcpy(r + kb::kAddrOffset, items[i + 2].data(),
                   std::min<size_t>(items[i + 2].size(), kb::kAddrSize));
            memcpy(r + kb::kCommentOffset, items[i + 3].data(),
                   std::min<size_t>(items[i + 3].size(), kb::kCommentSize));
        }
        const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, records.data(), records.size()) != ssize_t(records.size()))
            state.SkipWithError("write failed");
        if (fd >= 0) ::close(fd);
    }
}
BENCHMARK(BM_Baseline_ReadCsvSplitAndWriteRecords)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ImportThroughConversionWindow(benchmark::State& state) {
    for (auto _ : state) {
        kb::FconvWindow w(files().scripted.seams());
        if (!w.load({files().path("ADDR.CSV"), files().path("OUT.DAD"), QStringLiteral("ADDR.CSV"),
                     QStringLiteral("OUT.DAD")}))
            state.SkipWithError("not loaded");
        w.rows[1].option2->click();
        w.rows[2].option1->click();
        w.rows[3].option3->click();
        w.okcomm->click();
        if (QFile(files().path("OUT.DAD")).size() != qint64(kb::kMaxRecords) * kb::kRecordLength)
            state.SkipWithError("import incomplete");
    }
}
BENCHMARK(BM_ImportThroughConversionWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return kbbench::runBenchmarks(argc, argv, [] { files(); });
}
