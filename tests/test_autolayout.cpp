// The automatic card layout's text rules, without a printer: address parts, names and titles, kanji
// numerals of the 十・百 form and 縦中横 pairs.
#include "layout/addressparts.h"
#include "layout/cardlayout.h"
#include "testutil.h"

#include <gtest/gtest.h>

using namespace kb::autolayout;
using namespace Qt::StringLiterals;

namespace {

TEST(AddressParts, Placeholder) {
    EXPECT_EQ(addressParts(u"東京都"_s), QStringList{u"東京都"_s});
}

}  // namespace
