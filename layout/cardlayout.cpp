/*
 * Places each block by trial: a size is proposed, the texts are measured through the metrics
 * passed in, and the largest size whose block stays inside its limits wins. The name goes first,
 * because its finished rectangle bounds the room left to the address and the sender. Measuring and
 * placing share one rule for the length of a text, so a block takes up the length it was tested
 * with. Pieces, sizes and rectangles gather in one result, which later blocks read back while it
 * is still being filled.
 */
#include "cardlayout.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace kb::autolayout {

// Takes a code point, not a UTF-16 unit. Everything from U+1100 up counts as full-width except the
// half-width kana and hangul, so Latin, Greek and Cyrillic letters are half-width.
bool isFullWidth(char32_t c) {
    if (c < 0x1100) return false;
    if (c >= 0xFF61 && c <= 0xFFDC) return false;  // half-width kana and hangul
    return true;
}

// Goes through UCS-4 so that a surrogate pair counts as one character. Example: at 10 pt 東京1 gives
// 200 + 200 + 100 = 500 twips.
double FixedMetrics::advance(const QString&, double points, const QString& text) const {
    double a = 0;
    for (const char32_t c : text.toUcs4()) a += isFullWidth(c) ? points * 20 : points * 10;
    return a;
}

namespace {

constexpr double mm(double v) {
    return v * kTwipsPerMm;
}

// Column pitch in ems: the name's columns stand close, the address's and the sender's further apart.
constexpr double kNamePitch = 1.3, kTextPitch = 1.6, kLinePitch = 1.5;
// Gap between a name and its title, in ems.
constexpr double kTitleGap = 0.5;
// Later address columns start this many ems lower.
constexpr double kStepDown = 2;
// Bites with three or more name columns: three take 3.6 ems, so 31 pt (2232 twips) is the largest
// size within 40 mm (about 2267 twips).
constexpr double kNameMaxWidthMm = 40;
// The highest point a vertical sender may reach; down to the foot at 120.5 mm that leaves 70.5 mm
// for its columns.
constexpr double kSenderTopMm = 50;

// The sizes tried, largest first: max, then the half points below it down to min; then, when allowed,
// on down to 4 pt (an overflow).
double fitSize(double max, double min, const std::function<bool(double)>& fits, bool* overflow) {
    // Written as a negated test so that NaN falls back to min as zero and negative sizes do. A max
    // under min then lowers min, so a size the user chose small is not raised here.
    if (!(max > 0)) max = min;
    min = std::min(min, max);
    if (fits(max)) return max;
    // The nearest half point strictly below max, which has just been tried: 11 gives 10.5, and
    // 10.7 also gives 10.5.
    double p = std::ceil(max * 2 - 1) / 2;
    for (; p >= min - 1e-9; p -= 0.5)
        if (fits(p)) return p;
    // Only a block that may overflow goes below its smallest size.
    if (!overflow) return min;
    *overflow = true;
    // p carries on from where the first loop stopped, so no size is tried twice.
    for (; p >= 4 - 1e-9; p -= 0.5)
        if (fits(p)) return p;
    // Nothing fitted: the result is 4 pt, and the block is placed at that size although it runs
    // past its limits.
    return std::max(4.0, std::min(min, p + 0.5));
}

// Holds the state of one layout. It is meant for a single run, since pieces are appended to the
// result and rectangles only grow. The inputs are kept as references and must outlive the object.
class Layout {
  public:
    Layout(const CardText& t, const CardFaces& f, const LayoutOptions& o, const TextMetrics& m)
        : t_(t), f_(f), o_(o), m_(m) {}

    // The name must come first: the other two blocks read its rectangle, and an empty one means to
    // them that the card has no name.
    CardLayoutResult run() {
        if (o_.vertical) {
            verticalName();
            verticalAddress();
            verticalSender();
        } else {
            horizontalName();
            horizontalAddress();
            horizontalSender();
        }
        return r_;
    }

