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

}  // namespace
