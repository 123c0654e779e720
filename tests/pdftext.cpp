#include "pdftext.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace kbtest {

std::optional<PdfText> pdfText(const QString& file) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return std::nullopt;
    QProcess run;
    run.start(tool, {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    run.waitForFinished(30000);
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    PdfText text;
    const QRegularExpression page(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)")re"));
    if (const auto m = page.match(out); m.hasMatch()) {
        text.width = m.captured(1).toDouble();
        text.height = m.captured(2).toDouble();
    }
    const QString info = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (!info.isEmpty()) {
        QProcess pdfinfo;
        pdfinfo.start(info, {file});
        pdfinfo.waitForFinished(30000);
        const QRegularExpression rot(QStringLiteral(R"re(Page rot:\s*(\d+))re"));
        if (const auto m = rot.match(QString::fromUtf8(pdfinfo.readAllStandardOutput())); m.hasMatch())
            text.rotation = m.captured(1).toInt();
    }
    // Page openings and words in document order: each word belongs to the last page opened before it.
    const QRegularExpression item(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = item.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(u"<page")) {
            ++text.pages;
            continue;
        }
        text.words.push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                              m.captured(3).toDouble(), m.captured(4).toDouble(), text.pages - 1});
    }
    return text;
}

QString pageText(const PdfText& text, int page) {
    QString all;
    for (const Word& word : text.words)
        if (word.page == page) all += word.text;
    return all;
}

const Word* findWord(const PdfText& text, const QString& w) {
    for (const Word& word : text.words)
        if (word.text == w) return &word;
    return nullptr;
}

QImage pdfPage(const QString& file, int page, int dpi) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    QTemporaryDir dir;
    if (tool.isEmpty() || !dir.isValid()) return {};
    const QString stem = dir.filePath(QStringLiteral("page"));
    QProcess run;
    run.start(tool, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                     QStringLiteral("-png"), QStringLiteral("-f"), QString::number(page),
                     QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), file, stem});
    if (!run.waitForFinished(60000) || run.exitCode() != 0) return {};
    return QImage(stem + QStringLiteral(".png"));
}

QString pdfPageSize(const QString& file, int page) {
    const QString info = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (info.isEmpty()) return {};
    QProcess run;
    run.start(info, {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                     file});
    run.waitForFinished(30000);
    const QRegularExpression size(QStringLiteral(R"re(Page\s+%1 size:\s*(.*?)\s*(\(|$))re").arg(page),
                                  QRegularExpression::MultilineOption);
    const auto m = size.match(QString::fromUtf8(run.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace kbtest
