// Every picture is painted into a transparent image at its final pixel size. Straight strokes sit on
// whole or half pixels so that one-pixel lines stay sharp; only the round shapes (petals, leaves, the
// stop sign) rely on antialiasing.
#include "pictures.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace kb::pictures {
namespace {

// The colours shared by several pictures.
const QColor kInk(0x20, 0x22, 0x30);
const QColor kGuide(0x4a, 0x78, 0xc8);
const QColor kPostRed(0xd8, 0x1e, 0x1e);
const QColor kPaper(0xff, 0xfd, 0xf5);
const QColor kPaperEdge(0x70, 0x70, 0x78);

// Runs draw on a fresh image of the given size and converts the result to a pixmap. Taking the
// callable as a template parameter lets callers pass a plain function such as tabArrow as well as
// a lambda. QPixmap needs a running GUI application, so this must not be called from static
// initialisers.
template <typename Draw>
QPixmap painted(QSize size, Draw&& draw) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill whatever was in memory would show
    // wherever draw leaves the image untouched.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted; a painter still active
        // on the image could leave work unfinished.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    return QPixmap::fromImage(image);
}

// Angles run clockwise from straight up because y grows downwards on screen: with radius r, 0
// degrees gives (0, -r), 90 gives (r, 0) and 180 gives (0, r). The sine therefore goes with x and
// the negated cosine with y.
QPointF polar(QPointF centre, qreal radius, qreal degreesFromUp) {
    const qreal a = degreesFromUp * std::numbers::pi / 180.0;
    return centre + QPointF(radius * std::sin(a), -radius * std::cos(a));
}

// ---- shared motifs -------------------------------------------------------------------------------------

// The 〒 mark built from three bars, so that no font is needed and it is sharp at any size.
void postalMark(QPainter& p, QRectF r, const QColor& colour) {
    // Rounding the bar and the offsets keeps the mark on whole pixels as long as r itself lies on
    // them. A 12 by 15 mark gets bars of 2, a middle bar 5 below the top and a stem 5 from the
    // left; a height of 8 gives the minimum bar of 1.
    const qreal bar = std::max<qreal>(1.0, std::round(r.height() * 0.14));
    p.fillRect(QRectF(r.left(), r.top(), r.width(), bar), colour);
    const qreal mid = r.top() + std::round(r.height() * 0.32);
    p.fillRect(QRectF(r.left(), mid, r.width(), bar), colour);
    const qreal stemX = r.left() + std::round((r.width() - bar) / 2);
    p.fillRect(QRectF(stemX, mid, bar, r.bottom() - mid), colour);
}

// A portrait postcard for the large icon: paper, the seven red postal-code frames along the top right, the
// stamp frame at the top left and columns of vertical writing. The small pictures lay their cards out
// pixel by pixel instead.
void postcard(QPainter& p, QRectF card) {
    const qreal w = card.width();
    const qreal h = card.height();
    p.save();
    p.setPen(QPen(kPaperEdge, 2.0));
    p.setBrush(kPaper);
    p.drawRect(card);

    // Three frames, a wider gap where the hyphen goes, four frames.
    const qreal bw = std::round(w * 0.074);
    const qreal bh = std::round(h * 0.076);
    const qreal gap = std::round(w * 0.016);
    const qreal hyphen = std::round(w * 0.04);
    const qreal top = card.top() + std::round(h * 0.05);
    // The row is measured back from the right edge, since seven frames have six spaces between
    // them: five plain gaps and one hyphen. For a card 156 wide the frames are 12, the gaps 2, the
    // hyphen 6 and the margin 11, so the row takes 84 + 10 + 6 = 100 and starts 111 left of the
    // edge.
    qreal x = card.right() - std::round(w * 0.07) - (7 * bw + 5 * gap + hyphen);
    p.setPen(QPen(kPostRed, std::max<qreal>(1.5, w / 80)));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 7; ++i) {
        p.drawRect(QRectF(x, top, bw, bh));
        x += bw + (i == 2 ? hyphen : gap);
    }
    p.setPen(QPen(kPostRed, std::max<qreal>(1.0, w / 110), Qt::DashLine));
    p.drawRect(QRectF(card.left() + w * 0.08, card.top() + h * 0.05, w * 0.17, h * 0.15));

    // Writing, one rounded block per character: the address in two columns at the right, the name
    // larger in the middle.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x38, 0x38, 0x48));
    const qreal cw = std::round(w * 0.05);
    // cx is the middle of the column and y0 the top of its first block. Blocks repeat every 1.45
    // sizes, leaving a space of 0.45 between them, so a size of 8 puts a block every 11.6.
    auto column = [&](qreal cx, qreal y0, int chars, qreal size) {
        for (int i = 0; i < chars; ++i)
            p.drawRoundedRect(QRectF(cx - size / 2, y0 + i * size * 1.45, size, size), size * 0.2,
                              size * 0.2);
    };
    column(card.left() + w * 0.82, card.top() + h * 0.2, 8, cw);
    column(card.left() + w * 0.70, card.top() + h * 0.27, 5, cw);
    column(card.left() + w * 0.48, card.top() + h * 0.3, 5, cw * 1.5);
    p.restore();
}

