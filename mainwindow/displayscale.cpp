/*
 * Carries the display scale from one run to the next: a menu choice goes into the settings in
 * memory, and at a later start the percentage read from the settings file becomes Qt's environment
 * variable. The menu code writes no file itself, so a choice lasts only once the settings are
 * saved.
 */
#include "displayscale.h"

#include "data/fileops.h"
#include "mainwindow/settings.h"
#include "platform/core/seams.h"

#include <QActionGroup>
#include <QMenu>

namespace kb {

double applyDisplayScale(const QString& settingsFile) {
    // A variable that is set but empty counts too.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) return 0;
    QByteArray bytes;
    if (settingsFile.isEmpty() || !readRegularFile(settingsFile, &bytes)) return 0;
    const Settings s = inifileread(bytes, Settings());
    if (!s.displayScale || *s.displayScale == 100) return 0;
    // Dividing by 100.0 keeps the fraction: 125 gives 1.25, passed on as the text "1.25".
    const double factor = *s.displayScale / 100.0;
    qputenv("QT_SCALE_FACTOR", QByteArray::number(factor));
    return factor;
}

QMenu* addDisplayScaleMenu(QMenu* menu, QAction* before, Settings& settings, MessageBox* msg) {
    auto* sub = new QMenu(QStringLiteral(u"表示倍率(&Z)"), menu);
    sub->setObjectName(QStringLiteral("displayscale"));
    menu->insertMenu(before, sub);
    auto* group = new QActionGroup(sub);
    const int current = settings.displayScale.value_or(100);
    for (const int percent : kDisplayScales) {
        QAction* a = sub->addAction(QStringLiteral("%1 %").arg(percent));
        a->setObjectName(QStringLiteral("displayscale%1").arg(percent));
        a->setCheckable(true);
        // A stored scale that is not offered, such as 110, leaves every entry unchecked.
        a->setChecked(percent == current);
        group->addAction(a);
        // settings is captured by reference and msg as a pointer, so both must outlive the
        // submenu.
        QObject::connect(a, &QAction::triggered, sub, [&settings, msg, percent] {
            // Picking 100 % while nothing is stored still goes on and stores it; only repeating a
            // stored choice is silent.
            if (settings.displayScale.value_or(100) == percent && settings.displayScale) return;
            settings.displayScale = percent;
            if (msg)
                msg->msgbox(
                    QStringLiteral(u"表示倍率を %1 % にしました．\r\n次の起動から変わります．").arg(percent),
                    mb::Information, QStringLiteral(u"表示倍率"));
        });
    }
    return sub;
}

}  // namespace kb
