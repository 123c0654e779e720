// The font-metrics seam of the automatic card layout: how far a text advances along a horizontal line in
// a face at a size, in twips. The printer's fonts answer it on paper; tests use fixed metrics.
#pragma once

#include <QString>

namespace kb::autolayout {

class TextMetrics {
  public:
    virtual ~TextMetrics() = default;
    // The advance of text set horizontally in family (no "@") at points, in twips.
    virtual double advance(const QString& family, double points, const QString& text) const = 0;
};

// Fixed metrics: a full-width character one em (points × 20 twips), any other half an em.
class FixedMetrics final : public TextMetrics {
  public:
    double advance(const QString& family, double points, const QString& text) const override;
};

// Whether c takes a whole em (an ideograph, kana, a full-width form) rather than half of one.
bool isFullWidth(char32_t c);

}  // namespace kb::autolayout