  private:
    // The length of a column (vertical) or a line (horizontal) of text.
    double extent(const QString& family, double points, const QString& text) const {
        // In a column a digit pair and each full-width character take one em, whatever the font
        // says. The half-width characters of a piece are gathered and measured together as one
        // run. Example with the fixed metrics at 10 pt: 3-14 is 3- (200) plus the pair 14 (200),
        // 400 twips.
        if (!o_.vertical) return m_.advance(family, points, text);
        double e = 0;
        for (const ColumnPiece& piece : columnPieces(text, o_.pairs)) {
            if (piece.pair) {
                e += points * 20;
                continue;
            }
            QString half;
            for (const char32_t c : piece.text.toUcs4()) {
                if (isFullWidth(c)) {
                    e += points * 20;
                } else {
                    half += QString::fromUcs4(&c, 1);
                }
            }
            if (!half.isEmpty()) e += m_.advance(family, points, half);
        }
        return e;
    }

    // Adds text as a column from at, its 縦中横 pairs as upright pieces; or as a line in horizontal.
    void add(Block block, const QString& family, double points, const QString& text, QPointF at) {
        // A name line without a title passes an empty text here; it must leave neither a piece nor
        // a mark on the rectangle.
        if (text.isEmpty()) return;
        const double em = points * 20;
        if (!o_.vertical) {
            r_.pieces.push_back({block, text, at, points, false});
            unite(block, QRectF(at, QSizeF(extent(family, points, text), em)));
            return;
        }
        unite(block, QRectF(at, QSizeF(em, extent(family, points, text))));
        double y = at.y();
        for (const ColumnPiece& piece : columnPieces(text, o_.pairs)) {
            if (piece.pair) {
                const double w = m_.advance(family, points, piece.text);
                // Centres the pair in its em box; a pair wider than the em sticks out equally on
                // both sides. It is not a column piece, so its digits are drawn side by side.
                r_.pieces.push_back({block, piece.text, QPointF(at.x() + (em - w) / 2, y), points, false});
                y += em;
            } else {
                r_.pieces.push_back({block, piece.text, QPointF(at.x(), y), points, true});
                // The steps add up to the extent of the whole text, so the last piece ends where
                // the rectangle does.
                y += extent(family, points, piece.text);
            }
        }
    }

    void unite(Block block, const QRectF& rect) {
        QRectF& r = r_.rects[size_t(block)];
        r = r.isEmpty() ? rect : r.united(rect);
    }

    // --- the name

    struct NameGeometry {
        std::vector<NameLine> lines;
        std::vector<double> offsets;  // along the writing, from the block's start
        double titleAt = 0;           // where every title begins
        double length = 0;            // along the writing
    };

    NameGeometry nameGeometry(double points) const {
        NameGeometry g;
        const QString& family = f_.name;
        for (const QString& line : t_.name) g.lines.push_back(splitName(line, o_.honorific));
        double bodies = 0, titles = 0;
        for (size_t i = 0; i < g.lines.size(); ++i) {
            const NameLine& n = g.lines[i];
            double offset = 0;
            // A given name alone on a later line (連名) begins level with the first line's given name.
            if (i > 0 && n.given < 0 && g.lines[0].given >= 0)
                offset = extent(family, points, g.lines[0].name.left(g.lines[0].given));
            g.offsets.push_back(offset);
            bodies = std::max(bodies, offset + extent(family, points, n.name));
            if (!n.title.isEmpty()) titles = std::max(titles, extent(family, points, n.title));
        }
        // The gap is added only when some line has a title; otherwise it would push the centred
        // horizontal name off the middle.
        g.titleAt = titles > 0 ? bodies + kTitleGap * points * 20 : bodies;
        g.length = g.titleAt + titles;
        return g;
    }

    void placeName(const NameGeometry& g, double points, QPointF start, double pitch) {
        for (size_t i = 0; i < g.lines.size(); ++i) {
            const NameLine& n = g.lines[i];
            // Later lines move left in a vertical card and down in a horizontal one; titles share
            // one position along the writing, so they line up.
            const double across = double(i) * pitch;
            if (o_.vertical) {
                add(Name, f_.name, points, n.name, QPointF(start.x() - across, start.y() + g.offsets[i]));
                add(Name, f_.name, points, n.title, QPointF(start.x() - across, start.y() + g.titleAt));
            } else {
                add(Name, f_.name, points, n.name, QPointF(start.x() + g.offsets[i], start.y() + across));
                add(Name, f_.name, points, n.title, QPointF(start.x() + g.titleAt, start.y() + across));
            }
        }
        r_.points[Name] = points;
    }

