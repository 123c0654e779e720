// A postal-code entry dragged from the postal-code list onto an edit box (a card box or the sender
// editor's box): the drag's data, and the answer of a box to it. Other drags are left to the box.
#pragma once

#include "platform/core/textbox.h"

#include <QByteArray>
#include <QMimeData>

#include <optional>

class QEvent;
class QWidget;

namespace kb::postaldrag {

QString mimeType();
QMimeData* makeMimeData(const QByteArray& entry);
// The entry a drag carries; nothing for any other drag.
std::optional<QByteArray> entryOf(const QMimeData* mime);

// Answers a drag event over an edit box (watch its viewport): a postal entry gives the box the focus and
// is taken (the drag shows its drop picture); dropped, its address part goes on a line of its own after
// the box's text (insertpostal). True when the event was a postal drag's and is handled.
bool dragEvent(QEvent* event, QWidget* edit, TextBox& box);

}  // namespace kb::postaldrag
