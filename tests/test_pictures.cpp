// The painted pictures: each has its size and some ink, no two of a family look alike, and an index
// outside a family gives no picture. (tests/exportpictures writes them out as PNG for looking at them.)
#include "mainwindow/pictures.h"
#include "picturefamilies.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kb::pictures;
using kbtest::Family;
using kbtest::families;
using kbtest::Picture;

bool hasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return true;
    return false;
}

TEST(Pictures, EachHasItsSizeAndSomethingDrawn) {
    for (const Family& family : families()) {
        for (const Picture& pic : family) {
            SCOPED_TRACE(pic.name.toStdString());
            ASSERT_FALSE(pic.image.isNull());
            EXPECT_EQ(pic.image.size(), pic.size);
            EXPECT_TRUE(hasInk(pic.image));
        }
    }
}

TEST(Pictures, NoTwoOfAFamilyAlike) {
    for (const Family& family : families()) {
        for (size_t i = 0; i < family.size(); ++i) {
            for (size_t j = i + 1; j < family.size(); ++j) {
                if (family[i].size != family[j].size) continue;
                const QImage a = family[i].image.convertToFormat(QImage::Format_ARGB32);
                const QImage b = family[j].image.convertToFormat(QImage::Format_ARGB32);
                EXPECT_NE(a, b) << family[i].name.toStdString() << " and " << family[j].name.toStdString();
            }
        }
    }
}

TEST(Pictures, ProgramIconHoldsEachSizeItself) {
    const QList<QSize> sizes = programIcon().availableSizes();
    for (int s : {16, 32, 48, 256}) EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
}

TEST(Pictures, IndexOutsideAFamilyGivesNoPicture) {
    EXPECT_TRUE(toolbar(-1).isNull());
    EXPECT_TRUE(toolbar(PrintPreview + 1).isNull());
    EXPECT_TRUE(season(0).isNull());
    EXPECT_TRUE(season(5).isNull());
}

// The pictures painted for the first window are the ones painted on the spot, each in its place; a season
// other than the one painted for it is painted as before.
TEST(Pictures, PaintedForTheFirstWindowTheyAreTheSame) {
    std::vector<QImage> bar, seasons;
    for (int i = AlignRight; i <= PrintPreview; ++i) bar.push_back(toolbar(i).toImage());
    for (int s = 1; s <= 4; ++s) seasons.push_back(season(s).toImage());
    paintForFirstWindow(seasonOfMonth(7));
    for (int i = AlignRight; i <= PrintPreview; ++i) EXPECT_EQ(toolbar(i).toImage(), bar[size_t(i)]) << i;
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(season(s).toImage(), seasons[size_t(s - 1)]) << s;
    EXPECT_TRUE(toolbar(PrintPreview + 1).isNull());
    EXPECT_TRUE(season(0).isNull());
}

TEST(Pictures, EachMonthHasItsSeason) {
    const int expected[] = {4, 4, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4};
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(seasonOfMonth(m), expected[m - 1]) << m;
}

}  // namespace