    void verticalName() {
        if (t_.name.isEmpty()) return;
        const double top = mm(kNameTopMm), room = mm(kSenderFootMm) - top;
        const auto width = [&](double p) { return p * 20 * (1 + kNamePitch * double(t_.name.size() - 1)); };
        const double p = fitSize(
            40, 16,
            [&](double p) { return nameGeometry(p).length <= room && width(p) <= mm(kNameMaxWidthMm); },
            nullptr);
        const double em = p * 20;
        // The columns together centred on the centre line; the first at the right.
        const double right = kCardWidth / 2 + width(p) / 2;
        // Positions are top-left corners, hence one em is taken off the right edge.
        placeName(nameGeometry(p), p, QPointF(right - em, top), kNamePitch * em);
    }

    void horizontalName() {
        if (t_.name.isEmpty()) return;
        const double third = kCardHeight / 3;
        const auto height = [&](double p) { return p * 20 * (1 + kLinePitch * double(t_.name.size() - 1)); };
        const double p = fitSize(
            32, 16,
            [&](double p) {
                return nameGeometry(p).length <= kCardWidth - 2 * mm(kEdgeMm) && height(p) <= third;
            },
            nullptr);
        const NameGeometry g = nameGeometry(p);
        // Centres the length with titles included, and the height within the middle third of the
        // card.
        placeName(g, p, QPointF((kCardWidth - g.length) / 2, third + (third - height(p)) / 2),
                  kLinePitch * p * 20);
    }

    // --- the address

    void verticalAddress() {
        const QStringList& cols = t_.address;
        if (cols.isEmpty()) return;
        const double top = mm(kAddresseeTopMm), foot = kCardHeight - mm(kEdgeMm), right = mm(kAddressRightMm);
        const QRectF name = r_.rects[Name];
        // With one name column at 40 pt the name ends about 57 mm from the left, so the address
        // gets the strip from about 60 to 92 mm.
        const double left = name.isEmpty() ? mm(kEdgeMm) : name.right() + mm(kGapMm);
        const auto width = [&](double p) { return p * 20 * (1 + kTextPitch * double(cols.size() - 1)); };
        const auto fits = [&](double p) {
            if (width(p) > right - left) return false;
            // Each column is tested with its own starting point: a later one begins two ems lower
            // and so has less length than the first.
            for (qsizetype k = 0; k < cols.size(); ++k)
                if (top + (k > 0 ? kStepDown * p * 20 : 0) + extent(f_.address, p, cols[k]) > foot)
                    return false;
            return true;
        };
        // The flag is shared with the sender; fitSize only ever sets it, so a later block that
        // fits does not clear it.
        const double p = fitSize(f_.addressPoints, 9, fits, &r_.overflow);
        const double em = p * 20;
        for (qsizetype k = 0; k < cols.size(); ++k)
            add(Address, f_.address, p, cols[k],
                QPointF(right - em - double(k) * kTextPitch * em, top + (k > 0 ? kStepDown * em : 0)));
        r_.points[Address] = p;
    }

    void horizontalAddress() {
        const QStringList& lines = t_.address;
        if (lines.isEmpty()) return;
        const double left = mm(kHorizontalLeftMm), top = mm(kAddresseeTopMm);
        const QRectF name = r_.rects[Name];
        // Measured from the placed name, so a smaller name leaves the address more height.
        const double foot = (name.isEmpty() ? kCardHeight / 3 : name.top()) - mm(kGapMm);
        const double room = kCardWidth - mm(kEdgeMm) - left;
        const auto fits = [&](double p) {
            if (top + p * 20 * (1 + kLinePitch * double(lines.size() - 1)) > foot) return false;
            for (const QString& line : lines)
                if (extent(f_.address, p, line) > room) return false;
            return true;
        };
        const double p = fitSize(f_.addressPoints, 9, fits, &r_.overflow);
        for (qsizetype k = 0; k < lines.size(); ++k)
            add(Address, f_.address, p, lines[k], QPointF(left, top + double(k) * kLinePitch * p * 20));
        r_.points[Address] = p;
    }

    // --- the sender: its address lines, then its name (the last line)