// A Japanese maple leaf: seven pointed lobes from a deep-cut centre, the lowest pair small. Unit size:
// the top lobe's tip is at (0, -1), the leaf's base at the origin. With teeth, the edges are serrated;
// a plump leaf has broader lobes and shallower cuts, for sizes where thin lobes would blur together.
constexpr std::array<qreal, 7> kLobeLength{0.52, 0.82, 0.97, 1.0, 0.97, 0.82, 0.52};
// Three steps to either side of the top lobe reach 111 degrees, so the lowest pair points slightly
// below the horizontal.
constexpr qreal kLobeSpacing = 37.0;  // degrees between neighbouring lobes

// Builds the outline from the base, up the left side, over the top and down the right side. Each
// lobe takes two curves, one out to its tip and one back to the notch before the next lobe. The
// last lobe returns to the base instead of a notch, which closes the shape.
QPainterPath maplePath(bool teeth, bool plump) {
    // sinus is how far the notches lie from the centre, so a larger value means shallower cuts.
    // spread is the angle, to either side of a lobe's axis, of the control points that set its
    // width.
    const qreal sinus = plump ? 0.4 : 0.3;
    const qreal spread = plump ? 19 : 15;
    const QPointF o(0, 0);
    const QPointF base(0, 0.1);
    QPainterPath path(base);
    for (int k = -3; k <= 3; ++k) {
        const qreal a = k * kLobeSpacing;
        const qreal l = kLobeLength[k + 3];
        const QPointF tip = polar(o, l, a);
        // The control point at 0.88 of the length is only 5 degrees off the axis, which draws the
        // edge in to a sharp tip. The curve back down uses the same values mirrored, so each lobe
        // is symmetrical.
        path.cubicTo(polar(o, 0.55 * l, a - spread), polar(o, 0.88 * l, a - 5), tip);
        const QPointF next = k == 3 ? base : polar(o, sinus, a + kLobeSpacing / 2);
        path.cubicTo(polar(o, 0.88 * l, a + 5), polar(o, 0.55 * l, a + spread), next);
    }
    path.closeSubpath();
    if (!teeth) return path;

    // Serrate the outline: every other point of a fine walk round the edge is pushed outwards.
    constexpr int samples = 180;
    QPolygonF outline;
    for (int i = 0; i < samples; ++i) {
        const qreal t = qreal(i) / samples;
        QPointF pt = path.pointAtPercent(t);
        // Points within 0.5 of the centre stay where they are, which keeps the notches and the
        // base smooth; only the outer parts of the lobes get teeth.
        if (i % 2 == 0 && std::hypot(pt.x(), pt.y()) > 0.5) {
            // The path angle is counter-clockwise although y grows downwards, so the tangent is
            // (cos, -sin) and (sin, cos) is at right angles to it. Which side that points to
            // depends on the direction of the path, so a tiny step is tested and the normal is
            // flipped if it lands inside.
            const qreal ang = path.angleAtPercent(t) * std::numbers::pi / 180.0;
            QPointF normal(std::sin(ang), std::cos(ang));
            if (path.contains(pt + normal * 0.01)) normal = -normal;
            // The push is in unit size and grows with the leaf: at a radius of 66 a tooth stands
            // out by about 1.2 pixels.
            pt += normal * 0.018;
        }
        outline << pt;
    }
    QPainterPath toothed;
    // The samples stop one step short of the start point, so closing the subpath supplies the last
    // edge.
    toothed.addPolygon(outline);
    toothed.closeSubpath();
    return toothed;
}

// inner and outer are the ends of the radial fill; edge colours the outline, the stem and the
// veins. edgeWidth is in the caller's units, not in those of the unit leaf. Some callers fill the
// fields by position, so their order matters.
struct MapleStyle {
    QColor inner;
    QColor outer;
    QColor edge;
    qreal edgeWidth = 1.0;
    bool veins = true;
    bool teeth = false;
    bool plump = false;
};

