// Text and word boxes of a PDF file as Poppler's pdftotext -bbox reads them (x in points × 20 = twips).
#pragma once

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace kbtest {

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;
    int page = 0;  // from 0
};

struct PdfText {
    double width = 0, height = 0;
    int rotation = 0;  // of the first page, in degrees, as pdfinfo reports it
    int pages = 0;
    std::vector<Word> words;
};

// Nothing when pdftotext is not installed.
std::optional<PdfText> pdfText(const QString& file);
const Word* findWord(const PdfText& text, const QString& word);
// The words of one page (from 0) run together, in reading order.
QString pageText(const PdfText& text, int page);

// One page (from 1) as Poppler's pdftoppm renders it, in grey at dpi; a null image when pdftoppm is
// missing or fails.
QImage pdfPage(const QString& file, int page, int dpi);
// What pdfinfo says of a page (from 1): "283.46 x 419.53 pts" and the like; empty without pdfinfo.
QString pdfPageSize(const QString& file, int page);

}  // namespace kbtest

#define PDF_TEXT_OR_SKIP(var, file)                                         \
    const std::optional<kbtest::PdfText> var##Read = kbtest::pdfText(file); \
    if (!var##Read) GTEST_SKIP() << "pdftotext (poppler-utils) is missing"; \
    const kbtest::PdfText& var = *var##Read