    QStringList senderAddress() const {
        // A sender of one line is a name alone and gives an empty list. A single address line may
        // come back as two, so callers count the result, not the typed lines.
        QStringList lines = t_.sender;
        if (!lines.isEmpty()) lines.removeLast();
        return addressColumns(lines);
    }

    void verticalSender() {
        if (t_.sender.isEmpty()) return;
        const QStringList addr = senderAddress();
        const QString name = t_.sender.last();
        const qsizetype n = addr.size() + 1;
        const QRectF nameRect = r_.rects[Name];
        const double rightLimit = (nameRect.isEmpty() ? kCardWidth / 2 : nameRect.left()) - mm(kGapMm);
        const double foot = mm(kSenderFootMm), room = foot - mm(kSenderTopMm);
        const auto width = [&](double p) { return p * 20 * (1 + kTextPitch * double(n - 1)); };
        // The tallest column decides, each later address column counted with its step down.
        const auto height = [&](double p) {
            double h = extent(f_.sender, p, name);
            for (qsizetype k = 0; k < addr.size(); ++k)
                h = std::max(h, (k > 0 ? kStepDown * p * 20 : 0) + extent(f_.sender, p, addr[k]));
            return h;
        };
        const auto fits = [&](double p) { return width(p) <= rightLimit - mm(kEdgeMm) && height(p) <= room; };
        const double p = fitSize(f_.senderPoints, 7, fits, &r_.overflow);
        const double em = p * 20, w = width(p);
        // Starts at 8 mm if it can, moves left when the block would come too near the name, but
        // never past the 4 mm edge.
        const double left = std::max(mm(kEdgeMm), std::min(mm(kSenderLeftMm), rightLimit - w));
        const double top = foot - height(p);
        // The address columns from the block's top, the name to their left ending at the foot.
        for (qsizetype k = 0; k < addr.size(); ++k)
            add(Sender, f_.sender, p, addr[k],
                QPointF(left + w - em - double(k) * kTextPitch * em, top + (k > 0 ? kStepDown * em : 0)));
        add(Sender, f_.sender, p, name, QPointF(left, foot - extent(f_.sender, p, name)));
        r_.points[Sender] = p;
    }

    void horizontalSender() {
        if (t_.sender.isEmpty()) return;
        QStringList lines = senderAddress();
        lines << t_.sender.last();
        const QRectF nameRect = r_.rects[Name];
        // Without a name the sender has about 18.8 mm of height; five lines then come out at 7.5
        // pt at most.
        const double ceiling = (nameRect.isEmpty() ? kCardHeight * 2 / 3 : nameRect.bottom()) + mm(kGapMm);
        const double foot = mm(kSenderFootMm), right = mm(kAddressRightMm);
        const auto height = [&](double p) { return p * 20 * (1 + kLinePitch * double(lines.size() - 1)); };
        const auto width = [&](double p) {
            double w = 0;
            for (const QString& line : lines) w = std::max(w, extent(f_.sender, p, line));
            return w;
        };
        const auto fits = [&](double p) {
            return height(p) <= foot - ceiling && width(p) <= right - mm(kEdgeMm);
        };
        const double p = fitSize(f_.senderPoints, 7, fits, &r_.overflow);
        // The lines share a left edge, set so that the widest one ends at the right limit.
        const double left = right - width(p), top = foot - height(p);
        for (qsizetype k = 0; k < lines.size(); ++k)
            add(Sender, f_.sender, p, lines[k], QPointF(left, top + double(k) * kLinePitch * p * 20));
        r_.points[Sender] = p;
    }

    static constexpr double kNameTopMm = 28;       // the name starts a little below the address
    static constexpr double kAddressRightMm = 92;  // the right end of the postal boxes
    static constexpr double kSenderLeftMm = 8;
    static constexpr double kHorizontalLeftMm = 12;

    const CardText& t_;
    const CardFaces& f_;
    const LayoutOptions& o_;
    const TextMetrics& m_;
    CardLayoutResult r_;
};

}  // namespace

// Builds a fresh Layout for each call, so nothing carries over from one card to the next.
CardLayoutResult layoutCard(const CardText& text, const CardFaces& faces, const LayoutOptions& options,
                            const TextMetrics& metrics) {
    return Layout(text, faces, options, metrics).run();
}

}  // namespace kb::autolayout