void mapleLeaf(QPainter& p, QPointF centre, qreal radius, qreal rotation, const MapleStyle& s) {
    p.save();
    p.translate(centre);
    p.rotate(rotation);
    // From here on one unit is the leaf's radius, and pen widths scale with it. Widths meant in
    // pixels are therefore divided by the radius: an edge of 1.0 at radius 15.5 becomes about
    // 0.065. The stem's 0.07 is left undivided so that it thickens with the leaf.
    p.scale(radius, radius);
    // The stem first, so the leaf covers its root.
    QPainterPath stem(QPointF(0, 0));
    stem.quadTo(QPointF(0.02, 0.45), QPointF(0.2, 0.82));
    p.setPen(QPen(s.edge, 0.07, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(stem);

    QRadialGradient fill(QPointF(0, 0), 1.0);
    fill.setColorAt(0.0, s.inner);
    fill.setColorAt(1.0, s.outer);
    p.setBrush(fill);
    p.setPen(QPen(s.edge, s.edgeWidth / radius, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(maplePath(s.teeth, s.plump));
    if (s.veins) {
        QColor vein = s.edge;
        vein.setAlpha(170);
        // Veins are thinner than the outline but never below 0.6 pixels, so they do not fade out
        // on small leaves: an edge of 2.0 gives 1.4, while 0.7 would give 0.49 and is raised to
        // 0.6. They end at 0.82 of each lobe, short of its tip.
        p.setPen(QPen(vein, std::max(0.6, s.edgeWidth * 0.7) / radius, Qt::SolidLine, Qt::RoundCap));
        for (int k = -3; k <= 3; ++k)
            p.drawLine(QPointF(0, 0.05), polar(QPointF(0, 0), 0.82 * kLobeLength[k + 3], k * kLobeSpacing));
    }
    p.restore();
}

// ---- card toolbar (20 x 20) --------------------------------------------------------------------------

// Five lines of text of different lengths, pushed to one side or centred, beside a dotted guide that
// shows where they line up.
void alignmentLines(QPainter& p, Qt::AlignmentFlag align) {
    // Even lengths, so that centred lines sit exactly in the middle.
    constexpr std::array<int, 5> lengths{14, 8, 14, 10, 6};
    constexpr int left = 3;
    constexpr int right = 17;
    p.setRenderHint(QPainter::Antialiasing, false);
    // The guide stands clear of the text on the aligned side: lines start at 3 with the guide at
    // 1, or end at pixel 16 with the guide at 18. Centred text has it on the middle, 10, where the
    // lines are painted over it and its dots show only between them.
    const int guideX = align == Qt::AlignRight ? 18 : align == Qt::AlignHCenter ? 10 : 1;
    for (int y = 2; y < 19; y += 2) p.fillRect(QRect(guideX, y, 1, 1), kGuide);
    for (int i = 0; i < 5; ++i) {
        const int len = lengths[i];
        int x = left;
        if (align == Qt::AlignRight) x = right - len;
        // Half of the unused width goes to the left: a line of 8 in the 14 available starts at 3 +
        // 3 = 6 and leaves 3 pixels free on either side.
        if (align == Qt::AlignHCenter) x = left + (right - left - len) / 2;
        p.fillRect(QRect(x, 3 + 3 * i, len, 2), kInk);
    }
}

void tabArrow(QPainter& p) {
    const QColor arrow(0x1c, 0x4a, 0xa8);
    // The shaft runs to x = 11 while the head begins at 10; the overlap prevents a seam between
    // the two.
    p.fillRect(QRectF(2, 9, 9, 2), arrow);
    QPolygonF head;
    head << QPointF(10, 4.5) << QPointF(15.5, 10) << QPointF(10, 15.5);
    p.setPen(Qt::NoPen);
    p.setBrush(arrow);
    p.drawPolygon(head);
    p.fillRect(QRectF(16, 3, 2, 14), kInk);
}

// A magnifying glass with its handle to the lower right corner.
void magnifier(QPainter& p, QPointF centre, qreal radius) {
    // At 45 degrees the rim lies at about 0.707 of the radius on each axis, so 0.72 starts the
    // handle just outside it. The far end is fixed near the corner of a 20 x 20 picture, so the
    // glass is not usable at other sizes without changing that point.
    const qreal reach = radius * 0.72;
    p.setPen(QPen(QColor(0x5a, 0x40, 0x20), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(reach, reach), QPointF(18.6, 18.6));
    p.setPen(QPen(kInk, 1.3));
    // The lens is slightly transparent, so what was painted beneath it stays faintly visible. It
    // has to be drawn after the picture it lies on.
    p.setBrush(QColor(0xd0, 0xe8, 0xff, 210));
    p.drawEllipse(centre, radius, radius);
}

void postalLookup(QPainter& p) {
    postalMark(p, QRectF(1, 2, 12, 15), kPostRed);
    magnifier(p, QPointF(14, 13), 3.3);
}

// The card at toolbar size, laid out on whole pixels: three red frames, a stamp corner, two columns.
void printPreview(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    // A rectangle drawn with a one-pixel pen covers one pixel more than its size each way: this
    // card fills columns 1 to 13 and rows 0 to 18. The frames below start at 5, 8 and 11, so the
    // last one ends right beside the border.
    const QRect card(1, 0, 12, 18);
    p.setPen(kPaperEdge);
    p.setBrush(kPaper);
    p.drawRect(card);
    for (int x = 5; x <= 11; x += 3) p.fillRect(QRect(x, 2, 2, 3), kPostRed);
    p.fillRect(QRect(3, 2, 1, 1), kPostRed);
    const QColor writing(0x48, 0x48, 0x58);
    p.fillRect(QRect(10, 7, 1, 9), writing);
    p.fillRect(QRect(7, 8, 1, 5), writing);
    p.fillRect(QRect(4, 9, 1, 7), writing);
    // The glass is round and slanted, so it needs the smoothing that was switched off for the
    // card.
    p.setRenderHint(QPainter::Antialiasing, true);
    magnifier(p, QPointF(14.5, 14), 3.3);
}

// ---- season stamps (34 x 34) -------------------------------------------------------------------------

void cherryBlossom(QPainter& p, QPointF c, qreal r, qreal rotation) {
    // One petal in unit size, pointing up from the centre, mirrored about its axis and notched at
    // the tip. The painter is scaled by r below, hence the 1.0 / r wherever a one-pixel line or
    // dot is wanted.
    QPainterPath petal(QPointF(0, 0));
    petal.cubicTo(QPointF(-0.38, -0.22), QPointF(-0.55, -0.75), QPointF(-0.3, -0.98));
    petal.quadTo(QPointF(-0.12, -1.04), QPointF(0, -0.84));
    petal.quadTo(QPointF(0.12, -1.04), QPointF(0.3, -0.98));
    petal.cubicTo(QPointF(0.55, -0.75), QPointF(0.38, -0.22), QPointF(0, 0));
    p.save();
    p.translate(c);
    p.rotate(rotation);
    p.scale(r, r);
    QRadialGradient fill(QPointF(0, 0), 1.0);
    fill.setColorAt(0.0, QColor(0xe8, 0x5a, 0x86));
    fill.setColorAt(0.35, QColor(0xf8, 0xb4, 0xc8));
    fill.setColorAt(1.0, QColor(0xff, 0xea, 0xf0));
    p.setBrush(fill);
    p.setPen(QPen(QColor(0xc8, 0x4c, 0x72), 1.0 / r, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int i = 0; i < 5; ++i) {
        p.drawPath(petal);
        // The turns add up: five times 72 is a full circle, so the painter is back at its starting
        // angle when the stamens are drawn.
        p.rotate(72);
    }
    // Stamens: short dark-pink strokes tipped with yellow.
    for (int i = 0; i < 10; ++i) {
        // Starting at 18 and stepping by 36 puts two stamens on each petal, 18 degrees either side
        // of its axis, with long and short ones alternating.
        const QPointF tip = polar(QPointF(0, 0), i % 2 ? 0.32 : 0.26, i * 36 + 18);
        p.setPen(QPen(QColor(0xb0, 0x30, 0x58), 1.0 / r, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, 0), tip);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xf0, 0xc0, 0x20));
        p.drawEllipse(tip, 1.0 / r, 1.0 / r);
    }
    p.restore();
}

void spring(QPainter& p) {
    // A twig behind the flowers.
    p.setPen(QPen(QColor(0x5a, 0x38, 0x28), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(33, 5), QPointF(22, 12));
    cherryBlossom(p, QPointF(14.5, 16), 13.5, 8);
    // A petal falling at the lower right.
    QPainterPath petal(QPointF(0, 0));
    // Unlike the petals of cherryBlossom, this one is given directly in pixels, so its pen width
    // needs no division. It is turned about its pointed end, which lies at (29, 32).
    petal.cubicTo(QPointF(-3, -1.5), QPointF(-3.5, -5.5), QPointF(-1.4, -7));
    petal.quadTo(QPointF(-0.5, -7.3), QPointF(0, -6.2));
    petal.quadTo(QPointF(0.5, -7.3), QPointF(1.4, -7));
    petal.cubicTo(QPointF(3.5, -5.5), QPointF(3, -1.5), QPointF(0, 0));
    p.save();
    p.translate(29, 32);
    p.rotate(40);
    p.setPen(QPen(QColor(0xc8, 0x4c, 0x72), 0.9));
    p.setBrush(QColor(0xfa, 0xc4, 0xd4));
    p.drawPath(petal);
    p.restore();
}

void summer(QPainter& p) {
    // A heart-shaped leaf and a curling tendril behind the flower.
    const QColor leafEdge(0x1e, 0x5a, 0x1e);
    QPainterPath leaf(QPointF(0, 5));
    leaf.cubicTo(QPointF(-4, 2), QPointF(-7, -1), QPointF(-5.5, -4.5));
    leaf.cubicTo(QPointF(-4, -7), QPointF(-1, -6), QPointF(0, -4));
    leaf.cubicTo(QPointF(1, -6), QPointF(4, -7), QPointF(5.5, -4.5));
    leaf.cubicTo(QPointF(7, -1), QPointF(4, 2), QPointF(0, 5));
    p.save();
    p.translate(8, 26);
    p.rotate(150);
    p.setPen(QPen(leafEdge, 0.9));
    // The gradient is in the leaf's own coordinates and turns with it: light at the two rounded
    // lobes, dark at the tip.
    QLinearGradient green(QPointF(0, -6), QPointF(0, 5));
    green.setColorAt(0, QColor(0x5c, 0xb8, 0x4a));
    green.setColorAt(1, QColor(0x2e, 0x86, 0x2e));
    p.setBrush(green);
    p.drawPath(leaf);
    p.drawLine(QPointF(0, -4), QPointF(0, 4));
    p.restore();
    QPainterPath tendril(QPointF(26, 31));
    tendril.cubicTo(QPointF(29, 33), QPointF(33, 30), QPointF(31, 27));
    tendril.cubicTo(QPointF(29.5, 25), QPointF(27.5, 27.5), QPointF(29.5, 28.5));
    p.setPen(QPen(QColor(0x3a, 0x8a, 0x30), 1.1, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tendril);

    // The corolla seen from the front: a round, faintly five-cornered funnel, deep blue, white in the
    // throat, with the five pale folds running out to its corners.
    const QPointF c(19, 15);
    const qreal r = 13;
    QPainterPath rim;
    for (int i = 0; i < 5; ++i) {
        const qreal a = i * 72.0;
        const QPointF corner = polar(c, r, a);
        // Only the first corner starts the path. Moving again for later corners would break the
        // rim into separate pieces instead of one closed outline.
        if (i == 0) rim.moveTo(corner);
        // The control point just beyond the radius bends each side outwards without reaching a
        // true circle. The middle of a side lies at about 0.91 of r, where a straight side would
        // be at 0.81 and a circle at 1, and so the corners stay faintly visible.
        rim.quadTo(polar(c, r * 1.02, a + 36), polar(c, r, a + 72));
    }
    rim.closeSubpath();
    QRadialGradient fill(c, r);
    fill.setColorAt(0.0, QColor(0xff, 0xff, 0xff));
    fill.setColorAt(0.18, QColor(0xf4, 0xf0, 0xff));
    fill.setColorAt(0.4, QColor(0x9a, 0x8c, 0xf0));
    fill.setColorAt(0.75, QColor(0x44, 0x4c, 0xd8));
    fill.setColorAt(1.0, QColor(0x2c, 0x30, 0xa8));
    p.setPen(QPen(QColor(0x20, 0x20, 0x78), 1.0));
    p.setBrush(fill);
    p.drawPath(rim);
    for (int i = 0; i < 5; ++i) {
        // Each fold is a narrow triangle, 16 degrees wide near the throat and ending 1.2 pixels
        // inside the rim so that it does not cut the outline.
        QPainterPath fold(polar(c, 2.5, i * 72.0 - 8));
        fold.lineTo(polar(c, r - 1.2, i * 72.0));
        fold.lineTo(polar(c, 2.5, i * 72.0 + 8));
        fold.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xf0, 0xec, 0xff, 200));
        p.drawPath(fold);
    }
    // The disc in the throat gets no outline because the loop above left the pen switched off.
    p.setBrush(QColor(0xff, 0xff, 0xf0));
    p.drawEllipse(c, 2.2, 2.2);
}

void autumn(QPainter& p) {
    // The small yellow leaf goes first so that the large red one lies over it. The last value in
    // each style switches the veins, which the small leaf does without; teeth and plump keep their
    // defaults.
    mapleLeaf(p, QPointF(11, 22), 9, -35,
              {QColor(0xf8, 0xd0, 0x30), QColor(0xe8, 0x90, 0x18), QColor(0x9a, 0x5a, 0x10), 0.9, false});
    mapleLeaf(p, QPointF(19, 17), 15.5, 12,
              {QColor(0xf4, 0x70, 0x20), QColor(0xd0, 0x18, 0x1c), QColor(0x80, 0x0c, 0x10), 1.0, true});
}

// Works in pixels around the translated centre rather than scaling the painter, so the fill and
// the petals carry r themselves while the pen widths stay as given.
void plumBlossom(QPainter& p, QPointF c, qreal r) {
    p.save();
    p.translate(c);
    p.setPen(QPen(QColor(0x90, 0x10, 0x28), 0.9));
    QRadialGradient fill(QPointF(0, 0), r);
    fill.setColorAt(0.0, QColor(0xff, 0xd0, 0xd8));
    fill.setColorAt(0.35, QColor(0xf0, 0x50, 0x70));
    fill.setColorAt(1.0, QColor(0xc8, 0x14, 0x38));
    p.setBrush(fill);
    QPainterPath flower;
    for (int i = 0; i < 5; ++i)
        flower.addEllipse(polar(QPointF(0, 0), r * 0.52, i * 72.0 + 10), r * 0.5, r * 0.5);
    // The five circles overlap. Merging them removes the outlines inside the flower, and also the
    // holes that the path's default odd-even filling would leave where two circles cross.
    p.drawPath(flower.simplified());
    // Eight stamens would crowd a small flower: radius 9.5 gets eight, radius 4.5 gets five. The
    // dots shrink too, from the cap of 0.9 to 0.54.
    const int stamens = r >= 6 ? 8 : 5;
    for (int i = 0; i < stamens; ++i) {
        const QPointF tip = polar(QPointF(0, 0), r * 0.42, i * 360.0 / stamens);
        p.setPen(QPen(QColor(0xff, 0xe8, 0xa0), 0.8));
        p.drawLine(QPointF(0, 0), tip);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xf0, 0xc0, 0x10));
        p.drawEllipse(tip, std::min(0.9, r * 0.12), std::min(0.9, r * 0.12));
    }
    p.restore();
}

// Sets the pen without restoring it, so anything drawn afterwards must choose its own.
void snowflake(QPainter& p, QPointF c, qreal r) {
    p.setPen(QPen(QColor(0x4a, 0x8a, 0xd0), 1.0, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 6; ++i) {
        const qreal a = i * 60.0;
        p.drawLine(c, polar(c, r, a));
        // Side twigs need room: a flake of radius 4 has them, one of radius 2.6 stays a plain
        // six-armed star. They leave the arm at 0.58 of its length and slant outwards.
        if (r >= 3.5) {
            const QPointF m = polar(c, r * 0.58, a);
            p.drawLine(m, polar(m, r * 0.35, a - 45));
            p.drawLine(m, polar(m, r * 0.35, a + 45));
        }
    }
}

void winter(QPainter& p) {
    // A crooked plum branch with snow lying along its upper side.
    QPainterPath branch(QPointF(1, 33));
    branch.lineTo(QPointF(10, 23));
    branch.lineTo(QPointF(18, 24));
    branch.lineTo(QPointF(33, 8));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x4a, 0x2c, 0x1c), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(branch);
    // Snow in soft lumps along the top of the two long stretches: all the outlines first, then all the
    // white, so the lumps merge into one drift.
    std::vector<std::pair<QPointF, qreal>> lumps;
    // Splits the stretch into count equal parts and puts a lump at the middle of each, so five
    // lumps sit at 0.1, 0.3, 0.5, 0.7 and 0.9 of the way. The shift up and to the left lifts them
    // off the branch's centre line onto its upper side.
    auto drift = [&](QPointF from, QPointF to, int count) {
        for (int i = 0; i < count; ++i) {
            const qreal t = (i + 0.5) / count;
            lumps.emplace_back(from + (to - from) * t + QPointF(-1.6, -1.7), i % 2 ? 1.3 : 1.6);
        }
    };
    drift(QPointF(2, 32), QPointF(10, 23), 5);
    drift(QPointF(19, 23), QPointF(32, 9), 7);
    p.setPen(QPen(QColor(0x8c, 0x9c, 0xb4), 1.0));
    p.setBrush(QColor(0xff, 0xff, 0xff));
    for (const auto& [c, r] : lumps) p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    // The outline straddles the radius by half a pixel each way. Filling to r - 0.2 keeps its
    // outer 0.7 pixels around the drift but covers the arcs that run through neighbouring lumps.
    for (const auto& [c, r] : lumps) p.drawEllipse(c, r - 0.2, r - 0.2);
    plumBlossom(p, QPointF(15, 14), 9.5);
    plumBlossom(p, QPointF(28, 25), 4.5);
    snowflake(p, QPointF(4.5, 5.5), 4);
    snowflake(p, QPointF(20.5, 30.5), 2.6);
}

// ---- drag icons (32 x 32) ----------------------------------------------------------------------------

void cardStack(QPainter& p) {
    // Draws three cards from back to front, each shifted by 3 pixels both ways. Only the front one
    // gets the light paper, frames and writing, as the others show little more than their edges.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 3; ++i) {
        const QRect card(3 + 3 * i, 1 + 3 * i, 13, 19);
        p.setPen(kPaperEdge);
        p.setBrush(i == 2 ? kPaper : QColor(0xe8, 0xe6, 0xde));
        p.drawRect(card);
        if (i == 2) {
            // The front card spans 9 to 21, so frames fall at 15 and 18; one at 21 would run over
            // the border and the condition stops it.
            for (int x = card.left() + 6; x + 2 <= card.right(); x += 3)
                p.fillRect(QRect(x, card.top() + 2, 2, 2), kPostRed);
            p.fillRect(QRect(card.left() + 10, card.top() + 6, 1, 10), QColor(0x50, 0x50, 0x60));
            p.fillRect(QRect(card.left() + 7, card.top() + 7, 1, 10), QColor(0x50, 0x50, 0x60));
            p.fillRect(QRect(card.left() + 3, card.top() + 7, 1, 5), QColor(0x50, 0x50, 0x60));
        }
    }
    // Smoothing goes back on because dragIcon draws the stop sign or the arrow next with the same
    // painter.
    p.setRenderHint(QPainter::Antialiasing, true);
}

void postalSlips(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    // The front slip lies 3 right of and 4 below the back one, and it alone carries the postal
    // mark and the lines of text.
    for (int i = 0; i < 2; ++i) {
        const QRect slip(2 + 3 * i, 4 + 4 * i, 20, 12);
        p.setPen(kPaperEdge);
        p.setBrush(i == 1 ? kPaper : QColor(0xe8, 0xe6, 0xde));
        p.drawRect(slip);
        if (i == 1) {
            postalMark(p, QRectF(slip.left() + 2, slip.top() + 2, 6, 8), kPostRed);
            p.fillRect(QRect(slip.left() + 10, slip.top() + 3, 8, 1), QColor(0x50, 0x50, 0x60));
            p.fillRect(QRect(slip.left() + 10, slip.top() + 6, 6, 1), QColor(0x50, 0x50, 0x60));
            p.fillRect(QRect(slip.left() + 10, slip.top() + 9, 8, 1), QColor(0x50, 0x50, 0x60));
        }
    }
    p.setRenderHint(QPainter::Antialiasing, true);
}

void stopSign(QPainter& p) {
    const QPointF c(24, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xff, 0xff));
    p.drawEllipse(c, 7.5, 7.5);
    p.setPen(QPen(QColor(0xd0, 0x10, 0x10), 2.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 6, 6);
    p.drawLine(polar(c, 6, -45), polar(c, 6, 135));
}

void dropArrow(QPainter& p) {
    // A bold arrow pointing down into the list, outlined so it reads on any background.
    QPolygonF arrow;
    arrow << QPointF(21, 16) << QPointF(27, 16) << QPointF(27, 23) << QPointF(31, 23) << QPointF(24, 31)
          << QPointF(17, 23) << QPointF(21, 23);
    p.setPen(QPen(QColor(0x10, 0x40, 0x10), 1.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The gradient is in picture coordinates and spans exactly the arrow's height, 16 to 31;
    // moving the arrow means moving these as well.
    QLinearGradient green(QPointF(0, 16), QPointF(0, 31));
    green.setColorAt(0, QColor(0x70, 0xd8, 0x50));
    green.setColorAt(1, QColor(0x20, 0x98, 0x20));
    p.setBrush(green);
    p.drawPolygon(arrow);
}

// ---- program icon ------------------------------------------------------------------------------------

const MapleStyle kIconLeaf{QColor(0xf8, 0x80, 0x20), QColor(0xd8, 0x1c, 0x1c), QColor(0x90, 0x14, 0x10)};

// From 128 up the picture is scaled from measurements on a 256 grid, since there are pixels enough
// for detail. Below that it comes from one of three fixed layouts.
void programPicture(QPainter& p, int size) {
    if (size >= 128) {
        const qreal s = size / 256.0;
        const QRectF card(std::round(44 * s) + 0.5, std::round(12 * s) + 0.5, std::round(156 * s),
                          std::round(228 * s));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawRect(card.translated(6 * s, 6 * s));
        postcard(p, card);
        // A copy, as the shared icon style is constant and each size adjusts its own.
        MapleStyle leaf = kIconLeaf;
        leaf.edgeWidth = 2.0 * s;
        leaf.teeth = true;
        mapleLeaf(p, QPointF(80 * s, 190 * s), 66 * s, -18, leaf);
        return;
    }

    // The small sizes are laid out on whole pixels: the card, a row of red frames, a dotted stamp
    // corner and a few columns of writing as far as they still read; then the leaf over the lower left.
    struct Layout {
        QRect card;
        int boxes, boxW, boxH, boxTop;
        bool stamp;
        std::vector<QRect> writing;
        QPointF leaf;
        qreal leafRadius;
    };
    // The first threshold met decides, and the layout is used as it stands, without scaling. A
    // size of 40 would get the 32 layout and leave the rest of the picture empty, so a new size
    // needs its own entry.
    const Layout l =
        size >= 48   ? Layout{.card = QRect(10, 1, 30, 44),
                              .boxes = 5,
                              .boxW = 3,
                              .boxH = 4,
                              .boxTop = 4,
                              .stamp = true,
                              .writing = {QRect(34, 11, 2, 22), QRect(29, 13, 2, 13), QRect(22, 14, 3, 20)},
                              .leaf = QPointF(15, 35),
                              .leafRadius = 12.5}
        : size >= 32 ? Layout{.card = QRect(7, 0, 21, 30),
                              .boxes = 4,
                              .boxW = 3,
                              .boxH = 3,
                              .boxTop = 2,
                              .stamp = false,
                              .writing = {QRect(23, 8, 1, 14), QRect(19, 9, 1, 9), QRect(15, 10, 2, 13)},
                              .leaf = QPointF(10.5, 23),
                              .leafRadius = 9}
                     : Layout{.card = QRect(4, 0, 10, 15),
                              .boxes = 3,
                              .boxW = 2,
                              .boxH = 2,
                              .boxTop = 2,
                              .stamp = false,
                              .writing = {QRect(11, 6, 1, 5)},
                              .leaf = QPointF(5.5, 11),
                              .leafRadius = 5.4};

    p.setRenderHint(QPainter::Antialiasing, false);
    // Equal adjustments on all four sides move the rectangle rather than enlarge it, so the shadow
    // is the card shifted by 2. Once the card is drawn over it, a one-pixel edge remains at the
    // right and bottom. The smallest size has no shadow.
    if (size >= 32)
        p.fillRect(l.card.adjusted(2, 2, 2, 2).intersected(QRect(0, 0, size, size)), QColor(0, 0, 0, 50));
    p.setPen(kPaperEdge);
    p.setBrush(kPaper);
    p.drawRect(l.card);
    // Frames are counted back from the right edge. At size 48 the card's right() is 39 and the
    // step is 4, so five frames start at 19, 23, 27, 31 and 35.
    for (int i = 0; i < l.boxes; ++i)
        p.fillRect(QRect(l.card.right() - 2 - (l.boxes - i) * (l.boxW + 1) + 2, l.boxTop, l.boxW, l.boxH),
                   kPostRed);
    if (l.stamp) {
        for (int i = 0; i < 6; i += 2) {
            p.fillRect(QRect(l.card.left() + 3 + i, l.boxTop, 1, 1), kPostRed);
            p.fillRect(QRect(l.card.left() + 3 + i, l.boxTop + 6, 1, 1), kPostRed);
            p.fillRect(QRect(l.card.left() + 3, l.boxTop + i, 1, 1), kPostRed);
            p.fillRect(QRect(l.card.left() + 9, l.boxTop + i, 1, 1), kPostRed);
        }
    }
    for (const QRect& column : l.writing) p.fillRect(column, QColor(0x48, 0x48, 0x58));
    p.setRenderHint(QPainter::Antialiasing, true);
    MapleStyle leaf = kIconLeaf;
    leaf.edgeWidth = size >= 48 ? 1.0 : 0.7;
    // Size 48 gets slender lobes with veins; 32 and 16 get the plump outline without them.
    leaf.veins = size >= 48;
    leaf.plump = size < 48;
    // A gradient at these sizes only mottles the leaf.
    leaf.inner = leaf.outer = QColor(0xe4, 0x34, 0x1c);
    mapleLeaf(p, l.leaf, l.leafRadius, -18, leaf);
}

}  // namespace

QIcon programIcon() {
    QIcon icon;
    // Each size is painted on its own rather than scaled from a larger one, which would blur the
    // one-pixel lines. The lambda carries the size because painted passes on nothing but the
    // painter.
    for (int size : {16, 32, 48, 256})
        icon.addPixmap(painted(QSize(size, size), [size](QPainter& p) { programPicture(p, size); }));
    return icon;
}

namespace {

// Paints the picture anew on each call. An unknown number gives a null pixmap, so callers may pass
// any value.
QPixmap paintToolbar(int which) {
    switch (which) {
        case AlignRight:
            return painted(kToolbarSize, [](QPainter& p) { alignmentLines(p, Qt::AlignRight); });
        case AlignCentre:
            return painted(kToolbarSize, [](QPainter& p) { alignmentLines(p, Qt::AlignHCenter); });
        case AlignPlain:
            return painted(kToolbarSize, [](QPainter& p) { alignmentLines(p, Qt::AlignLeft); });
        case InsertTab:
            return painted(kToolbarSize, tabArrow);
        case PostalLookup:
            return painted(kToolbarSize, postalLookup);
        case PrintPreview:
            return painted(kToolbarSize, printPreview);
        default:
            return {};
    }
}

// Takes the numbers that seasonOfMonth returns; anything else gives a null pixmap.
QPixmap paintSeason(int season) {
    switch (season) {
        case 1:
            return painted(kSeasonSize, spring);
        case 2:
            return painted(kSeasonSize, summer);
        case 3:
            return painted(kSeasonSize, autumn);
        case 4:
            return painted(kSeasonSize, winter);
        default:
            return {};
    }
}

// The pictures painted for the first window, handed out from then on.
struct FirstWindow {
    // Indexed by the picture's number, with PrintPreview as the last slot. A picture numbered
    // above it would still work through toolbar, but would be painted again on every call.
    std::array<QPixmap, PrintPreview + 1> toolbar;
    int season = 0;
    QPixmap stamp;
};

// Empty until paintForFirstWindow fills it. Keeping the static inside the function means it is set
// up on first use, not during program start.
std::optional<FirstWindow>& firstWindow() {
    static std::optional<FirstWindow> pictures;
    return pictures;
}

}  // namespace

void paintForFirstWindow(int season) {
    // emplace discards any earlier set, so a second call simply repaints everything for the new
    // season.
    FirstWindow& w = firstWindow().emplace();
    for (int i = 0; i < int(w.toolbar.size()); ++i) w.toolbar[size_t(i)] = paintToolbar(i);
    w.season = season;
    w.stamp = paintSeason(season);
}

// December to February fall through to 4, and so does any number outside 1 to 12.
int seasonOfMonth(int month) {
    return (month >= 3 && month <= 5) ? 1 : (month >= 6 && month <= 8) ? 2 : (month >= 9 && month <= 11) ? 3 : 4;
}

QPixmap toolbar(int which) {
    const std::optional<FirstWindow>& w = firstWindow();
    // The range check guards the array; numbers outside it go on to paintToolbar. The returned
    // pixmap shares its pixels with the stored one, so handing it out is cheap.
    if (w && which >= 0 && which < int(w->toolbar.size())) return w->toolbar[size_t(which)];
    return paintToolbar(which);
}

QPixmap season(int season) {
    const std::optional<FirstWindow>& w = firstWindow();
    // Only the season painted in advance is kept. Another one is painted on request and not
    // stored, so the stored stamp stays as it was.
    return w && w->season == season ? w->stamp : paintSeason(season);
}

// Pairs one of two bases with one of two badges. The base has to be painted first, as the badge
// lies over its lower right part. These icons are not kept, so each call paints again.
QPixmap dragIcon(DragPicture which) {
    switch (which) {
        case ListNoDrop:
            return painted(kDragSize, [](QPainter& p) {
                cardStack(p);
                stopSign(p);
            });
        case ListDrop:
            return painted(kDragSize, [](QPainter& p) {
                cardStack(p);
                dropArrow(p);
            });
        case PostalNoDrop:
            return painted(kDragSize, [](QPainter& p) {
                postalSlips(p);
                stopSign(p);
            });
        case PostalDrop:
            return painted(kDragSize, [](QPainter& p) {
                postalSlips(p);
                dropArrow(p);
            });
    }
    return {};
}

}  // namespace kb::pictures
