#include "postalcode.h"

namespace kb {

namespace {

constexpr double kRealTwipsPerMm = 1440 / 25.4;

// Seven boxes from the left edge of the first, their width, height and top, and the gaps between them.
PostalBoxes row(double left, double top, double width, double height, const std::array<double, 6>& gaps) {
    PostalBoxes boxes;
    double x = left;
    for (size_t i = 0; i < 7; ++i) {
        boxes[i] = QRectF(x, top, width, height);
        if (i < 6) x += width + gaps[i];
    }
    return boxes;
}

}  // namespace

// The postcard (通常はがき, 100 × 148 mm) as the postal operator lays out its postal-code boxes, in mm.
// Addressee: the box layout the operator publishes (郵便番号枠の仕様): each box 5.7 wide
// and 8.0 high; gaps 1.3 between the first three, 1.9 between the third and the fourth (the hyphen's
// place) and 1.1 between the last four, 47.7 in all; top edge 12.0 below the card's top edge, right end
// 8.0 from its right edge (so the first box begins 44.3 from the left edge).
// Sender: that publication fixes no boxes for the sender; these are the small boxes printed at the
// bottom left of the operator's own postcards: each 4.0 wide and 6.5 high, side by side, 1.0 between the
// third and the fourth, the first 5.2 from the card's left edge, top edge 122.5 below its top edge.
const PostalBoxes& addresseeBoxes() {
    static const PostalBoxes boxes = row(44.3, 12.0, 5.7, 8.0, {1.3, 1.3, 1.9, 1.1, 1.1, 1.1});
    return boxes;
}

const PostalBoxes& senderBoxes() {
    static const PostalBoxes boxes = row(5.2, 122.5, 4.0, 6.5, {0, 0, 1.0, 0, 0, 0});
    return boxes;
}

bool printPostalDigits(Printer& printer, const QString& digits, const PostalBoxes& boxes,
                       const QString& family, double points, QPointF cardOffset) {
    printer.setCardTurned(false);
    if (!printer.setFont(family.startsWith(u'@') ? family.mid(1) : family, points)) return false;
    // A full-width digit fills one em across; its em box is centred on the box. The position is the
    // top-left corner of the line's cell, which for the IPA faces is the em box's top-left corner too.
    const double em = points * 20;
    for (qsizetype i = 0; i < digits.size() && i < qsizetype(boxes.size()); ++i) {
        const QPointF centre = boxes[size_t(i)].center() * kRealTwipsPerMm + cardOffset;
        const double x = centre.x() - em / 2, y = centre.y() - em / 2;
        printer.setOrigin(x);
        printer.setPosition(x, y);
        if (!printer.print(QString(QChar(0xFF10 + (digits[i].unicode() - u'0'))))) return false;
    }
    return true;
}

}  // namespace kb
