// The program's painted pictures by family, each with a name for a file and its designed size: what the
// picture tests check and what the picture export tool writes out.
#pragma once

#include "mainwindow/pictures.h"

#include <QIcon>
#include <QImage>
#include <QString>

#include <vector>

namespace kbtest {

struct Picture {
    QString name;
    QImage image;
    QSize size;
};

using Family = std::vector<Picture>;

inline std::vector<Family> families() {
    using namespace kb::pictures;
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

}  // namespace kbtest
