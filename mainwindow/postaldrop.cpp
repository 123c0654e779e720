/*
 * Carries a postal entry as raw bytes under a MIME type of its own, and the presence of that type
 * decides whether a box handles a drag or returns it unhandled.
 */
#include "postaldrop.h"

#include "data/textforms.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QWidget>

namespace kb::postaldrag {

QString mimeType() {
    return QStringLiteral("application/x-kaedebox-postal-entry");
}

// The object has no parent, so the caller owns it until a QDrag takes it over.
QMimeData* makeMimeData(const QByteArray& entry) {
    auto* mime = new QMimeData;
    mime->setData(mimeType(), entry);
    return mime;
}

std::optional<QByteArray> entryOf(const QMimeData* mime) {
    // The format decides, not its content: an empty entry still counts as a postal drag.
    if (!mime || !mime->hasFormat(mimeType())) return std::nullopt;
    return mime->data(mimeType());
}

bool dragEvent(QEvent* event, QWidget* edit, TextBox& box) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!entryOf(drag->mimeData())) return false;
            if (event->type() == QEvent::DragEnter) edit->setFocus();
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<QByteArray> entry = entryOf(drop->mimeData());
            if (!entry) return false;
            insertpostal(box, *entry);
            // accept() keeps the copy action set here; acceptProposedAction() would put the
            // proposed one back.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace kb::postaldrag
