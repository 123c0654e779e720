// Postal codes in the card's red boxes: where the addressee's seven boxes and the sender's seven small
// ones lie on a standard postcard, and the printing of the seven digits one per box (the code line is
// read as postal/core/postalcode.h reads it).
#pragma once

#include "platform/core/printer.h"
#include "postal/core/postalcode.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>

namespace kb {

// The seven boxes of one block, in millimetres on the upright card (from its top-left corner).
using PostalBoxes = std::array<QRectF, 7>;
// The size of the digits in each kind of box, in points.
inline constexpr double kAddresseeDigitPoints = 14, kSenderDigitPoints = 10;
const PostalBoxes& addresseeBoxes();
const PostalBoxes& senderBoxes();

// Prints the digits centred one per box, with the face family (its horizontal variant) at points, on the
// upright card shifted by cardOffset (twips); the printer is left upright. False when the face fails.
bool printPostalDigits(Printer& printer, const QString& digits, const PostalBoxes& boxes,
                       const QString& family, double points, QPointF cardOffset);

}  // namespace kb
