// The painted pictures: each has its size and some ink, no two of a family look alike, and an index
// outside a family gives no picture. With KAEDEBOX_PICTURES_DIR set, the pictures are also written there
// as PNG (each with an eight-times enlargement) for looking at them.
#include "mainwindow/pictures.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kb::pictures;

struct Picture {
    QString name;
    QImage image;
    QSize size;
};

using Family = std::vector<Picture>;

std::vector<Family> families() {
    Family bar;
    const char* const barNames[] = {"align-right", "align-centre",  "align-plain",
                                    "insert-tab",  "postal-lookup", "print-preview"};
    for (int i = AlignRight; i <= PrintPreview; ++i)
        bar.push_back({QStringLiteral("toolbar-") + QString::fromLatin1(barNames[i]), toolbar(i).toImage(),
                       kToolbarSize});
    Family seasons;
    for (int i = 1; i <= 4; ++i)
        seasons.push_back({QStringLiteral("season-%1").arg(i), season(i).toImage(), kSeasonSize});
    Family drags;
    const char* const dragNames[] = {"list-nodrop", "list-drop", "postal-nodrop", "postal-drop"};
    for (int i = ListNoDrop; i <= PostalDrop; ++i)
        drags.push_back({QStringLiteral("drag-") + QString::fromLatin1(dragNames[i]),
                         dragIcon(DragPicture(i)).toImage(), kDragSize});
    Family icon;
    const QIcon program = programIcon();
    for (int s : {16, 32, 48, 256})
        icon.push_back(
            {QStringLiteral("icon-%1").arg(s), program.pixmap(QSize(s, s)).toImage(), QSize(s, s)});
    return {bar, seasons, drags, icon};
}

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

TEST(Pictures, WrittenOutWhenAsked) {
    const QString dir = qEnvironmentVariable("KAEDEBOX_PICTURES_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "KAEDEBOX_PICTURES_DIR not set";
    }
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const Family& family : families()) {
        for (const Picture& pic : family) {
            const QString base = dir + u'/' + pic.name;
            EXPECT_TRUE(pic.image.save(base + QStringLiteral(".png")));
            if (pic.size.width() < 256) {
                EXPECT_TRUE(pic.image.scaled(pic.size * 8).save(base + QStringLiteral("-x8.png")));
            }
        }
    }
}

}  // namespace
