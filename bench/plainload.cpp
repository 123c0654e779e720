#include "plainload.h"

#include <QSignalBlocker>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace kbbench {

namespace {

// The record layout, written out again here so that the baseline knows nothing of the program.
constexpr int kRecLen = 462, kNameAt = 12, kNameLen = 100, kAddrAt = 112, kAddrLen = 150;

// The whole file in one read; empty when it cannot be read.
std::string readWholeFile(const std::string& path) {
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    struct stat st;
    if (::fstat(fd, &st) == 0) {
        out.resize(size_t(st.st_size));
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t got = ::read(fd, out.data() + done, out.size() - done);
            if (got <= 0) break;
            done += size_t(got);
        }
        out.resize(done);
    }
    ::close(fd);
    return out;
}

// The name field of a record, trailing blanks removed, decoded from CP932.
QString decodeName(iconv_t cd, const char* rec) {
    size_t len = kNameLen;
    while (len > 0 && rec[kNameAt + len - 1] == ' ') --len;
    char16_t out[kNameLen];
    char* in = const_cast<char*>(rec + kNameAt);
    char* outp = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv(cd, &in, &len, &outp, &outLeft);
    return QString(reinterpret_cast<const QChar*>(out), qsizetype((sizeof out - outLeft) / 2));
}

// A text field in list form, appended to out: trailing blanks dropped, the indent code (08 and its count
// byte) and CR, LF and TAB left out (a lead byte 81-9F or E0-FC keeps the byte after it), and the blanks
// that then end it dropped too.
void appendListForm(std::string& out, const char* p, size_t n) {
    while (n > 0 && p[n - 1] == ' ') --n;
    const size_t start = out.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < n) {
            out.append(p + i, 2);
            i += 2;
        } else if (c == 0x08) {
            i += i + 1 < n ? 2 : 1;
        } else {
            if (c != '\r' && c != '\n' && c != '\t') out += char(c);
            ++i;
        }
    }
    while (out.size() > start && out.back() == ' ') out.pop_back();
}

struct Entries {
    QStringList names;
    std::vector<int> numbers;
};

// All the entries in one insert, then each entry's record number beside its text.
void fillList(QListWidget& list, const Entries& e) {
    list.addItems(e.names);
    const QSignalBlocker quiet(list.model());
    for (int i = 0; i < int(e.numbers.size()); ++i) list.item(i)->setData(Qt::UserRole, e.numbers[size_t(i)]);
}

}  // namespace

QString plainSideText(iconv_t cd, const char* record) {
    std::string bytes;
    appendListForm(bytes, record + kNameAt, kNameLen);
    bytes += "/ ";
    appendListForm(bytes, record + kAddrAt, kAddrLen);
    char16_t out[kNameLen + kAddrLen + 2];
    char* in = bytes.data();
    size_t inLeft = bytes.size();
    char* outp = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv(cd, &in, &inLeft, &outp, &outLeft);
    return QString(reinterpret_cast<const QChar*>(out), qsizetype((sizeof out - outLeft) / 2));
}

void plainLoad(const std::string& dataPath, QListWidget& mainList, QListWidget& deletedList) {
    const std::string data = readWholeFile(dataPath);
    const std::string order = readWholeFile(dataPath.substr(0, dataPath.size() - 4) + ".pnt");
    const int count = int(data.size() / kRecLen);
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    std::vector<bool> listed(size_t(count) + 1, false);
    Entries main, deleted;
    auto name = [&](int n) { return decodeName(cd, data.data() + size_t(n - 1) * kRecLen); };
    for (size_t i = 0; i + 1 < order.size(); i += 2) {
        int16_t n;
        std::memcpy(&n, order.data() + i, 2);
        if (n < 1 || n > count || listed[size_t(n)]) continue;
        listed[size_t(n)] = true;
        main.names << name(n);
        main.numbers.push_back(n);
    }
    for (int n = 1; n <= count; ++n) {
        if (listed[size_t(n)]) continue;
        int16_t mark;
        std::memcpy(&mark, data.data() + size_t(n - 1) * kRecLen, 2);
        Entries& to = mark < 0 ? deleted : main;
        to.names << name(n);
        to.numbers.push_back(n);
    }
    iconv_close(cd);
    fillList(mainList, main);
    fillList(deletedList, deleted);
}

}  // namespace kbbench
